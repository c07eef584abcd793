// Lines and words: the loader takes words three at a time whatever the
// lines, so a line of two or four words, a comment, a phrase with blanks,
// a colour name with a blank in it or words run together with commas
// shifts every group after it. The first line out of step is the finding;
// after it each line is checked as the group written on it.
#include "checker/color_advice.h"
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

// A line of four or five words that ends in two colour names is a group
// written with a blank too many, not words laid out some other way.
bool group_with_a_blank(const line_info &l)
{
    const uint16_t end = (uint16_t)(l.first + l.count);
    return (l.count == 4 || l.count == 5) && is_color_name((uint16_t)(end - 2)) && is_color_name((uint16_t)(end - 1));
}

// One group a line is how most files are written.
bool one_group_a_line()
{
    uint16_t of_three = 0, uneven = 0;
    for (uint16_t n = 0; n < line_count; ++n) {
        const bool group = lines[n].count == 3 || group_with_a_blank(lines[n]);
        of_three += group;
        uneven += lines[n].count % 3 != 0 && !group;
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
        break;
    }
    put(t, "; each later line is checked here as the group written on it");
}

// What a line of a rule's finding does to the groups after it, after
// "; ": shifts them, or, shifted before, puts them in step again.
void put_after(text_builder &t, const line_info &l, bool layout, bool last)
{
    if (!layout || last)
        return;
    const bool before = l.first % 3 != 0, after = (l.first + l.count) % 3 != 0;
    if (!before && after) {
        put(t, "; ");
        put_shift(t, l, keyword_count);
    } else if (before && !after) {
        put(t, "; the groups after it are in step again");
        out_of_step = false;
    }
}

// The line is read as the user wrote it: in step, or once a finding has
// said the groups are shifted.
bool read_as_written(const line_info &l, bool layout)
{
    return l.first % 3 == 0 || (layout && out_of_step);
}

// Out of step, the line's words as the group the user wrote.
bool own_group(const line_info &l, bool layout)
{
    return layout && out_of_step && l.first % 3 != 0;
}

// The roles of a line's words, as the loader reads them; `own`, as the
// loader would read the line as a group of its own.
void put_roles(text_builder &t, uint16_t first, uint16_t end, uint8_t count, bool own = false)
{
    const uint16_t stored_words = own ? (uint16_t)(first + 3) : (uint16_t)(3u * count), listed = own ? 3 : 6;
    uint16_t m = first;
    for (; m < end && m < stored_words && m < first + listed; ++m) {
        if (m != first)
            put(t, ", ");
        put(t, word_roles[(m - (own ? first : 0)) % 3]);
        put_char(t, ' ');
        put_word(t, m);
    }
    // Past what is listed, or, as a group of its own, short of a word.
    const bool more = m < end;
    if (more || (own && m < stored_words)) {
        put(t, more ? ", and " : ", short of ");
        put_counted(t, (uint16_t)(more ? end - m : stored_words - m), "word", "words");
        if (more)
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

// The rules about a whole line (noinline) stay out of check_lines, so
// that their buffers are not on the stack beneath the group rules it
// calls.

// A line that opens as comments do elsewhere; its words still count.
__attribute__((noinline)) bool check_comment_line(const line_info &l, bool layout, bool last)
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
    put(t, " begins like a comment, but a keyword file has no comments: its words ");
    if (own_group(l, layout))
        put(t, "as a group of their own ");
    put(t, "are read as ");
    put_roles(t, k, (uint16_t)(k + l.count), keyword_count, own_group(l, layout));
    put_after(t, l, layout, last);
    add_finding(l.line, text_buffer);
    speak_for_line(l);
    return true;
}

// Whether the line's words are all kept whole enough to judge.
bool words_kept(const line_info &l)
{
    for (uint16_t k = l.first; k < l.first + l.count; ++k)
        if (k >= checker_kept_words || word(k).length > checker_word_bytes)
            return false;
    return true;
}

// What KROMALT does with a line a rule speaks for, after ": ".
void put_reading(text_builder &t, const line_info &l, bool layout, bool last)
{
    const uint16_t end = (uint16_t)(l.first + l.count);
    if (l.first < 3u * keyword_count && own_group(l, layout)) {
        put(t, "the line's own group is read as ");
        put_roles(t, l.first, end, keyword_count, true);
    } else if (l.first < 3u * keyword_count) {
        put(t, "the line is read as ");
        put_roles(t, l.first, end, keyword_count);
    } else if (keyword_count < keyword_capacity) {
        put(t, "KROMALT drops the line, a last group short of a word");
    } else {
        put(t, "the line is past the 32nd group, and ignored");
    }
    put_after(t, l, layout, last);
}

// Words `from` to `to` (not included) of the file, one blank apart, into
// `text`: their length, at most `size`.
uint8_t join_words(uint8_t *text, uint8_t size, uint16_t from, uint16_t to)
{
    uint8_t n = 0;
    for (uint16_t k = from; k < to; ++k) {
        if (k != from && n < size)
            text[n++] = ' ';
        const checker_word &w = word(k);
        for (uint16_t b = 0; b < w.length && b < checker_word_bytes && n < size; ++b)
            text[n++] = w.bytes[b];
    }
    return n;
}

// "WARNING light red black", "A + red black": a blank inside a colour
// name, which KROMALT reads as two words. Where the words after the
// keyword make the two colours once one or two pairs of them are joined
// (a pair named in other words, a single word a name KROMALT takes), that
// is the likelier reading.
__attribute__((noinline)) bool check_blank_in_color(const line_info &l, bool layout, bool last)
{
    const uint16_t k = l.first, end = (uint16_t)(l.first + l.count);
    if (!read_as_written(l, layout) || (l.count != 4 && l.count != 5) || !words_kept(l))
        return false;
    // The foreground's words: the rest are the background's.
    for (uint16_t split = (uint16_t)(k + 2); split <= k + 3 && split < end; ++split) {
        const uint16_t piece_first[2] = {(uint16_t)(k + 1), split}, piece_end[2] = {split, end};
        uint8_t value[2];
        bool joined[2], fits = true;
        for (uint8_t p = 0; p < 2 && fits; ++p) {
            const uint16_t words = (uint16_t)(piece_end[p] - piece_first[p]);
            joined[p] = words == 2;
            if (words == 1) {
                char name[color_name_size];
                stored_form(piece_first[p], name, color_name_size);
                fits = word(piece_first[p]).length < color_name_size && lookup_color(name, &value[p]);
            } else if (words == 2) {
                uint8_t text[2 * checker_word_bytes + 1];
                const uint8_t n = join_words(text, sizeof text, piece_first[p], piece_end[p]);
                fits = color_in_other_words(text, n, &value[p]);
            } else {
                fits = false;
            }
        }
        if (!fits)
            continue;
        text_builder t = new_text();
        put(t, joined[0] && joined[1] ? "blanks split the colour names " : "a blank splits the colour name ");
        bool named = false;
        for (uint8_t p = 0; p < 2; ++p) {
            if (!joined[p])
                continue;
            put_list_item(t, named);
            uint8_t text[2 * checker_word_bytes + 1];
            put_shown(t, text, join_words(text, sizeof text, piece_first[p], piece_end[p]));
        }
        put(t, ", which KROMALT reads as separate words: written ");
        named = false;
        for (uint8_t p = 0; p < 2; ++p) {
            if (!joined[p])
                continue;
            put_list_item(t, named);
            char name[color_name_size];
            color_name_of(value[p], name);
            put_char(t, '"');
            put(t, name);
            put(t, "\" (");
            put_color_looks(t, value[p], p == 1);
            put_char(t, ')');
        }
        put(t, ", the line is one group, ");
        uint8_t group[keyword_text_size + 2 * color_name_size + 2];
        uint8_t n = 0;
        for (uint16_t b = 0; b < word(k).length && n < keyword_text_size - 1u; ++b)
            group[n++] = word(k).bytes[b];
        for (uint8_t p = 0; p < 2; ++p) {
            char name[color_name_size];
            color_name_of(value[p], name);
            group[n++] = ' ';
            for (const char *c = name; *c != '\0'; ++c)
                group[n++] = (uint8_t)*c;
        }
        put_shown(t, group, n);
        // The other reading, a keyword of two words: "Low light red black".
        if (word((uint16_t)(k + 1)).length > 1 && !is_color_name((uint16_t)(k + 1)) &&
            is_color_name((uint16_t)(end - 2)) && is_color_name((uint16_t)(end - 1))) {
            put(t, " (if ");
            uint8_t phrase[3 * checker_word_bytes + 2];
            put_shown(t, phrase, join_words(phrase, sizeof phrase, k, (uint16_t)(end - 2)));
            put(t, " is meant as the keyword: a keyword cannot contain a blank)");
        }
        put(t, "; as it stands, ");
        put_reading(t, l, layout, last);
        add_finding(l.line, text_buffer);
        speak_for_line(l);
        return true;
    }
    return false;
}

// "ERROR,+red,black", "ERROR = +red black": commas, semicolons, "=" and
// ":" are word characters. Where the line makes one group once they are
// taken for blanks, and does not as it stands, that is the finding.
__attribute__((noinline)) bool check_separators(const line_info &l, bool layout, bool last)
{
    if (!words_kept(l))
        return false;
    const char separators[] = ",;=:";
    const char *const kinds[] = {"commas", "semicolons", "equals signs", "colons"};
    if (l.count == 3 && read_as_written(l, layout) && is_color_name((uint16_t)(l.first + 1)) &&
        is_color_name((uint16_t)(l.first + 2)))
        return false;   // a group as it stands: a keyword may hold them
    // The words the line holds with the separators taken for blanks.
    uint8_t pieces[3][checker_word_bytes + 1];
    uint8_t lengths[3] = {0, 0, 0}, count = 0;
    bool in_piece = false, used[4] = {false, false, false, false};
    for (uint16_t k = l.first; k < l.first + l.count; ++k) {
        const checker_word &w = word(k);
        in_piece = false;
        for (uint16_t b = 0; b < w.length; ++b) {
            uint8_t kind = 0;
            while (kind < 4 && separators[kind] != (char)w.bytes[b])
                ++kind;
            if (kind < 4) {
                used[kind] = true;
                in_piece = false;
                continue;
            }
            if (!in_piece) {
                if (count == 3)
                    return false;
                ++count;
                in_piece = true;
            }
            if (lengths[count - 1] < checker_word_bytes)
                pieces[count - 1][lengths[count - 1]++] = w.bytes[b];
        }
    }
    if (count != 3 || !(used[0] || used[1] || used[2] || used[3]))
        return false;
    for (uint8_t p = 1; p < 3; ++p) {
        char name[color_name_size];
        if (lengths[p] >= color_name_size)
            return false;
        for (uint8_t b = 0; b < lengths[p]; ++b)
            name[b] = (char)pieces[p][b];
        name[lengths[p]] = '\0';
        uint8_t value;
        if (!lookup_color(name, &value))
            return false;
    }
    text_builder t = new_text();
    bool named = false;
    for (uint8_t kind = 0; kind < 4; ++kind) {
        if (!used[kind])
            continue;
        put_list_item(t, named);
        put(t, kinds[kind]);
    }
    put(t, " do not separate words here; blanks and tabs do: written ");
    uint8_t group[3 * (checker_word_bytes + 1)];
    uint8_t n = 0;
    for (uint8_t p = 0; p < 3; ++p) {
        if (p != 0)
            group[n++] = ' ';
        for (uint8_t b = 0; b < lengths[p]; ++b)
            group[n++] = pieces[p][b];
    }
    put_shown(t, group, n);
    put(t, ", the line is one group; as it stands, ");
    put_reading(t, l, layout, last);
    add_finding(l.line, text_buffer);
    speak_for_line(l);
    return true;
}

// "Disk full +red black": a keyword with a blank in it, quoted or not.
__attribute__((noinline)) bool check_blank_in_keyword(const line_info &l, bool layout, bool last)
{
    const uint16_t k = l.first, end = (uint16_t)(l.first + l.count);
    if (l.count < 4 || l.count % 3 == 0 || !read_as_written(l, layout) || k >= 3u * keyword_count ||
        end > checker_kept_words || is_color_name((uint16_t)(k + 1)) || !is_color_name((uint16_t)(end - 2)) ||
        !is_color_name((uint16_t)(end - 1)))
        return false;
    uint8_t phrase[checker_phrase_size];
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
    put(t, own_group(l, layout) ? " is read in the line's own group as " : " is read as ");
    put_roles(t, k, end, keyword_count, own_group(l, layout));
    // The fix: each word a keyword of its own, in the line's colours.
    const uint16_t words = (uint16_t)(end - 2 - k);
    if (words <= 4) {
        put(t, "; for the phrase, give each word a line of its own: ");
        for (uint16_t m = k; m < end - 2; ++m) {
            const checker_word &w = word(m);
            uint16_t from = 0, to = w.length < checker_word_bytes ? w.length : (uint16_t)checker_word_bytes;
            if (quoted && m == k)
                ++from;
            if (quoted && m + 1 == end - 2 && to > from)
                --to;
            uint8_t line[checker_word_bytes + 2 * color_name_size + 2];
            uint8_t n = 0;
            for (uint16_t b = from; b < to; ++b)
                line[n++] = w.bytes[b];
            for (uint16_t c = (uint16_t)(end - 2); c < end; ++c) {
                line[n++] = ' ';
                char name[color_name_size];
                stored_form(c, name, color_name_size);
                for (const char *p = name; *p != '\0'; ++p)
                    line[n++] = (uint8_t)*p;
            }
            if (m != k)
                put(t, ", ");
            put_shown(t, line, n);
        }
    }
    put_after(t, l, layout, last);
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
        if (check_comment_line(l, layout, last) || check_separators(l, layout, last) ||
            check_blank_in_color(l, layout, last) || check_blank_in_keyword(l, layout, last))
            continue;
        // Out of step, a line of three words is the group the user meant.
        if (layout && out_of_step && l.count == 3 && l.first % 3 != 0 && l.first < 3u * keyword_count &&
            words_kept(l))
            check_group(written_group(l.first));
        // The last line is left to the finding about a short last group.
        if (!layout || last || l.count % 3 == 0)
            continue;
        const bool shifted_before = l.first % 3 != 0, shifted_after = (l.first + l.count) % 3 != 0;
        text_builder t = new_text();
        put(t, "line ");
        put_number(t, l.line);
        put(t, " has ");
        put_counted(t, l.count, "word", "words");
        put(t, ", not 3: ");
        if (shifted_before && shifted_after) {
            put(t, "the groups after it stay shifted");
        } else if (!shifted_before) {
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
