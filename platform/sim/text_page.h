// The text page of the host test bed: 4000 bytes in ordinary memory.
#pragma once

#include <stdint.h>
#include "platform/platform.h"

extern uint8_t sim_text_page[text_page_bytes];
extern bool sim_page_fault;   // set by any access outside the page,
                              // or with interrupts enabled
extern bool sim_interrupts_on;
extern uint8_t sim_video_mode;  // the BIOS's at 0040:0049; 3 at each run

inline uint8_t bios_video_mode()
{
    return sim_video_mode;
}

inline void text_page_open() {}

inline uint8_t text_page_char(uint32_t offset)
{
    if (offset >= text_page_bytes || sim_interrupts_on) {
        sim_page_fault = true;
        return 0;
    }
    return sim_text_page[offset];
}

inline void text_page_set_attr(uint32_t offset, uint8_t attr)
{
    if (offset + 1u >= text_page_bytes || (offset & 1u) || sim_interrupts_on) {
        sim_page_fault = true;
        return;
    }
    sim_text_page[offset + 1] = attr;
}

// Paints every occurrence of a keyword of `length` (1 or more) characters in the
// cells below `limit`, by the pass's rules: matching never backs up (a
// mismatch drops the partial occurrence and goes on with the cell after
// the one that differed), one cell is passed over after a painted
// occurrence, and an occurrence still open at the limit is dropped. Each
// character byte is read at most once. The DOS build does the same in
// assembly; both are held against the algorithm written out literally.
inline void text_page_paint_keyword(const char *keyword, uint8_t length, uint8_t attr, uint32_t limit)
{
    (void)length;   // the NUL ends the keyword here
    const uint8_t first = (uint8_t)keyword[0];
    uint32_t pos = 0;
    for (;;) {
        while (pos < limit && text_page_char(pos) != first)
            pos += 2;
        if (pos >= limit)
            return;
        uint32_t at = pos;
        for (const char *next = keyword + 1;; ++next) {
            at += 2;
            if (*next == '\0') {
                for (; pos < at; pos += 2)
                    text_page_set_attr(pos, attr);
                break;
            }
            if (at >= limit)
                return;
            if (text_page_char(at) != (uint8_t)*next)
                break;
        }
        pos = at + 2;
    }
}
