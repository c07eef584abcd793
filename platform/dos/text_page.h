// The colour text page at B800h, reached through FS. The interrupt entry
// saves and restores FS, so a pass may leave it pointing at the page.
#pragma once

#include <stdint.h>

enum : uint16_t { text_page_segment = 0xB800, text_page_bytes = 4000 };

// Once per pass: after this a cell read is a single instruction.
inline void text_page_open()
{
    asm volatile("movw %0, %%fs" : : "r"((uint16_t)text_page_segment));
}

// Offsets are passed as 32-bit registers: -m16 code addresses memory with
// 32-bit registers, and the offset stays below 4000.
inline uint8_t text_page_char(uint16_t offset)
{
    uint8_t c;
    asm volatile("movb %%fs:(%1), %0" : "=q"(c) : "r"((uint32_t)offset));
    return c;
}

inline void text_page_set_attr(uint16_t offset, uint8_t attr)
{
    asm volatile("movb %0, %%fs:1(%1)" : : "q"(attr), "r"((uint32_t)offset));
}
