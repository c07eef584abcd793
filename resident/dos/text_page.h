// The colour text page, reached through FS, and the BIOS's video mode:
// what a pass needs of the machine, inline or in resident assembly, so
// that the pass stays within the resident part. The interrupt entry saves
// and restores FS, so a pass may leave it pointing anywhere.
#pragma once

#include <stdint.h>
#include "platform/platform.h"

// The mode the BIOS last set, at 0040:0049 in its data area. Segments go
// to FS by a push and a pop, the shortest load of a constant; its two
// bytes of stack are fewer than the pass's call takes from the same depth.
inline uint8_t bios_video_mode()
{
    uint8_t mode;
    asm volatile("pushw $0x40\n\t"
                 "popw %%fs\n\t"
                 "movb %%fs:0x49, %0"
                 : "=q"(mode)
                 :
                 : "memory");
    return mode;
}

// Once per pass: after this a cell read is a single instruction.
inline void text_page_open()
{
    asm volatile("pushw %0\n\tpopw %%fs" : : "i"(text_page_segment));
}

// The pass's variables, laid out by resident/dos/pass.S (its FRAME).
struct text_page_frame {
    uint8_t bytes[40];
};

// Paints every occurrence of a keyword of 1 to 21 characters in the cells
// below `limit`, by the pass's rules, reading no character byte twice and
// none at or past the limit: resident/dos/pass.S, which says why it may
// jump and how it is called. Its variables lie in this frame, where GCC's
// stack figure counts them; what the pass adds, the stack check adds
// (tools/check-stack.py).
extern "C" void text_page_pass();

__attribute__((always_inline)) inline void text_page_paint_keyword(const char *keyword, uint8_t attr,
                                                                   uint32_t limit)
{
    text_page_frame frame;
    text_page_frame *at = &frame;
    uint32_t cx, dx;
    asm volatile("calll text_page_pass"
                 : "+b"(limit), "+a"(attr), "=c"(cx), "=d"(dx), "+S"(keyword), "+D"(at), "=m"(frame)
                 :
                 : "cc", "memory", "ebp");
}
