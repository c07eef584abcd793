// The pass exactly as the algorithm is written, far pointers and all: the
// one pass every other is held against (the test bed's, the DOS program's
// in the emulator, the checker's picture). Plain C++, no project headers,
// so that any test can include it.
#pragma once

#include <stdint.h>
#include <string.h>

struct reference_page {
    uint8_t bytes[4000];
};

// One pass for `keyword` in the colours `fore` and `back` over a page at
// B800:0000, up to `screen_end` given as a linear address. Memory past
// the page's 4000 bytes is no part of the scan, whatever the end says.
inline void reference_paint(uint8_t *page, const char *keyword, uint8_t fore, uint8_t back, uint32_t screen_end)
{
    struct { uint32_t scan_pos, match_start; uint8_t in_match, match_pos, paint_index, len, attr; } s{};
    const uint32_t base = 0xB800u * 16u;
    uint32_t end = screen_end;
    if (end > base + 4000u)
        end = base + 4000u;
    s.scan_pos = base;
    s.len = (uint8_t)strlen(keyword);
    s.attr = (uint8_t)((uint16_t)(back << 4) | fore);
    while (s.scan_pos < end) {
        uint8_t c = page[s.scan_pos - base];
        if (c == (uint8_t)keyword[s.match_pos]) {
            if (s.in_match == 0) {
                s.in_match = 1;
                s.match_start = s.scan_pos;
            }
            ++s.match_pos;
            if (s.match_pos >= s.len) {
                s.scan_pos = s.match_start;
                s.match_pos = 0;
                for (s.paint_index = 0; s.paint_index < s.len; ++s.paint_index) {
                    page[s.scan_pos - base + 1] = s.attr;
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
}
