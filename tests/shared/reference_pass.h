// The pass exactly as the algorithm is written, far pointers and all, so
// that the fast loop can be held against it. Shared by the host tests and
// the pass's fuzz target. It reads only the resident table, keyword_count
// and screen_end; the page is a copy in ordinary memory.
#pragma once

#include <stdint.h>
#include <string.h>

#include "resident/resident.h"

struct reference_page {
    uint8_t bytes[4000];
};

// One pass for entry `current`, which then moves on as the handler's does.
// Memory past the page's 4000 bytes is no part of the scan, whatever
// screen_end says.
inline void reference_pass(reference_page &page, uint8_t &current)
{
    struct { uint32_t scan_pos, match_start; uint8_t in_match, match_pos, paint_index, len, attr; } s{};
    const uint32_t base = 0xB800u * 16u;
    uint32_t end = linear_address(screen_end);
    if (end > base + sizeof page.bytes)
        end = base + sizeof page.bytes;
    uint8_t k = current;
    s.scan_pos = base;
    s.len = (uint8_t)strlen(keyword_table[k].keyword_text);
    s.attr = (uint8_t)((uint16_t)(keyword_table[k].back_attr << 4) | keyword_table[k].fore_attr);
    while (s.scan_pos < end) {
        uint8_t c = page.bytes[s.scan_pos - base];
        if (c == (uint8_t)keyword_table[k].keyword_text[s.match_pos]) {
            if (s.in_match == 0) {
                s.in_match = 1;
                s.match_start = s.scan_pos;
            }
            ++s.match_pos;
            if (s.match_pos >= s.len) {
                s.scan_pos = s.match_start;
                s.match_pos = 0;
                for (s.paint_index = 0; s.paint_index < s.len; ++s.paint_index) {
                    page.bytes[s.scan_pos - base + 1] = s.attr;
                    s.scan_pos += 2;
                }
                s.in_match = 0;
            }
        } else {
            s.match_pos = 0;
            s.in_match = 0;
        }
        s.scan_pos += 2;
    }
    if (++current >= keyword_count)
        current = 0;
}
