// The text page of the host test bed, in ordinary memory.
#pragma once

#include <stdint.h>
#include "checker/reference_pass.h"
#include "platform/platform.h"

extern uint8_t sim_text_page[text_page_bytes];
extern bool sim_page_fault;   // set by any access outside the page,
                              // or with interrupts enabled
extern bool sim_interrupts_on;
extern uint8_t sim_video_mode;  // the BIOS's at 0040:0049; 3 at each run
extern uint8_t sim_char_reads[text_page_bytes / 2];   // this pass's, by cell

inline uint8_t bios_video_mode()
{
    return sim_video_mode;
}

inline void text_page_open()
{
    for (uint8_t &n : sim_char_reads)
        n = 0;
}

// A character byte read twice in a pass is a fault too: the pass reads
// each at most once.
inline uint8_t text_page_char(uint32_t offset)
{
    if (offset >= text_page_bytes || (offset & 1u) || sim_interrupts_on || sim_char_reads[offset / 2]++ != 0) {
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

// Paints every occurrence of `keyword` in the cells below `limit`: on the
// host the pass is the reference itself (checker/reference_pass.h), over
// the accesses above, so that every read and write is checked. The DOS
// program's own pass (resident/dos/pass.S) is held to the same reference
// in the emulator.
struct bed_text_page {
    uint32_t limit;
    static uint32_t first() { return 0; }
    bool before_end(uint32_t offset) const { return offset < limit; }
    static void next(uint32_t &offset) { offset += 2; }
    static uint8_t character(uint32_t offset) { return text_page_char(offset); }
    static void paint(uint32_t offset, uint8_t attr) { text_page_set_attr(offset, attr); }
};

inline void text_page_paint_keyword(const char *keyword, uint8_t attr, uint32_t limit)
{
    bed_text_page page{limit};
    reference_scan_state<uint32_t> state{};
    reference_scan(page, state, keyword, attr);
}
