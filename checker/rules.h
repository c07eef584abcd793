// What the checker's rule files share: the words as the checker read
// them, the store of findings and the text a finding is put together in.
// The front ends (KROMCHK, kromalt-check) use checker.h alone.
#pragma once

#include "checker/checker.h"
#include "checker/text.h"
#include "keywords/keyword_table.h"

namespace rules {

// ------------------------------------------------ the reading (reading.cpp)

// The line word k of the file lies on.
uint16_t line_of(uint16_t k);
const checker_word &word(uint16_t k);
// Word k in double quotes, cut with "..." past what was kept of it.
void put_word(text_builder &t, uint16_t k);
// Word k as the loader keeps it in a field of `size` bytes.
void stored_form(uint16_t k, char *text, uint8_t size);
bool is_color_name(uint16_t k);
bool has_utf8_mark();
bool same_text(const char *a, const char *b);

// ------------------------------------------------ findings (findings.cpp)

// The one text a rule puts its finding together in, then adds.
extern char text_buffer[checker_text_size];
text_builder new_text();
void add_finding(uint16_t line, const char *text);
// Entry i's attribute, as the pass paints it.
uint8_t attribute_of(uint8_t i);

// A group as the rules about one group see it: a stored entry, or, once
// a line has shifted the groups, the three words a later line holds, as
// the user wrote them.
struct group_view {
    uint16_t first;                   // the keyword's word
    char keyword[keyword_text_size];  // as the loader keeps it
    uint8_t fore, back;               // the values its names give, or 0
    uint8_t attribute;
};
group_view stored_group(uint8_t i);
group_view written_group(uint16_t first);
// A rule about a whole line spoke for the group: the rest say nothing of it.
extern bool group_spoken_for[keyword_capacity];

// ------------------------------------------------ the rules, by topic

// Lines and words (lines.cpp): a line that throws the groups out of step,
// a comment, a blank in a keyword; the groups past the table.
void check_lines();
void check_group_count();
// A colour in words, as the palette shows it (groups.cpp): an attribute,
// "light red on black, blinking"; a value in its place, "yellow" or, as a
// background, "red, the text blinking".
void put_colors_in_words(text_builder &t, uint8_t attr);
void put_color_looks(text_builder &t, uint8_t value, bool background);
// Bytes and code page (bytes.cpp).
bool check_utf16();
void check_keyword_bytes(const group_view &g);
// Each group (groups.cpp): its quotes, its colours and whether it can be
// seen; and, of the stored ones, a keyword stored twice.
void check_group(const group_view &g);
void check_stored_twice(uint8_t i);
// Overlaps (overlaps.cpp).
void check_overlaps(bool all);

} // namespace rules
