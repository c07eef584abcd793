// The text page of the host test bed: 4000 bytes in ordinary memory.
#pragma once

#include <stdint.h>

enum : uint16_t { text_page_segment = 0xB800, text_page_bytes = 4000 };

extern uint8_t sim_text_page[text_page_bytes];
extern bool sim_page_fault;   // set by any access outside the page,
                              // or with interrupts enabled
extern bool sim_interrupts_on;

inline void text_page_open() {}

inline uint8_t text_page_char(uint16_t offset)
{
    if (offset >= text_page_bytes || sim_interrupts_on) {
        sim_page_fault = true;
        return 0;
    }
    return sim_text_page[offset];
}

inline void text_page_set_attr(uint16_t offset, uint8_t attr)
{
    if (offset + 1u >= text_page_bytes || (offset & 1u) || sim_interrupts_on) {
        sim_page_fault = true;
        return;
    }
    sim_text_page[offset + 1] = attr;
}
