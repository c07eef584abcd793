// The keyword-file checker, the same on DOS (KROMCHK.COM) and on the host
// (kromalt-check): the program's own loader fills the table, the file's
// bytes are fed in once more, and the findings are what the loader passes
// over in silence, each with what was probably meant. The front ends use
// the functions below; the state is the rules' own (and white-box tests').
#pragma once

#include <stdint.h>
#include <stddef.h>
#include "keywords/keyword_table.h"

enum : uint16_t {
    // Whole words kept for the findings; a longer one is shown cut.
    checker_word_bytes = 48,
    // The table's words and the few after them.
    checker_kept_words = 3 * 32 + 3,
    // Words whose line is known: enough for every line the table reaches.
    checker_lined_words = 256,
    // The longest finding (a blank in a keyword or a colour name on a line
    // that also shifts the groups, every word at its longest) with room
    // over: the one buffer a finding is made in.
    checker_text_size = 1024,
    checker_finding_capacity = 40,
    // The findings' texts, end to end: 40 of 400 bytes, most being far
    // shorter. A finding that finds no room counts among those past the
    // store, as the 41st does.
    checker_finding_pool = 16 * 1024,
    // What the phrase of a blank in a keyword may hold.
    checker_phrase_size = 304,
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
    const char *text;           // in the state's pool, NUL-terminated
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
    char finding_texts[checker_finding_pool];
    uint16_t finding_texts_used;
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

// The report after KROMALT's echo, a line at a time, the same from both
// front ends: a blank line when there are findings, each finding as
// "NAME:LINE: warning: TEXT" in line order, "NAME: and N warnings more"
// for those past the store, last "NAME: " and the summary. Each build
// shows the bytes its own way (range_dash among them); KROMCHK wraps the
// lines at 79 columns.
uint8_t checker_report_lines();
void checker_report_line(uint8_t n, const char *file_name, char *text, uint16_t size);

// What the checker read of entry i, for the host's table: the line its
// keyword lies on, and its colour names as the loader read them.
uint16_t checker_entry_line(uint8_t entry);
void checker_color_name(uint8_t entry, bool background, char name[color_name_size]);
// An attribute's colours in words: "light red on black, blinking".
void checker_colors_in_words(uint8_t attr, char *text, uint16_t size);

// What the file's bytes were, for the advice on converting it: valid
// UTF-8 with something beyond ASCII; a UTF-8 byte-order mark first.
bool checker_file_is_utf8();
bool checker_file_has_utf8_mark();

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
