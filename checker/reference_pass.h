// The pass exactly as the algorithm is written, far pointers and all: the
// one pass every other is held against. The test bed paints with it
// (so do kromalt-check's --screen and the host tests), the checker's
// findings of painted cells run it over a line of text, the emulator
// holds the DOS program's pass to it, and the bench runs it beside the
// program's (tests/emu/literal_pass.cpp builds it for DOS). Plain C++
// over <stdint.h> and the page's size alone, so that any program, test
// or DOS build can include it.
#pragma once

#include <stdint.h>

#include "platform/page_geometry.h"

// The scanner's variables, as the algorithm names them; `Address` is
// where a cell lies (a linear address here, a far pointer on DOS).
template <typename Address>
struct reference_scan_state {
    Address scan_pos, match_start;
    uint8_t in_match, match_pos, paint_index, len, attr;
};

// One pass for `keyword` in attribute `attr`. `Page` says how cells are
// reached: first() the first cell, before_end(a) whether the scan goes on
// at a, next(a) moves a to the next cell, character(a) reads the
// character byte at a and paint(a, attr) writes the attribute byte.
template <typename Page, typename Address>
inline void reference_scan(Page &page, reference_scan_state<Address> &s, const char *keyword, uint8_t attr)
{
    s.scan_pos = page.first();
    s.in_match = 0;
    s.match_pos = 0;
    s.len = 0;
    while (keyword[s.len] != '\0')
        ++s.len;
    s.attr = attr;
    while (page.before_end(s.scan_pos)) {
        if (page.character(s.scan_pos) == (uint8_t)keyword[s.match_pos]) {
            if (s.in_match == 0) {
                s.in_match = 1;
                s.match_start = s.scan_pos;
            }
            ++s.match_pos;
            if (s.match_pos >= s.len) {
                s.scan_pos = s.match_start;
                s.match_pos = 0;
                for (s.paint_index = 0; s.paint_index < s.len; ++s.paint_index) {
                    page.paint(s.scan_pos, s.attr);
                    page.next(s.scan_pos);
                }
                s.in_match = 0;
            }
        } else {
            s.match_pos = 0;
            s.in_match = 0;
        }
        page.next(s.scan_pos);
    }
}

struct reference_page {
    uint8_t bytes[text_page_bytes];
};

// A page at B800:0000 held in ordinary memory, cells by linear address.
struct reference_linear_page {
    uint8_t *bytes;
    uint32_t end;
    static constexpr uint32_t base = text_page_segment * 16u;
    uint32_t first() const { return base; }
    bool before_end(uint32_t a) const { return a < end; }
    static void next(uint32_t &a) { a += 2; }
    uint8_t character(uint32_t a) const { return bytes[a - base]; }
    void paint(uint32_t a, uint8_t attr) { bytes[a - base + 1] = attr; }
};

// One pass for `keyword` in attribute `attr` over a page at B800:0000
// held in `bytes`, up to `screen_end` given as a linear address. Memory
// past the page is no part of the scan, whatever the end says.
inline void reference_paint(uint8_t *bytes, const char *keyword, uint8_t attr, uint32_t screen_end)
{
    reference_linear_page page{bytes, screen_end};
    if (page.end > reference_linear_page::base + text_page_bytes)
        page.end = reference_linear_page::base + text_page_bytes;
    reference_scan_state<uint32_t> s{};
    reference_scan(page, s, keyword, attr);
}

// The pass over the whole page (screen_end at its last byte).
inline void reference_paint_page(uint8_t *bytes, const char *keyword, uint8_t attr)
{
    reference_paint(bytes, keyword, attr, reference_linear_page::base + text_page_bytes - 1);
}
