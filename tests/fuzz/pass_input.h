// The input of the tick target and its edge test: screen_end (offset, segment; little-endian), keyword_count
// (taken modulo capacity + 1), the first current_keyword, a count of
// passes, a flag byte, then per entry fore_attr, back_attr and 21 bytes of
// text, then the page. With bit 0 of the flags set, each page character
// is picked from the keywords' own, so that matches abound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "resident/resident.h"
#include "resident/scan.h"

struct pass_input {
    const uint8_t *data;
    size_t size, at = 0;
    uint8_t flags = 0;
    std::string alphabet;

    pass_input(const uint8_t *bytes, size_t count) : data(bytes), size(count) {}

    uint8_t next() { return at < size ? data[at++] : 0; }

    // Sets the resident part's table, screen_end and turn as a start would
    // leave them; returns how many passes to make, 1 to `most`.
    int read_table(int most)
    {
        far_ptr end;
        end.offset = next();   // one byte a statement: the order of two in one is unspecified
        end.offset = (uint16_t)(end.offset | next() << 8);
        end.segment = next();
        end.segment = (uint16_t)(end.segment | next() << 8);
        uint8_t count = (uint8_t)(next() % (keyword_capacity + 1));
        uint8_t current = next();
        current = count == 0 ? 0 : (uint8_t)(current % count);
        int passes = 1 + next() % most;
        flags = next();

        std::memset(&keyword_table, 0, sizeof keyword_table);
        alphabet.clear();
        for (uint8_t i = 0; i < count; ++i) {
            keyword_table[i].fore_attr = next();
            keyword_table[i].back_attr = next();
            for (int j = 0; j < keyword_text_size - 1; ++j)
                keyword_table[i].keyword_text[j] = (char)next();
            alphabet += keyword_table[i].keyword_text;
        }
        alphabet += ' ';
        alphabet += '\0';
        keyword_count = count;
        screen_end = end;
        scan_state.current_keyword = current;
        return passes;
    }

    // The page, byte by byte after the table.
    void read_page(uint8_t *page, size_t bytes)
    {
        for (size_t i = 0; i < bytes; ++i) {
            uint8_t b = next();
            if ((flags & 1) && i % 2 == 0)
                b = (uint8_t)alphabet[b % alphabet.size()];
            page[i] = b;
        }
    }
};
