// Lines and words: the loader takes words three at a time whatever the
// lines, so a line of two or four words, a comment or a phrase with blanks
// shifts every group after it; the first line out of step is the finding.
#include "checker/rules.h"
#include "platform/strings.h"

namespace rules {

namespace {

const char *const word_roles[3] = {"keyword", "foreground", "background"};

struct line_info {
    uint16_t line, first, count;
};

// The lines the words with a known line lie on.
line_info lines[checker_lined_words];
uint16_t line_count;
// A finding said the groups are shifted, and none since that they are in
// step again: a short last group is only what follows from it.
bool out_of_step;
// The lines a rule about a whole line has spoken for.
uint16_t spoken_lines[keyword_capacity];
uint8_t spoken_line_count;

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

} // namespace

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

} // namespace rules
