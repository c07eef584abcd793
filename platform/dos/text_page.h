// The colour text page, reached through FS, and the interrupt flag: what a
// pass needs of the machine, all inline so that the pass stays within the
// resident part. The interrupt entry saves and restores FS, so a pass may
// leave it pointing at the page.
#pragma once

#include <stdint.h>
#include "platform/platform.h"

inline void interrupts_off()
{
    asm volatile("cli" : : : "memory");
}

inline void interrupts_on()
{
    asm volatile("sti" : : : "memory");
}

// Once per pass: after this a cell read is a single instruction.
inline void text_page_open()
{
    asm volatile("movw %0, %%fs" : : "r"((uint16_t)text_page_segment));
}

// Offsets are passed as 32-bit registers: -m16 code addresses memory with
// 32-bit registers, and the offset stays below 4000.
inline uint8_t text_page_char(uint32_t offset)
{
    uint8_t c;
    asm volatile("movb %%fs:(%1), %0" : "=q"(c) : "r"(offset));
    return c;
}

inline void text_page_set_attr(uint32_t offset, uint8_t attr)
{
    asm volatile("movb %0, %%fs:1(%1)" : : "q"(attr), "r"(offset));
}

// The first cell at or after offset `from`, below `limit`, whose
// character byte is c; `limit` or more when there is none. Each character
// byte is read once. This is where a pass spends its time, so 16 cells at
// a time cost one compare and one branch each, with constant displacements
// from one base register; a hit adds its cell's displacement on the way
// out. The cells left below the limit go one by one.
__attribute__((always_inline)) inline uint32_t text_page_find(uint32_t from, uint32_t limit, uint8_t c)
{
    // Offsets stay below 4096, so 16-bit arithmetic on the low halves
    // leaves the upper ones zero, and BX as a 16-bit base makes each
    // compare a byte shorter. Signed compares: the limit may be below 32.
    const int32_t last_block = (int32_t)limit - 32;
    asm volatile(
        "jmp 2f\n"
        "1:\n\t"
        ".irp n, 0,2,4,6,8,10,12,14,16,18,20,22,24,26,28,30\n\t"
        "cmpb %[c], %%fs:\\n(%%bx)\n\t"
        "je .Lhit%=_\\n\n\t"
        ".endr\n\t"
        "addw $32, %%bx\n"
        "2:\n\t"
        "cmpw %w[last], %%bx\n\t"
        "jle 1b\n"
        "3:\n\t"
        "cmpw %w[limit], %%bx\n\t"
        "jae .Lhit%=_0\n\t"
        "cmpb %[c], %%fs:(%%bx)\n\t"
        "je .Lhit%=_0\n\t"
        "addw $2, %%bx\n\t"
        "jmp 3b\n"
        ".irp n, 2,4,6,8,10,12,14,16,18,20,22,24,26,28,30\n"
        ".Lhit%=_\\n:\n\t"
        "addw $\\n, %%bx\n\t"
        "jmp .Lhit%=_0\n\t"
        ".endr\n"
        ".Lhit%=_0:"
        : "+b"(from)
        : [last] "r"(last_block), [limit] "r"(limit), [c] "q"(c)
        : "cc");
    return from;
}
