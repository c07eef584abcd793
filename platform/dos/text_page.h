// The colour text page, reached through FS, and the BIOS's video mode:
// what a pass needs of the machine, all inline so that the pass stays
// within the resident part. The interrupt entry saves and restores FS, so
// a pass may leave it pointing anywhere.
#pragma once

#include <stdint.h>
#include "platform/platform.h"

// The mode the BIOS last set, at 0040:0049 in its data area.
inline uint8_t bios_video_mode()
{
    uint8_t mode;
    asm volatile("movw %w1, %%fs\n\t"
                 "movb %%fs:0x49, %0"
                 : "=q"(mode)
                 : "r"((uint32_t)0x40)
                 : "memory");
    return mode;
}

// Once per pass: after this a cell read is a single instruction.
inline void text_page_open()
{
    asm volatile("movw %0, %%fs" : : "r"((uint16_t)text_page_segment));
}

// Paints every occurrence of a keyword of `length` (1 or more) characters
// in the cells below `limit`, by the pass's rules: matching never backs up
// (a mismatch drops the partial occurrence and goes on with the cell after
// the one that differed), one cell is passed over after a painted
// occurrence, and an occurrence still open at the limit is dropped. Each
// character byte is read at most once.
//
// Nearly all the time goes into finding the keyword's first character,
// so 16 cells at a time cost one compare and one branch each, with
// constant displacements from BX; a hit adds its cell's displacement on
// the way out. GCC's code for the rest of a hit took 23 instructions where
// this takes 6 and 5 a further character, which matters on a screen full
// of that character. A hit too near the limit for a whole occurrence ends
// the pass: every later one is nearer still. Offsets stay below 4096, so
// 16-bit arithmetic on the low halves leaves the upper ones zero; compares
// against the two bounds worked out in advance are signed, as they may be
// below zero.
//
// BX: the cell looked at; DL: the first character; DI: the cell compared
// after a hit; SI and AL: the keyword character compared with it (DF is
// clear); CX: characters left to compare, then cells left to paint; AH: the
// attribute. The bounds, the length and the keyword's address stay in
// memory.
__attribute__((always_inline)) inline void text_page_paint_keyword(const char *keyword, uint8_t length,
                                                                   uint8_t attr, uint32_t limit)
{
    const int32_t last_block = (int32_t)limit - 32;                 // no full block of 16 from here
    const int32_t last_start = (int32_t)limit - 2 * length + 2;     // no whole occurrence from here
    const uint32_t cells = length, more = length - 1u;
    const char *const rest = keyword + 1;
    uint32_t pos = 0, ax = (uint32_t)attr << 8;
    uint32_t at, next, count, first;
    asm volatile(
        "movl %[rest], %%esi\n\t"
        "movb -1(%%esi), %%dl\n\t"
        "jmp .Lcheck%=\n"
        ".Lblock%=:\n\t"
        ".irp n, 0,2,4,6,8,10,12,14,16,18,20,22,24,26,28,30\n\t"
        "cmpb %%dl, %%fs:\\n(%%bx)\n\t"
        "je .Lhit%=_\\n\n\t"
        ".endr\n\t"
        "addw $32, %%bx\n"
        ".Lcheck%=:\n\t"
        "cmpw %[last_block], %%bx\n\t"
        "jle .Lblock%=\n"
        ".Ltail%=:\n\t"
        "cmpw %[limit], %%bx\n\t"
        "jae .Lend%=\n\t"
        "cmpb %%dl, %%fs:(%%bx)\n\t"
        "je .Lhit%=_0\n\t"
        "addw $2, %%bx\n\t"
        "jmp .Ltail%=\n"
        ".irp n, 2,4,6,8,10,12,14,16,18,20,22,24,26,28\n"
        ".Lhit%=_\\n:\n\t"
        "addw $\\n, %%bx\n\t"
        "jmp .Lhit%=_0\n\t"
        ".endr\n"
        ".Lhit%=_30:\n\t"
        "addw $30, %%bx\n"
        ".Lhit%=_0:\n\t"
        "cmpw %[last_start], %%bx\n\t"
        "jge .Lend%=\n\t"
        "leal 2(%%ebx), %%edi\n\t"
        "movl %[rest], %%esi\n\t"
        "movw %[more], %%cx\n\t"
        "jcxz .Lpaint%=\n"
        ".Lcompare%=:\n\t"
        "lodsb\n\t"
        "cmpb %%al, %%fs:(%%di)\n\t"
        "jne .Lnext%=\n\t"
        "addw $2, %%di\n\t"
        "loop .Lcompare%=\n"
        ".Lpaint%=:\n\t"
        "movw %[cells], %%cx\n"
        ".Lpaint_cell%=:\n\t"
        "movb %%ah, %%fs:1(%%bx)\n\t"
        "addw $2, %%bx\n\t"
        "loop .Lpaint_cell%=\n\t"
        "addw $2, %%bx\n\t"
        "jmp .Lcheck%=\n"
        ".Lnext%=:\n\t"
        "leal 2(%%edi), %%ebx\n\t"
        "jmp .Lcheck%=\n"
        ".Lend%=:"
        : "+b"(pos), "+a"(ax), "=&D"(at), "=&S"(next), "=&c"(count), "=&d"(first)
        : [last_block] "m"(last_block), [last_start] "m"(last_start), [limit] "m"(limit),
          [cells] "m"(cells), [more] "m"(more), [rest] "m"(rest)
        : "cc", "memory");
}
