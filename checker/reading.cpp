// The checker's own reading of the file, byte by byte: its words, the
// lines they lie on, and what the bytes were (UTF-8, UTF-16, a mark).
#include "platform/code_page.h"
#include "checker/rules.h"
#include "keywords/white_space.h"
#include "platform/strings.h"

// Turns the file's bytes, taken one at a time, into the facts the rules ask for, all held in one
// global state. checker_start clears it, checker_take runs once per byte in file order, and
// checker_end settles what the last bytes left open. Words are numbered from 0, so entry i has its
// keyword at word 3i and its two colour names at 3i + 1 and 3i + 2. The line and stored bytes are
// kept for a limited number of words; later ones are only counted.
checker_state checker;

namespace rules {

namespace {

void utf8_take(uint8_t b)
{
    checker_state &c = checker;
    if (!c.utf8_valid)
        return;
    if (c.utf8_have == 0) {
        if (b < 0x80)
            return;
        // The lead byte fixes the length: C3 gives 2, E2 gives 3, F0 gives 4. Bytes 80 to C1 and
        // F5 to FF can't begin a sequence, and one of them settles the question for the whole
        // file.
        c.utf8_expected = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        if (c.utf8_expected == 0) {
            c.utf8_valid = false;
            return;
        }
        c.utf8_lead[c.utf8_have++] = b;
        return;
    }
    c.utf8_lead[c.utf8_have++] = b;
    // A byte that doesn't continue the sequence falls through too: C3 41 is judged at once and
    // makes the file invalid.
    if (c.utf8_have < c.utf8_expected && (b & 0xC0) == 0x80)
        return;
    uint32_t code_point;
    c.utf8_valid = utf8_sequence(c.utf8_lead, c.utf8_have, 0, &code_point) == c.utf8_have;
    c.utf8_beyond_ascii = true;
    c.utf8_have = 0;
}

} // namespace

bool has_utf8_mark()
{
    // checker_start leaves first_bytes as they were, so the count must show that all three are
    // from this file.
    return checker.byte_count >= 3 && checker.first_bytes[0] == 0xEF && checker.first_bytes[1] == 0xBB &&
           checker.first_bytes[2] == 0xBF;
}

uint16_t line_of(uint16_t k)
{
    return k < checker_lined_words ? checker.word_line[k] : checker.last_line;
}

const checker_word &word(uint16_t k)
{
    // Nothing checks k here: it must be a word that was read and is below checker_kept_words.
    return checker.words[k];
}

void put_word(text_builder &t, uint16_t k)
{
    const checker_word &w = word(k);
    if (w.length <= checker_word_bytes) {
        put_shown(t, w.bytes, w.length);
        return;
    }
    uint8_t cut[checker_word_bytes + 3];
    for (uint16_t i = 0; i < checker_word_bytes; ++i)
        cut[i] = w.bytes[i];
    cut[checker_word_bytes] = cut[checker_word_bytes + 1] = cut[checker_word_bytes + 2] = '.';
    put_shown(t, cut, sizeof cut);
}

bool same_text(const char *a, const char *b)
{
    for (; *a == *b; ++a, ++b)
        if (*a == '\0')
            return true;
    return false;
}

// Word k as the loader keeps it in a field of `size` bytes.
void stored_form(uint16_t k, char *text, uint8_t size)
{
    const checker_word &w = word(k);
    uint8_t n = 0;
    // The test on n + 1 keeps room for the terminator; a NUL in the word ends the text early.
    while (n + 1 < size && n < w.length && n < checker_word_bytes && w.bytes[n] != '\0') {
        text[n] = (char)w.bytes[n];
        ++n;
    }
    text[n] = '\0';
}

bool is_color_name(uint16_t k)
{
    if (k >= checker_kept_words)
        return false;
    char name[color_name_size];
    stored_form(k, name, color_name_size);
    uint8_t value;
    return lookup_color(name, &value);
}

} // namespace rules

using namespace rules;

void checker_start()
{
    checker_state &c = checker;
    c.word_count = 0;
    c.last_line = 0;
    c.last_length = 0;
    c.last_first = 0;
    c.byte_count = 0;
    c.pairs_low_first = c.pairs_high_first = 0;
    c.utf8_valid = true;
    c.utf8_beyond_ascii = false;
    c.utf8_have = 0;
    c.line = 1;
    c.in_word = c.after_cr = false;
    c.finding_count = 0;
    c.finding_texts_used = 0;
    c.findings_dropped = 0;
}

void checker_take(uint8_t b)
{
    checker_state &c = checker;
    const uint32_t at = c.byte_count++;
    // The first three bytes wait until it is known whether they are a mark. A mark is not passed
    // on, so it alone never makes the file count as text beyond ASCII.
    if (at < 3) {
        c.first_bytes[at] = b;
        if (at == 2 && !has_utf8_mark())
            for (uint8_t n = 0; n < 3; ++n)
                utf8_take(c.first_bytes[n]);
    } else {
        utf8_take(b);
    }
    if (at % 2 == 0) {
        c.pair_first = b;
    } else {
        c.pairs_low_first += b == 0 && c.pair_first != 0;
        c.pairs_high_first += c.pair_first == 0 && b != 0;
    }

    if (is_white_space(b)) {
        c.in_word = false;
        // CR LF counts as one line end: the CR adds the line and after_cr makes the LF add none.
        if (b == '\r' || (b == '\n' && !c.after_cr))
            ++c.line;
        c.after_cr = b == '\r';
        return;
    }
    c.after_cr = false;
    if (!c.in_word) {
        c.in_word = true;
        if (c.word_count < checker_lined_words)
            c.word_line[c.word_count] = c.line;
        if (c.word_count < checker_kept_words)
            c.words[c.word_count].length = 0;
        if (c.word_count != 0xFFFF)
            ++c.word_count;
        c.last_line = c.line;
        c.last_length = 0;
        c.last_first = b;
    }
    const uint16_t k = (uint16_t)(c.word_count - 1);
    if (k < checker_kept_words) {
        checker_word &w = c.words[k];
        if (w.length < checker_word_bytes)
            w.bytes[w.length] = b;
        if (w.length != 0xFFFF)
            ++w.length;
    }
    if (c.last_length != 0xFFFF)
        ++c.last_length;
}

void checker_end()
{
    checker_state &c = checker;
    // A file of one or two bytes never reached the third, so its held bytes are judged here.
    if (c.byte_count < 3)
        for (uint32_t n = 0; n < c.byte_count; ++n)
            utf8_take(c.first_bytes[n]);
    if (c.utf8_have != 0)
        c.utf8_valid = false;
}

bool checker_agrees_with_table()
{
    // Words left over after the last full group don't count: 7 words make 2 groups.
    const uint16_t groups = (uint16_t)(checker.word_count / 3u);
    if (keyword_count != (groups < keyword_capacity ? groups : (uint16_t)keyword_capacity))
        return false;
    for (uint8_t i = 0; i < keyword_count; ++i) {
        char text[keyword_text_size];
        stored_form((uint16_t)(3u * i), text, keyword_text_size);
        if (!same_text(text, keyword_table[i].keyword_text))
            return false;
    }
    return true;
}

uint16_t checker_entry_line(uint8_t entry)
{
    return line_of((uint16_t)(3u * entry));
}

void checker_color_name(uint8_t entry, bool background, char name[color_name_size])
{
    stored_form((uint16_t)(3u * entry + (background ? 2u : 1u)), name, color_name_size);
}

bool checker_file_is_utf8()
{
    return checker.utf8_beyond_ascii && checker.utf8_valid;
}

bool checker_file_has_utf8_mark()
{
    return has_utf8_mark();
}
