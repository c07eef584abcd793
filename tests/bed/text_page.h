// The text page of the host test bed: 4000 bytes in ordinary memory.
#pragma once

#include <stdint.h>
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

// Paints every occurrence of a keyword of 1 or more characters in the
// cells below `limit`, by the pass's rules, reading no character byte
// twice and none at or past the limit: the DOS build's pass, in C, jumps
// and all (resident/dos/pass.S says why each jump is sound). Both are held
// against the algorithm written out literally.
inline void text_page_paint_keyword(const char *keyword, uint8_t attr, uint32_t limit)
{
    uint8_t length = 0;
    while (keyword[length] != '\0')
        ++length;
    uint8_t in_keyword[256] = {};
    for (uint8_t i = 0; i < length; ++i)
        in_keyword[(uint8_t)keyword[i]] = 1;
    const uint8_t first = (uint8_t)keyword[0];
    const int32_t m = length, last_fit = ((int32_t)limit - 2 * m + 1) & ~1;   // the last start that fits
    const bool jumps = m >= 2;

    // A try from the start at `s`, whose character is the first; `known`
    // is the offset whose character the caller holds in `x`, if any.
    // Returns the next start.
    auto try_from = [&](int32_t s, int32_t known, uint8_t x) -> int32_t {
        int32_t at = s + 2;
        for (int32_t i = 1; i < m; ++i, at += 2) {
            uint8_t c = at == known ? x : text_page_char((uint32_t)at);
            if (c != (uint8_t)keyword[i])
                return at + 2;
        }
        for (int32_t cell = s; cell < at; cell += 2)
            text_page_set_attr((uint32_t)cell, attr);
        return at + 2;
    };

    if (m == 2) {
        // Two characters: q = i + 1 in a loop of their own, and where q
        // holds the first and the second differs, q + 1 read before i.
        const uint8_t second = (uint8_t)keyword[1];
        auto paint = [&](int32_t s) -> int32_t {
            text_page_set_attr((uint32_t)s, attr);
            text_page_set_attr((uint32_t)s + 2, attr);
            return s + 6;   // the next cell passed over
        };
        // A try from s, whose character is the first, if it fits.
        auto try_two = [&](int32_t s) -> int32_t {
            if (s > last_fit)
                return s;
            return text_page_char((uint32_t)s + 2) == second ? paint(s) : s + 4;
        };
        for (int32_t i = 0; i <= last_fit;) {
            const int32_t q = i + 2;
            const uint8_t x = text_page_char((uint32_t)q);
            if (x == first && first == second) {
                i = text_page_char((uint32_t)i) == first ? paint(i) : try_two(q);
            } else if (x == first) {
                if (q > last_fit)
                    return;
                const uint8_t y = text_page_char((uint32_t)q + 2);
                if (y == second)
                    i = text_page_char((uint32_t)i) == first ? q + 4 : paint(q);
                else if (y == first)
                    i = text_page_char((uint32_t)i) == first ? try_two(q + 2) : q + 4;
                else
                    i = q + 4;
            } else if (x == second) {
                i = text_page_char((uint32_t)i) == first ? paint(i) : q + 2;
            } else {
                i = q + 2;
            }
        }
        return;
    }
    if (!jumps) {
        for (int32_t s = 0; s <= last_fit;) {
            if (text_page_char((uint32_t)s) == first)
                s = try_from(s, -1, 0);
            else
                s += 2;
        }
        return;
    }
    for (int32_t start = 0;;) {
        int32_t q = start + 2 * (m - 1);
        if (q > last_fit) {
            // Near the end: last_fit is the last q, if not before the start.
            q = last_fit;
            if (start > q)
                return;
        }
        uint8_t x = text_page_char((uint32_t)q);
        if (!in_keyword[x]) {
            start = q + 2;
            if (start > last_fit)
                return;
            continue;
        }
        // Cell by cell up to q, its character known.
        int32_t s = start;
        while (s < q)
            s = text_page_char((uint32_t)s) == first ? try_from(s, q, x) : s + 2;
        if (s == q) {
            if (x != first) {
                start = q + 2;   // a start that q's character does not begin
                continue;
            }
            s = try_from(q, -1, 0);
        }
        // Past q: more tries while starts hold the first character.
        for (;;) {
            if (s > last_fit)
                return;
            if (text_page_char((uint32_t)s) != first)
                break;
            s = try_from(s, -1, 0);
        }
        start = s + 2;
    }
}
