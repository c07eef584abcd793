// The text page of the host test bed: 4000 bytes in ordinary memory.
#pragma once

#include <stdint.h>
#include "platform/platform.h"

extern uint8_t sim_text_page[text_page_bytes];
extern bool sim_page_fault;   // set by any access outside the page,
                              // or with interrupts enabled
extern bool sim_interrupts_on;

inline void interrupts_off() { sim_interrupts_on = false; }
inline void interrupts_on() { sim_interrupts_on = true; }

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

// The first cell at or after offset `from`, below `limit`, whose
// character byte is c; `limit` or more when there is none. Each character
// byte is read once.
inline uint32_t text_page_find(uint32_t from, uint32_t limit, uint8_t c)
{
    for (; from < limit; from += 2)
        if (text_page_char(from) == c)
            break;
    return from;
}
