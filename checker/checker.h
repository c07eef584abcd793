// The keyword-file checker's rules, the same on DOS (KROMCHK.COM) and on
// the host (kromalt-check): the file's bytes are fed in once, the
// program's own loader fills the table, and the findings are what the
// loader passes over in silence, each with what was probably meant.
#pragma once

#include <stdint.h>
#include <stddef.h>

enum : uint16_t {
    // Whole words kept for the findings; a longer one is shown cut.
    checker_word_bytes = 48,
    // The table's words and the few after them.
    checker_kept_words = 3 * 32 + 3,
    // Words whose line is known: enough for every line the table reaches.
    checker_lined_words = 256,
    checker_text_size = 480,
    checker_finding_capacity = 40,
};

// Stands for the dash between two line numbers ("lines 33-40"); no word
// holds it, since 0Bh is white space. Each build prints it its own way.
const char range_dash = '\x0B';

struct checker_word {
    uint16_t length;                       // the whole word's
    uint8_t bytes[checker_word_bytes];     // its first bytes
};

struct checker_finding {
    uint16_t line;
    char text[checker_text_size];
};

struct checker_state {
    checker_word words[checker_kept_words];
    uint16_t word_line[checker_lined_words];
    uint16_t word_count;        // all the file's words
    uint16_t last_line;         // of the last word
    uint16_t last_length;       // the last word's length and first byte
    uint8_t last_first;
    // What the bytes were, read as they came.
    uint32_t byte_count;
    uint8_t first_bytes[3];
    uint32_t pairs_low_first, pairs_high_first;   // a NUL beside a non-NUL
    uint8_t pair_first;
    uint8_t utf8_expected;      // continuation bytes still due
    bool utf8_valid, utf8_beyond_ascii;
    uint8_t utf8_lead[4];       // the sequence so far
    uint8_t utf8_have;
    // Reading a word.
    uint16_t line;
    bool in_word, after_cr;
    // The findings as found, and the order of their lines.
    checker_finding findings[checker_finding_capacity];
    uint8_t order[checker_finding_capacity];
    uint8_t finding_count;
    uint16_t findings_dropped;
};

extern checker_state checker;

void checker_start();
void checker_take(uint8_t byte);
void checker_end();

// Whether the loader's table holds the words read here (the same file was
// read twice): false means the checker cannot speak for the file.
bool checker_agrees_with_table();

// Every rule over the words and the table (after the loader). With
// `all`, also two keywords that meet only where they abut.
void checker_run(bool all);

// The cells of `text` (up to checker_pass_text_max bytes, written on a
// blank screen) that the tick pass for `keyword` paints: whether two
// keywords can meet, without a screen to try them on.
enum : uint8_t { checker_pass_text_max = 44 };
void checker_painted_by(const char *keyword, const char *text, uint8_t length, bool *painted);

uint16_t checker_warning_count();

// The nth finding in line order; on one line, in the order found.
inline const checker_finding &checker_finding_at(uint8_t n)
{
    return checker.findings[checker.order[n]];
}

// "3 keywords stored, no warnings"
void checker_summary(char *text, uint16_t size);

// How each build tells the user to convert the file: the text after "; "
// in the finding, appended to `text` (NUL-terminated, `size` bytes).
enum class conversion : uint8_t {
    from_utf16,        // with a byte-order mark
    from_utf16le,
    from_utf16be,
    without_mark,      // the UTF-8 byte-order mark dropped
    from_utf8,         // UTF-8 to code page 437, after any mark
};
void checker_advice(conversion how, char *text, uint16_t size);
