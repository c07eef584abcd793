// Overlaps: two keywords that can cover the same cells paint them in
// turn, each with its own colour.
#include "checker/reference_pass.h"
#include "checker/rules.h"
#include "platform/strings.h"

namespace {

enum : uint8_t { joined_size = 2 * keyword_text_size };
static_assert((int)joined_size == (int)checker_pass_text_max, "two keywords joined");

} // namespace

// Made by the reference pass itself over one line of cells: a blank on
// either side stands for the rest of the screen, which no keyword matches.
void checker_painted_by(const char *keyword, const char *text, uint8_t length, bool *painted)
{
    struct line_page {
        const char *text;
        bool *painted;
        uint8_t length;   // of text: the cells are a blank, text, a blank
        static uint8_t first() { return 0; }
        bool before_end(uint8_t cell) const { return cell < length + 2; }
        static void next(uint8_t &cell) { ++cell; }
        uint8_t character(uint8_t cell) const
        {
            return cell >= 1 && cell <= length ? (uint8_t)text[cell - 1] : (uint8_t)' ';
        }
        void paint(uint8_t cell, uint8_t) const
        {
            if (cell >= 1 && cell <= length)
                painted[cell - 1] = true;
        }
    };
    for (uint8_t n = 0; n < length; ++n)
        painted[n] = false;
    line_page page{text, painted, length};
    reference_scan_state<uint8_t> state{};
    reference_scan(page, state, keyword, 0);
}

namespace rules {

namespace {

bool share_a_cell(uint8_t i, uint8_t j, const char *text, uint8_t length)
{
    bool a[joined_size], b[joined_size];
    checker_painted_by(keyword_table[i].keyword_text, text, length, a);
    checker_painted_by(keyword_table[j].keyword_text, text, length, b);
    for (uint8_t k = 0; k < length; ++k)
        if (a[k] && b[k])
            return true;
    return false;
}

bool holds(const char *outer, const char *inner)
{
    const uint16_t lo = string_length(outer), li = string_length(inner);
    for (uint16_t at = 0; at + li <= lo; ++at) {
        uint16_t n = 0;
        while (n < li && outer[at + n] == inner[n])
            ++n;
        if (n == li)
            return true;
    }
    return false;
}

void put_entry(text_builder &t, uint8_t i)
{
    put_shown(t, keyword_table[i].keyword_text);
    put(t, " (line ");
    put_number(t, line_of((uint16_t)(3u * i)));
    put(t, ", attribute ");
    put_hex(t, attribute_of(i));
    put_char(t, ')');
}

// The end of x is the start of y over n bytes: x and y's rest, joined.
bool abut(const char *x, const char *y, uint8_t n, char *joined, uint8_t *length)
{
    const uint8_t lx = (uint8_t)string_length(x), ly = (uint8_t)string_length(y);
    for (uint8_t m = 0; m < n; ++m)
        if (x[lx - n + m] != y[m])
            return false;
    uint8_t k = 0;
    for (uint8_t m = 0; m < lx; ++m)
        joined[k++] = x[m];
    for (uint8_t m = n; m < ly; ++m)
        joined[k++] = y[m];
    joined[k] = '\0';
    *length = k;
    return true;
}

} // namespace

// Two keywords that can cover the same cells paint them in turn. Whether
// they can is the pass's to say, so each way the two can meet is tried.
// With the same attribute nothing changes: no finding.
void check_overlaps(bool all)
{
    for (uint8_t j = 1; j < keyword_count; ++j) {
        const char *b = keyword_table[j].keyword_text;
        for (uint8_t i = 0; i < j && b[0] != '\0' && !group_spoken_for[j]; ++i) {
            const char *a = keyword_table[i].keyword_text;
            if (group_spoken_for[i] || a[0] == '\0' || same_text(a, b) || attribute_of(i) == attribute_of(j))
                continue;
            const uint8_t la = (uint8_t)string_length(a), lb = (uint8_t)string_length(b);
            text_builder t = new_text();
            put(t, "keyword ");
            put_shown(t, b);
            put(t, " (attribute ");
            put_hex(t, attribute_of(j));
            put(t, ") ");
            bool met = true;
            if (holds(a, b) && share_a_cell(i, j, a, la)) {
                put(t, "lies inside ");
                put_entry(t, i);
            } else if (holds(b, a) && share_a_cell(i, j, b, lb)) {
                put(t, "holds ");
                put_entry(t, i);
            } else {
                met = false;
            }
            // Where the end of one is the start of the other, longest first.
            char joined[joined_size];
            uint8_t length = 0;
            for (uint8_t n = (uint8_t)((la < lb ? la : lb) - 1); all && !met && n > 0; --n) {
                if ((abut(a, b, n, joined, &length) && share_a_cell(i, j, joined, length)) ||
                    (abut(b, a, n, joined, &length) && share_a_cell(i, j, joined, length))) {
                    put(t, "and ");
                    put_entry(t, i);
                    put(t, " overlap in ");
                    put_shown(t, joined);
                    met = true;
                }
            }
            if (!met)
                continue;
            put(t, ": the cells they share change colour from tick to tick");
            add_finding(line_of((uint16_t)(3u * j)), text_buffer);
        }
    }
}

} // namespace rules
