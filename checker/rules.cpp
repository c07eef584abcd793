// The checker's rules. Where one mistake throws the file out of step (a
// line short of a word, a comment, a phrase with blanks), that mistake is
// the finding, and the groups it spoils say nothing of their own.
#include "checker/checker.h"
#include "checker/code_page.h"
#include "checker/color_advice.h"
#include "checker/reference_pass.h"
#include "checker/text.h"
#include "keywords/kept_names.h"
#include "platform/strings.h"

checker_state checker;

namespace {

const char *const word_roles[3] = {"keyword", "foreground", "background"};

struct line_info {
    uint16_t line, first, count;
};

// The lines the words with a known line lie on, and which groups a rule
// about a whole line has spoken for already.
line_info lines[checker_lined_words];
uint16_t line_count;
bool group_spoken_for[keyword_capacity];
// A finding said the groups are shifted, and none since that they are in
// step again: a short last group is only what follows from it.
bool out_of_step;
// The lines a rule about a whole line has spoken for.
uint16_t spoken_lines[keyword_capacity];
uint8_t spoken_line_count;

bool is_white_space(uint8_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// ------------------------------------------------------------ the bytes

void utf8_take(uint8_t b)
{
    checker_state &c = checker;
    if (!c.utf8_valid)
        return;
    if (c.utf8_have == 0) {
        if (b < 0x80)
            return;
        c.utf8_expected = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        if (c.utf8_expected == 0) {
            c.utf8_valid = false;
            return;
        }
        c.utf8_lead[c.utf8_have++] = b;
        return;
    }
    c.utf8_lead[c.utf8_have++] = b;
    if (c.utf8_have < c.utf8_expected && (b & 0xC0) == 0x80)
        return;
    uint32_t code_point;
    c.utf8_valid = utf8_sequence(c.utf8_lead, c.utf8_have, 0, &code_point) == c.utf8_have;
    c.utf8_beyond_ascii = true;
    c.utf8_have = 0;
}

bool has_utf8_mark()
{
    return checker.byte_count >= 3 && checker.first_bytes[0] == 0xEF && checker.first_bytes[1] == 0xBB &&
           checker.first_bytes[2] == 0xBF;
}

// ------------------------------------------------------------ helpers

uint16_t line_of(uint16_t k)
{
    return k < checker_lined_words ? checker.word_line[k] : checker.last_line;
}

const checker_word &word(uint16_t k)
{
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

uint8_t attribute_of(uint8_t i)
{
    return (uint8_t)((keyword_table[i].back_attr << 4) | keyword_table[i].fore_attr);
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

void put_colors_in_words(text_builder &t, uint8_t attr)
{
    put(t, palette_names[attr & 0x0F]);
    put(t, " on ");
    put(t, palette_names[(attr >> 4) & 0x07]);
    if (attr & 0x80)
        put(t, ", blinking");
}

// How a colour value looks in its place, for a suggestion.
void put_color_looks(text_builder &t, uint8_t value, bool background)
{
    if (background) {
        put(t, palette_names[value & 0x07u]);
        if (value & 0x08u)
            put(t, ", the text blinking");
        return;
    }
    put(t, palette_names[value & 0x0Fu]);
    if (value & 0x80u)
        put(t, ", blinking");
}

void add_finding(uint16_t line, const char *text)
{
    checker_state &c = checker;
    if (c.finding_count == checker_finding_capacity) {
        ++c.findings_dropped;
        return;
    }
    const uint8_t n = c.finding_count++;
    c.findings[n].line = line;
    string_copy(c.findings[n].text, text, checker_text_size);
    // In line order; on one line, in the order the rules found them.
    uint8_t at = n;
    while (at > 0 && c.findings[c.order[at - 1]].line > line) {
        c.order[at] = c.order[at - 1];
        --at;
    }
    c.order[at] = n;
}

char text_buffer[checker_text_size];

text_builder new_text()
{
    return start_text(text_buffer, sizeof text_buffer);
}

// ------------------------------------------------------------ whole file

// Text saved as UTF-16 is known by its byte-order mark, or, without one,
// by a NUL beside nearly every other byte.
bool check_utf16()
{
    const checker_state &c = checker;
    const bool little_mark = c.byte_count >= 2 && c.first_bytes[0] == 0xFF && c.first_bytes[1] == 0xFE;
    const bool big_mark = c.byte_count >= 2 && c.first_bytes[0] == 0xFE && c.first_bytes[1] == 0xFF;
    const uint32_t pairs = c.byte_count / 2;
    bool little = little_mark, big = big_mark;
    if (!little && !big && pairs >= 2) {
        little = c.pairs_low_first * 4 >= pairs * 3;
        big = !little && c.pairs_high_first * 4 >= pairs * 3;
    }
    if (!little && !big)
        return false;
    const bool marked = little_mark || big_mark;
    text_builder t = new_text();
    put(t, "the file is UTF-16 (");
    put(t, little ? "little" : "big");
    put(t, "-endian");
    if (marked)
        put(t, ", with a byte-order mark");
    put(t, "), as Windows Notepad saves \"Unicode");
    if (!little)
        put(t, " big endian");
    put(t, "\": DOS takes its bytes as code page 437, and the NUL beside every character ends the "
           "words it stores; ");
    checker_advice(marked ? conversion::from_utf16 : little ? conversion::from_utf16le : conversion::from_utf16be,
                   text_buffer, sizeof text_buffer);
    add_finding(1, text_buffer);
    return true;
}

void collect_lines()
{
    line_count = 0;
    const uint16_t known = checker.word_count < checker_lined_words ? checker.word_count : (uint16_t)checker_lined_words;
    for (uint16_t k = 0; k < known; ++k) {
        if (line_count == 0 || lines[line_count - 1].line != checker.word_line[k])
            lines[line_count++] = line_info{checker.word_line[k], k, 0};
        ++lines[line_count - 1].count;
    }
}

// One group a line is how most files are written.
bool one_group_a_line()
{
    uint16_t of_three = 0, uneven = 0;
    for (uint16_t n = 0; n < line_count; ++n) {
        of_three += lines[n].count == 3;
        uneven += lines[n].count % 3 != 0;
    }
    return of_three != 0 && uneven <= of_three;
}

bool looks_like_comment(uint16_t k)
{
    const checker_word &w = word(k);
    if (w.bytes[0] == '#' || w.bytes[0] == ';' || (w.length >= 2 && w.bytes[0] == '/' && w.bytes[1] == '/'))
        return true;
    char text[4];
    stored_form(k, text, sizeof text);
    return w.length == 3 && equal_ignoring_case(text, "REM");
}

// The word after a line that shows the shift: the first one read as a
// keyword that does not begin its line.
void put_shift(text_builder &t, const line_info &l, uint8_t count)
{
    put(t, "the groups after it are shifted by one word");
    out_of_step = true;
    for (uint16_t k = (uint16_t)(l.first + l.count); k < 3u * count && k < checker_lined_words; ++k) {
        if (k % 3 != 0 || line_of(k) != line_of((uint16_t)(k - 1)))
            continue;
        put(t, ": line ");
        put_number(t, line_of(k));
        put(t, "'s ");
        put_word(t, k);
        put(t, " is read as a keyword");
        return;
    }
}

// The roles of a line's words, as the loader reads them.
void put_roles(text_builder &t, uint16_t first, uint16_t end, uint8_t count)
{
    const uint16_t stored_words = (uint16_t)(3u * count), listed = 6;
    uint16_t m = first;
    for (; m < end && m < stored_words && m < first + listed; ++m) {
        if (m != first)
            put(t, ", ");
        put(t, word_roles[m % 3]);
        put_char(t, ' ');
        put_word(t, m);
    }
    if (m < end) {
        put(t, ", and ");
        put_counted(t, (uint16_t)(end - m), "word", "words");
        put(t, " more");
    }
}

bool line_spoken_for(uint16_t line)
{
    for (uint8_t n = 0; n < spoken_line_count; ++n)
        if (spoken_lines[n] == line)
            return true;
    return false;
}

void speak_for_line(const line_info &l)
{
    if (spoken_line_count < keyword_capacity)
        spoken_lines[spoken_line_count++] = l.line;
    for (uint8_t i = 0; i < keyword_count; ++i)
        for (uint16_t k = (uint16_t)(3u * i); k < 3u * i + 3u; ++k)
            if (k >= l.first && k < l.first + l.count)
                group_spoken_for[i] = true;
}

// A line that opens as comments do elsewhere; its words still count.
bool check_comment_line(const line_info &l, bool layout, bool last)
{
    const uint16_t k = l.first;
    if (k >= 3u * keyword_count || !looks_like_comment(k))
        return false;   // past the table or dropped: said elsewhere
    // A group of its own with colour names is a keyword that begins so.
    if (l.count == 3 && k % 3 == 0 && is_color_name((uint16_t)(k + 1)) && is_color_name((uint16_t)(k + 2)))
        return false;
    text_builder t = new_text();
    put(t, "line ");
    put_number(t, l.line);
    put(t, " begins like a comment, but a keyword file has no comments: its words are read as ");
    put_roles(t, k, (uint16_t)(k + l.count), keyword_count);
    if (layout && !last && k % 3 == 0 && l.count % 3 != 0) {
        put(t, "; ");
        put_shift(t, l, keyword_count);
    }
    add_finding(l.line, text_buffer);
    speak_for_line(l);
    return true;
}

// "Disk full +red black": a keyword with a blank in it, quoted or not.
bool check_blank_in_keyword(const line_info &l, bool layout, bool last)
{
    const uint16_t k = l.first, end = (uint16_t)(l.first + l.count);
    if (l.count < 4 || l.count % 3 == 0 || k % 3 != 0 || k >= 3u * keyword_count ||
        end > checker_kept_words || is_color_name((uint16_t)(k + 1)) || !is_color_name((uint16_t)(end - 2)) ||
        !is_color_name((uint16_t)(end - 1)))
        return false;
    uint8_t phrase[checker_text_size / 2];
    uint16_t n = 0;
    for (uint16_t m = k; m < end - 2; ++m) {
        const checker_word &w = word(m);
        for (uint16_t b = 0; b < w.length && b < checker_word_bytes && n + 1u < sizeof phrase; ++b)
            phrase[n++] = w.bytes[b];
        if (m + 1 < end - 2 && n + 1u < sizeof phrase)
            phrase[n++] = ' ';
    }
    const checker_word &last_part = word((uint16_t)(end - 3));
    const bool quoted = word(k).bytes[0] == '"' && last_part.length <= checker_word_bytes &&
                        last_part.bytes[last_part.length - 1] == '"';
    text_builder t = new_text();
    put(t, "a keyword cannot contain a blank");
    if (quoted)
        put(t, ", and quotes do not make it one word");
    put(t, ": ");
    put_shown(t, phrase, n);
    put(t, " is read as ");
    put_roles(t, k, end, keyword_count);
    if (layout && !last) {
        put(t, "; ");
        put_shift(t, l, keyword_count);
    }
    add_finding(l.line, text_buffer);
    speak_for_line(l);
    return true;
}

// A line of two or four words is the cause of every odd group after it.
void check_lines()
{
    collect_lines();
    out_of_step = false;
    spoken_line_count = 0;
    const bool layout = one_group_a_line();
    // Out of step, a group is what the shift made of it.
    for (uint8_t i = 0; i < keyword_count; ++i) {
        const uint16_t k = (uint16_t)(3u * i);
        bool in_step = line_of(k) == line_of((uint16_t)(k + 2));
        for (uint16_t n = 0; n < line_count; ++n)
            if (lines[n].first <= k && k < lines[n].first + lines[n].count)
                in_step = in_step && lines[n].first % 3 == 0;
        group_spoken_for[i] = layout && !in_step;
    }
    for (uint16_t n = 0; n < line_count; ++n) {
        const line_info &l = lines[n];
        const bool last = n + 1 == line_count;
        if (check_comment_line(l, layout, last) || check_blank_in_keyword(l, layout, last))
            continue;
        // The last line is left to the finding about a short last group.
        if (!layout || last || l.count % 3 == 0)
            continue;
        const bool shifted_before = l.first % 3 != 0, shifted_after = (l.first + l.count) % 3 != 0;
        if (shifted_before && shifted_after)
            continue;   // the line before said it
        text_builder t = new_text();
        put(t, "line ");
        put_number(t, l.line);
        put(t, " has ");
        put_counted(t, l.count, "word", "words");
        put(t, ", not 3: ");
        if (!shifted_before) {
            put_shift(t, l, keyword_count);
        } else {
            put(t, "the groups after it are in step again");
            out_of_step = false;
        }
        add_finding(l.line, text_buffer);
    }
}

// ------------------------------------------------------------ each group

void check_keyword_bytes(uint8_t i)
{
    const uint16_t k = (uint16_t)(3u * i);
    const checker_word &w = word(k);
    const char *keyword = keyword_table[i].keyword_text;
    const uint16_t line = line_of(k);
    const char *text = keyword;
    if (i == 0 && has_utf8_mark()) {
        text_builder t = new_text();
        put(t, "the file begins with a UTF-8 byte-order mark: it stays in front of the first keyword, ");
        put_shown(t, keyword);
        put(t, ", which can never match; ");
        checker_advice(conversion::without_mark, text_buffer, sizeof text_buffer);
        add_finding(line, text_buffer);
        for (uint8_t n = 0; n < 3 && *text != '\0'; ++n)
            ++text;
    }

    uint16_t nul = 0;
    while (nul < w.length && nul < checker_word_bytes && w.bytes[nul] != '\0')
        ++nul;
    text_builder t = new_text();
    if (nul < w.length && nul < keyword_text_size - 1u) {
        if (keyword[0] == '\0') {
            put(t, "the keyword begins with a NUL byte: it is stored empty and paints nothing");
        } else {
            put(t, "keyword ");
            put_shown(t, keyword);
            put(t, " is followed by a NUL byte in the file: only the part before it is stored and looked for");
        }
        add_finding(line, text_buffer);
    } else if (w.length > keyword_text_size - 1u) {
        put(t, "keyword ");
        put_word(t, k);
        put(t, " is longer than 21 characters: it is cut to ");
        put_shown(t, keyword);
        add_finding(line, text_buffer);
    }

    // The keyword read as UTF-8, and what code page 437 has of it.
    uint8_t cp437_text[keyword_text_size];
    uint8_t cp437_length = 0, control_count = 0;
    uint8_t controls[keyword_text_size];
    bool any_utf8 = false, all_in_cp437 = true;
    const uint16_t length = string_length(text);
    for (uint16_t at = 0; at < length;) {
        uint32_t c;
        uint8_t n = utf8_sequence((const uint8_t *)text, length, at, &c);
        if (n == 0) {
            uint8_t b = (uint8_t)text[at];
            bool seen = false;
            for (uint8_t m = 0; m < control_count; ++m)
                seen |= controls[m] == b;
            if ((b < 0x20 || b == 0x7F) && !seen)
                controls[control_count++] = b;
            cp437_text[cp437_length++] = b;
            ++at;
            continue;
        }
        any_utf8 = true;
        uint8_t b;
        if (cp437_from_unicode(c, &b))
            cp437_text[cp437_length++] = b;
        else
            all_in_cp437 = false;
        at = (uint16_t)(at + n);
    }
    if (any_utf8) {
        t = new_text();
        put(t, "keyword ");
        put_shown(t, keyword);
        put(t, " is UTF-8 text (");
        put_shown(t, cp437_text, cp437_length);
        put(t, "): DOS takes its bytes as code page 437 and finds only ");
        put_shown(t, text);
        if (all_in_cp437) {
            put(t, "; saved in code page 437 it would match ");
            put_shown(t, cp437_text, cp437_length);
            put(t, ": ");
            checker_advice(conversion::from_utf8, text_buffer, sizeof text_buffer);
        } else {
            put(t, "; code page 437 cannot show all of it");
        }
        add_finding(line, text_buffer);
    }
    for (uint8_t m = 0; m < control_count; ++m) {
        t = new_text();
        put(t, "keyword ");
        put_shown(t, keyword);
        put(t, " holds the control byte ");
        put_hex(t, controls[m]);
        put(t, ", which the screen shows as ");
        put_shown(t, &controls[m], 1);
        put(t, ": few programs put it on the screen");
        add_finding(line, text_buffer);
    }
}

// Quotes are bytes like any other.
void check_quotes(uint8_t i)
{
    const char *keyword = keyword_table[i].keyword_text;
    const uint16_t length = string_length(keyword);
    const bool opens = length != 0 && keyword[0] == '"';
    const bool closes = length > (opens ? 1u : 0u) && keyword[length - 1] == '"';
    if (!opens && !closes)
        return;
    text_builder t = new_text();
    put(t, "keyword ");
    put_shown(t, keyword);
    if (opens && closes)
        put(t, " is in double quotes, but a keyword file has no quotes: they are part of the keyword, "
               "which matches only where the screen shows them too");
    else if (opens)
        put(t, " begins with a double quote, but a keyword file has no quotes: the quote is part of "
               "the keyword, which matches only where the screen shows it too");
    else
        put(t, " ends with a double quote, but a keyword file has no quotes: the quote is part of "
               "the keyword, which matches only where the screen shows it too");
    add_finding(line_of((uint16_t)(3u * i)), text_buffer);
}

void check_color_name(uint16_t k, const char *stored, bool background)
{
    const checker_word &w = word(k);
    const char *which = background ? "background" : "foreground";
    text_builder t = new_text();
    if (w.length > color_name_size - 1u) {
        put(t, which);
        put(t, " name ");
        put_word(t, k);
        put(t, " is longer than 11 characters: it is cut to ");
        put_shown(t, stored);
        add_finding(line_of(k), text_buffer);
    }
    uint8_t value;
    if (lookup_color(stored, &value))
        return;
    t = new_text();
    put(t, which);
    put_char(t, ' ');
    put_shown(t, stored);
    put(t, " is no colour name: it counts as black");
    uint8_t meant[3];
    const uint8_t n = likely_colors(w.bytes, w.length < checker_word_bytes ? w.length : (uint16_t)checker_word_bytes, meant);
    bool any = false;
    for (uint8_t m = 0; m < n; ++m) {
        char name[color_name_size];
        color_name_of(meant[m], name);
        uint8_t check;
        if (!lookup_color(name, &check) || check != meant[m])
            continue;   // only names the program takes
        put(t, any ? " or \"" : "; did you mean \"");
        put(t, name);
        put(t, "\" (");
        put_color_looks(t, meant[m], background);
        put_char(t, ')');
        any = true;
    }
    if (any)
        put_char(t, '?');
    add_finding(line_of(k), text_buffer);
}

// Bit 3 of a background value lands in the attribute's bit 7.
void check_blinking_background(uint8_t i)
{
    uint8_t value;
    if (!lookup_color(keyword_names.back_name[i], &value) || !(value & 0x08u))
        return;
    char plain[color_name_size];
    color_name_of(value & 0x07u, plain);
    text_builder t = new_text();
    put(t, "background ");
    put_shown(t, keyword_names.back_name[i]);
    put(t, " makes the text blink (attribute ");
    put_hex(t, attribute_of(i));
    put(t, ") or, on an adapter set to 16 background colours, gives it a bright background; "
           "the plain form is \"");
    put(t, plain);
    put_char(t, '"');
    add_finding(line_of((uint16_t)(3u * i + 2)), text_buffer);
}

void check_visibility(uint8_t i)
{
    const uint8_t attr = attribute_of(i);
    text_builder t = new_text();
    put(t, "keyword ");
    put_shown(t, keyword_table[i].keyword_text);
    if ((attr & 0x0F) == ((attr >> 4) & 0x07)) {
        put(t, " is invisible: ");
        put_colors_in_words(t, attr);
    } else if ((attr & 0x0F) == attr >> 4) {
        put(t, " is invisible on an adapter set to 16 background colours");
    } else {
        return;
    }
    put(t, " (attribute ");
    put_hex(t, attr);
    put_char(t, ')');
    add_finding(line_of((uint16_t)(3u * i)), text_buffer);
}

void check_stored_twice(uint8_t i)
{
    const char *keyword = keyword_table[i].keyword_text;
    for (uint8_t j = 0; j < i && keyword[0] != '\0'; ++j) {
        if (group_spoken_for[j] || !same_text(keyword, keyword_table[j].keyword_text))
            continue;
        text_builder t = new_text();
        put(t, "keyword ");
        put_shown(t, keyword);
        put(t, " is stored twice (first on line ");
        put_number(t, line_of((uint16_t)(3u * j)));
        put_char(t, ')');
        if (attribute_of(j) != attribute_of(i))
            put(t, ": its cells change colour with every round");
        add_finding(line_of((uint16_t)(3u * i)), text_buffer);
        return;
    }
}

// ------------------------------------------------------------ overlaps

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

// ------------------------------------------------------------ the rest

void check_group_count()
{
    const checker_state &c = checker;
    const uint16_t stored_words = (uint16_t)(3u * keyword_count);
    uint16_t rest = (uint16_t)(c.word_count - stored_words);
    const bool lone_mark = c.last_length == 1 && c.last_first == 0x1A;
    if (rest == 0 || (rest == 1 && lone_mark))
        return;
    const uint16_t first_line = line_of(stored_words);
    text_builder t = new_text();
    if (keyword_count < keyword_capacity) {
        if (out_of_step || line_spoken_for(first_line))
            return;   // what made the groups go wrong was the finding
        put(t, "the last group has only ");
        put_counted(t, rest, "word", "words");
        put(t, " and is dropped");
        add_finding(first_line, text_buffer);
        return;
    }
    if (lone_mark)
        --rest;
    const uint16_t last_line = c.last_line;
    if (rest % 3 == 0) {
        put_counted(t, rest / 3u, "group", "groups");
        put(t, rest == 3 ? " past the 32nd is ignored (" : " past the 32nd are ignored (");
    } else {
        put_counted(t, rest, "word", "words");
        put(t, rest == 1 ? " past the 32nd group is ignored (" : " past the 32nd group are ignored (");
    }
    if (last_line == first_line) {
        put(t, "line ");
        put_number(t, first_line);
    } else {
        put(t, "lines ");
        put_number(t, first_line);
        put_char(t, range_dash);
        put_number(t, last_line);
    }
    put_char(t, ')');
    add_finding(first_line, text_buffer);
}

} // namespace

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
    c.findings_dropped = 0;
}

void checker_take(uint8_t b)
{
    checker_state &c = checker;
    const uint32_t at = c.byte_count++;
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
    if (c.byte_count < 3)
        for (uint32_t n = 0; n < c.byte_count; ++n)
            utf8_take(c.first_bytes[n]);
    if (c.utf8_have != 0)
        c.utf8_valid = false;
}

bool checker_agrees_with_table()
{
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

void checker_run(bool all)
{
    checker.finding_count = 0;
    checker.findings_dropped = 0;
    if (!check_utf16()) {
        check_lines();
        for (uint8_t i = 0; i < keyword_count; ++i) {
            if (group_spoken_for[i])
                continue;
            const uint16_t k = (uint16_t)(3u * i);
            check_keyword_bytes(i);
            check_quotes(i);
            check_color_name((uint16_t)(k + 1), keyword_names.fore_name[i], false);
            check_color_name((uint16_t)(k + 2), keyword_names.back_name[i], true);
            check_blinking_background(i);
            check_visibility(i);
            check_stored_twice(i);
        }
        check_overlaps(all);
        check_group_count();
    }
    if (keyword_count == 0 && checker_warning_count() == 0)
        add_finding(1, "no keyword in the file: KROMALT would stay resident and highlight nothing");
}

uint16_t checker_warning_count()
{
    return (uint16_t)(checker.finding_count + checker.findings_dropped);
}

void checker_summary(char *text, uint16_t size)
{
    text_builder t = start_text(text, size);
    put_counted(t, keyword_count, "keyword", "keywords");
    put(t, " stored, ");
    if (checker_warning_count() == 0)
        put(t, "no warnings");
    else
        put_counted(t, checker_warning_count(), "warning", "warnings");
}
