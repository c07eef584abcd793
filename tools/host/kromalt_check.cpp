// kromalt-check: a keyword file tried on the host before it goes to a DOS
// machine. The program's own loader, colour names and tick pass run on the
// test bed, so the echo, the table and the painted screen are what DOS
// gets; the file's words are read a second time here only to see what the
// loader passes over in silence (cut words, the rest past the table, the
// mistakes people make in such files) and what was probably meant.
//
// Exit status: 0 clean, 1 warnings, 2 a file that cannot be read.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "checker_input.h"
#include "color_advice.h"
#include "cp437.h"
#include "text_screen.h"

#include "keywords/kept_names.h"
#include "platform/sim/sim.h"
#include "platform/sim/text_page.h"
#include "platform/strings.h"
#include "resident/resident.h"
#include "resident/scan.h"

namespace {

const char usage[] = "usage: kromalt-check KEYWORDS.TXT [--screen SCREEN.TXT [--png OUT.png]]\n";

const char help[] =
    "\n"
    "Shows what KROMALT prints for the keyword file and the table it keeps,\n"
    "and warns of what DOS takes in silence, with what was probably meant.\n"
    "\n"
    "  --screen SCREEN.TXT  the screen (up to 25 lines of 80 columns) as\n"
    "                       KROMALT paints it after one round\n"
    "  --png OUT.png        that screen as a picture instead\n"
    "  --help               this text\n"
    "\n"
    "Exit status: 0 no warnings, 1 warnings, 2 a file that cannot be read.\n";

// The name the test bed serves the file under; it never reaches the output.
const char served_name[] = "KEYWORDS.TXT";
const char end_of_file_mark[] = "\x1A";
const char byte_order_mark[] = "\xEF\xBB\xBF";
// Where the conversion commands put the converted file.
const char converted_name[] = "NEW.TXT";

const char *const word_roles[3] = {"keyword", "foreground", "background"};

enum exit_status { clean = 0, warnings_found = 1, unreadable = 2 };

bool read_file(const char *path, std::string *bytes, std::string *error)
{
    std::FILE *f = std::fopen(path, "rb");
    if (f == nullptr) {
        *error = std::strerror(errno);
        return false;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes->append(buffer, n);
    bool failed = std::ferror(f);
    int read_errno = errno;
    std::fclose(f);
    if (failed) {
        *error = std::strerror(read_errno);
        return false;
    }
    return true;
}

std::string hex_byte(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", value & 0xFFu);
    return text;
}

// A word as the DOS screen shows its bytes, in quotes; in single quotes
// when it holds a double one.
std::string shown(const std::string &bytes)
{
    const char *quote = bytes.find('"') == std::string::npos ? "\"" : "'";
    return quote + cp437_to_utf8(bytes) + quote;
}

std::string counted(size_t n, const char *one, const char *many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A path as a shell command takes it.
std::string shell_word(const std::string &path)
{
    bool plain = !path.empty() && path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                         "abcdefghijklmnopqrstuvwxyz"
                                                         "0123456789_./+-:") == std::string::npos;
    if (plain)
        return path;
    std::string quoted = "'";
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// What DOS wrote, for this terminal: CR LF as LF, each byte as it looks.
std::string dos_output_for_terminal(const std::string &out)
{
    std::string text;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n')
            continue;
        text += out[i] == '\n' ? std::string("\n") : cp437_to_utf8(out.substr(i, 1));
    }
    return text;
}

std::string colors_in_words(uint8_t attr)
{
    std::string text = std::string(text_palette_names[shown_foreground(attr)]) + " on " +
                       text_palette_names[shown_background(attr)];
    return blinks(attr) ? text + ", blinking" : text;
}

// How a colour value looks in its place, for a suggestion.
std::string color_looks(uint8_t value, bool background)
{
    if (background)
        return std::string(text_palette_names[value & 0x07u]) + (value & 0x08u ? ", the text blinking" : "");
    return std::string(text_palette_names[value & 0x0Fu]) + (value & 0x80u ? ", blinking" : "");
}

// The text the loader keeps of a word: cut to the field, ended by a NUL.
std::string stored_form(const std::string &word, size_t field_size)
{
    std::string kept = word.substr(0, field_size - 1);
    return kept.substr(0, kept.find('\0'));
}

bool is_color_name(const std::string &word)
{
    uint8_t value;
    return lookup_color(stored_form(word, color_name_size).c_str(), &value);
}

// The attribute entry i paints, as the pass composes it.
uint8_t attribute_of(unsigned i)
{
    return (uint8_t)((keyword_table[i].back_attr << 4) | keyword_table[i].fore_attr);
}

// Text saved as UTF-16 is known by its byte-order mark, or, without one,
// by a NUL beside nearly every other byte; "" for any other file.
const char *utf16_form(const std::string &bytes, bool *marked)
{
    *marked = bytes.size() >= 2 && (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0);
    if (*marked)
        return bytes[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE";
    size_t pairs = bytes.size() / 2, low_first = 0, high_first = 0;
    for (size_t p = 0; p < pairs; ++p) {
        bool nul_first = bytes[2 * p] == '\0', nul_second = bytes[2 * p + 1] == '\0';
        low_first += nul_second && !nul_first;
        high_first += nul_first && !nul_second;
    }
    if (pairs >= 2 && low_first * 4 >= pairs * 3)
        return "UTF-16LE";
    if (pairs >= 2 && high_first * 4 >= pairs * 3)
        return "UTF-16BE";
    return "";
}

struct warning {
    unsigned line;
    std::string text;
};

struct checker {
    std::string file;
    std::vector<file_word> words;
    unsigned count = 0;            // entries stored
    bool utf8_mark = false;        // the file begins with one
    bool utf8_text = false;        // the rest is valid UTF-8 beyond ASCII
    std::vector<warning> warnings;

    void warn(unsigned line, const std::string &text) { warnings.push_back({line, text}); }

    std::string to_code_page_437() const;
    bool check_utf16(const std::string &bytes);
    void check_line_layout();
    void check_comment_lines();
    void check_keyword_bytes(unsigned i);
    void check_quotes(unsigned i);
    void check_color_name(const file_word &word, const char *stored, bool background);
    void check_blinking_background(unsigned i);
    void check_visibility(unsigned i);
    void check_stored_twice(unsigned i);
    bool check_overlaps();
    void check_group_count();
    void print_warnings();
};

// The command that turns the file into code page 437 text.
std::string checker::to_code_page_437() const
{
    if (utf8_mark)
        return "tail -c +4 " + shell_word(file) + (utf8_text ? " | iconv -f UTF-8 -t CP437" : "") + " > " +
               converted_name;
    return "iconv -f UTF-8 -t CP437 " + shell_word(file) + " > " + converted_name;
}

// True when the file is UTF-16: then everything else follows from that,
// and this one warning says it all.
bool checker::check_utf16(const std::string &bytes)
{
    bool marked;
    std::string form = utf16_form(bytes, &marked);
    if (form.empty())
        return false;
    bool little = form == "UTF-16LE";
    warn(1, std::string("the file is UTF-16 (") + (little ? "little" : "big") + "-endian" +
            (marked ? ", with a byte-order mark" : "") + "), as Windows Notepad saves \"Unicode" +
            (little ? "" : " big endian") + "\": DOS takes its bytes as code page 437, and the NUL "
            "beside every character ends the words it stores; convert it to code page 437 with: "
            "iconv -f " + (marked ? "UTF-16" : form) + " -t CP437 " + shell_word(file) + " > " +
            converted_name);
    return true;
}

// One group a line is how most files are written; there, a line of two or
// four words is the cause of every odd group after it.
void checker::check_line_layout()
{
    struct line_words {
        unsigned line;
        size_t first, count;
    };
    std::vector<line_words> lines;
    for (size_t k = 0; k < words.size(); ++k) {
        if (lines.empty() || lines.back().line != words[k].line)
            lines.push_back({words[k].line, k, 0});
        ++lines.back().count;
    }
    size_t of_three = 0, uneven = 0;
    for (const line_words &l : lines) {
        of_three += l.count == 3;
        uneven += l.count % 3 != 0;
    }
    if (of_three == 0 || uneven > of_three)
        return;
    // The last line is left to the warning about a short last group.
    for (size_t n = 0; n + 1 < lines.size(); ++n) {
        const line_words &l = lines[n];
        if (l.count % 3 == 0)
            continue;
        bool shifted_before = l.first % 3 != 0, shifted_after = (l.first + l.count) % 3 != 0;
        warn(l.line, "line " + std::to_string(l.line) + " has " + counted(l.count, "word", "words") +
                     ", not 3: " +
                     (!shifted_before ? "every later group is shifted by one word"
                      : shifted_after ? "the groups after it are still shifted by one word"
                                      : "the groups after it are in step again"));
    }
}

bool looks_like_comment(const std::string &word)
{
    return word[0] == '#' || word[0] == ';' || word.compare(0, 2, "//") == 0 ||
           equal_ignoring_case(word.c_str(), "REM");
}

// A line that opens as comments do elsewhere; its words still count.
void checker::check_comment_lines()
{
    const size_t stored_words = 3u * count, listed = 6;
    for (size_t k = 0; k < words.size(); ++k) {
        if ((k > 0 && words[k - 1].line == words[k].line) || !looks_like_comment(words[k].bytes))
            continue;
        size_t end = k;
        while (end < words.size() && words[end].line == words[k].line)
            ++end;
        // A group of its own with colour names is a keyword that begins so.
        if (end - k == 3 && k % 3 == 0 && is_color_name(words[k + 1].bytes) &&
            is_color_name(words[k + 2].bytes))
            continue;
        if (k >= stored_words)
            continue;   // past the table or dropped: said elsewhere
        std::string roles;
        size_t m = k;
        for (; m < end && m < stored_words && m < k + listed; ++m)
            roles += std::string(m == k ? "" : ", ") + word_roles[m % 3] + " " + shown(words[m].bytes);
        if (m < end)
            roles += ", and " + counted(end - m, "word", "words") + " more";
        warn(words[k].line, "line " + std::to_string(words[k].line) + " begins like a comment, but a "
                            "keyword file has no comments: its words are read as " + roles);
    }
}

void checker::check_keyword_bytes(unsigned i)
{
    const file_word &word = words[3 * i];
    std::string keyword = keyword_table[i].keyword_text;
    std::string text = keyword;
    if (i == 0 && utf8_mark) {
        warn(word.line, "the file begins with a UTF-8 byte-order mark: it stays in front of "
                        "the first keyword, " + shown(keyword) + ", which can never match; "
                        "without it: " + to_code_page_437());
        text = text.substr(text.size() < 3 ? text.size() : 3);
    }

    size_t nul = word.bytes.find('\0');
    if (nul != std::string::npos && nul < keyword_text_size - 1u) {
        if (keyword.empty())
            warn(word.line, "the keyword begins with a NUL byte: it is stored empty and paints nothing");
        else
            warn(word.line, "keyword " + shown(keyword) + " is followed by a NUL byte in the file: "
                            "only the part before it is stored and looked for");
    } else if (word.bytes.size() > keyword_text_size - 1u) {
        warn(word.line, "keyword " + shown(word.bytes) + " is longer than 21 characters: "
                        "it is cut to " + shown(keyword));
    }

    std::string unicode_text, cp437_text;
    bool any_utf8 = false, all_in_cp437 = true;
    std::string controls;
    for (size_t at = 0; at < text.size();) {
        uint32_t c;
        size_t n = utf8_sequence(text, at, &c);
        if (n == 0) {
            unsigned char b = (unsigned char)text[at];
            if ((b < 0x20 || b == 0x7F) && controls.find((char)b) == std::string::npos)
                controls += (char)b;
            unicode_text += utf8_of(b < 0x80 ? b : cp437_unicode[b]);
            cp437_text += (char)b;
            ++at;
            continue;
        }
        any_utf8 = true;
        unicode_text += text.substr(at, n);
        uint8_t b;
        if (cp437_from_unicode(c, &b))
            cp437_text += (char)b;
        else
            all_in_cp437 = false;
        at += n;
    }
    if (any_utf8) {
        std::string advice = all_in_cp437
            ? "; saved in code page 437 it would match \"" + unicode_text + "\": " + to_code_page_437()
            : "; code page 437 cannot show all of it";
        warn(word.line, "keyword " + shown(keyword) + " is UTF-8 text (\"" + unicode_text +
                        "\"): DOS takes its bytes as code page 437 and finds only " + shown(text) +
                        advice);
    }
    for (char c : controls)
        warn(word.line, "keyword " + shown(keyword) + " holds the control byte " +
                        hex_byte((unsigned char)c) + ", which the screen shows as " +
                        shown(std::string(1, c)) + ": few programs put it on the screen");
}

// Quotes are bytes like any other: a quoted phrase is cut at its blanks.
void checker::check_quotes(unsigned i)
{
    std::string keyword = keyword_table[i].keyword_text;
    bool opens = !keyword.empty() && keyword.front() == '"';
    bool closes = keyword.size() > (opens ? 1u : 0u) && keyword.back() == '"';
    if (!opens && !closes)
        return;
    std::string what = "keyword " + shown(keyword) + " ";
    if (opens && closes)
        what += "is in double quotes, but a keyword file has no quotes: they are part of the keyword, "
                "which matches only where the screen shows them too";
    else if (opens)
        what += "begins with a double quote, but a keyword file has no quotes: the quote is part of "
                "the keyword, which ends at the first blank, and " + shown(words[3 * i + 1].bytes) +
                " and " + shown(words[3 * i + 2].bytes) + " are taken as its colours";
    else
        what += "ends with a double quote, but a keyword file has no quotes: the quote is part of "
                "the keyword, which matches only where the screen shows it too";
    warn(words[3 * i].line, what);
}

void checker::check_color_name(const file_word &word, const char *stored, bool background)
{
    const char *which = background ? "background" : "foreground";
    if (word.bytes.size() > color_name_size - 1u)
        warn(word.line, std::string(which) + " name " + shown(word.bytes) +
                        " is longer than 11 characters: it is cut to " + shown(stored));
    uint8_t value;
    if (lookup_color(stored, &value))
        return;
    std::string meant;
    for (uint8_t likely : likely_colors(word.bytes)) {
        std::string name = color_name_of(likely);
        uint8_t check;
        if (!lookup_color(name.c_str(), &check) || check != likely)
            continue;   // only names the program takes
        meant += std::string(meant.empty() ? "; did you mean " : " or ") + "\"" + name + "\" (" +
                 color_looks(likely, background) + ")";
    }
    warn(word.line, std::string(which) + " " + shown(stored) + " is no colour name: it counts as black" +
                    (meant.empty() ? "" : meant + "?"));
}

// Bit 3 of a background value lands in the attribute's bit 7.
void checker::check_blinking_background(unsigned i)
{
    const file_word &word = words[3 * i + 2];
    uint8_t value;
    if (!lookup_color(keyword_names.back_name[i], &value) || !(value & 0x08u))
        return;
    warn(word.line, "background " + shown(keyword_names.back_name[i]) + " makes the text blink (attribute " +
                    hex_byte(attribute_of(i)) + ") or, on an adapter set to 16 background colours, gives "
                    "it a bright background; the plain form is \"" + color_name_of(value & 0x07u) + "\"");
}

void checker::check_visibility(unsigned i)
{
    std::string keyword = keyword_table[i].keyword_text;
    uint8_t attr = attribute_of(i);
    if (shown_foreground(attr) == shown_background(attr))
        warn(words[3 * i].line, "keyword " + shown(keyword) + " is invisible: " + colors_in_words(attr) +
                                " (attribute " + hex_byte(attr) + ")");
    else if ((attr & 0x0F) == attr >> 4)
        warn(words[3 * i].line, "keyword " + shown(keyword) + " is invisible on an adapter "
                                "set to 16 background colours (attribute " + hex_byte(attr) + ")");
}

void checker::check_stored_twice(unsigned i)
{
    std::string keyword = keyword_table[i].keyword_text;
    for (unsigned j = 0; j < i && !keyword.empty(); ++j) {
        if (keyword != keyword_table[j].keyword_text)
            continue;
        warn(words[3 * i].line, "keyword " + shown(keyword) + " is stored twice (first on line " +
                                std::to_string(words[3 * j].line) + ")" +
                                (attribute_of(j) != attribute_of(i) ? ": its cells change colour with every round" : ""));
        return;
    }
}

// The cells of `text`, written on a blank page, that entry i's own pass
// paints.
std::vector<bool> painted_by(unsigned i, const std::string &text)
{
    const uint8_t unpainted = (uint8_t)~attribute_of(i);
    for (unsigned cell = 0; cell < screen_columns * screen_rows; ++cell) {
        sim_text_page[2 * cell] = ' ';
        sim_text_page[2 * cell + 1] = unpainted;
    }
    for (size_t k = 0; k < text.size(); ++k)
        sim_text_page[2 * (k + 1)] = (uint8_t)text[k];
    scan_state.current_keyword = (uint8_t)i;
    sim_ticks(1);
    std::vector<bool> painted(text.size());
    for (size_t k = 0; k < text.size(); ++k)
        painted[k] = sim_text_page[2 * (k + 1) + 1] != unpainted;
    return painted;
}

bool share_a_cell(unsigned i, unsigned j, const std::string &text)
{
    std::vector<bool> a = painted_by(i, text), b = painted_by(j, text);
    for (size_t k = 0; k < text.size(); ++k)
        if (a[k] && b[k])
            return true;
    return false;
}

// Two keywords that can cover the same cells paint them in turn. Whether
// they can is the pass's to say (it never backs up: "ab" is not found in
// "aab"), so each way the two can meet is put on a page and both passes
// are made. With the same attribute nothing changes: no warning.
bool checker::check_overlaps()
{
    for (unsigned j = 1; j < count; ++j) {
        std::string b = keyword_table[j].keyword_text;
        for (unsigned i = 0; i < j && !b.empty(); ++i) {
            std::string a = keyword_table[i].keyword_text;
            if (a.empty() || a == b || attribute_of(i) == attribute_of(j))
                continue;
            std::string here = "keyword " + shown(b) + " (attribute " + hex_byte(attribute_of(j)) + ")";
            std::string there = shown(a) + " (line " + std::to_string(words[3 * i].line) + ", attribute " +
                                hex_byte(attribute_of(i)) + ")";
            std::string meeting;
            if (a.find(b) != std::string::npos && share_a_cell(i, j, a))
                meeting = here + " lies inside " + there;
            else if (b.find(a) != std::string::npos && share_a_cell(i, j, b))
                meeting = here + " holds " + there;
            // The end of one is the start of the other, longest first.
            for (size_t n = std::min(a.size(), b.size()) - 1; meeting.empty() && n > 0; --n) {
                for (const std::string *x : {&a, &b}) {
                    const std::string &y = x == &a ? b : a;
                    std::string joined = *x + y.substr(n);
                    if (meeting.empty() && x->compare(x->size() - n, n, y, 0, n) == 0 &&
                        share_a_cell(i, j, joined))
                        meeting = here + " and " + there + " overlap in " + shown(joined);
                }
            }
            if (!meeting.empty())
                warn(words[3 * j].line, meeting + ": the cells they share change colour from tick to tick");
        }
    }
    scan_state.current_keyword = 0;
    return !sim_page_fault;
}

void checker::check_group_count()
{
    size_t rest = words.size() - 3u * count;
    bool lone_mark = rest == 1 && words.back().bytes == end_of_file_mark;
    if (rest == 0 || lone_mark)
        return;
    const file_word &first = words[3u * count];
    if (count == keyword_capacity)
        warn(first.line, "the table holds 32 groups: the rest of the file, from here on, is ignored (" +
                         counted(rest, "word", "words") + ")");
    else
        warn(first.line, "the last group has only " + counted(rest, "word", "words") + " and is dropped");
}

void checker::print_warnings()
{
    std::stable_sort(warnings.begin(), warnings.end(),
                     [](const warning &a, const warning &b) { return a.line < b.line; });
    if (!warnings.empty())
        std::printf("\n");
    for (const warning &w : warnings)
        std::printf("%s:%u: warning: %s\n", file.c_str(), w.line, w.text.c_str());
    std::printf("%s: %s stored, ", file.c_str(), counted(count, "keyword", "keywords").c_str());
    if (warnings.empty())
        std::printf("no warnings\n");
    else
        std::printf("%s\n", counted(warnings.size(), "warning", "warnings").c_str());
}

void print_table(const std::vector<file_word> &words, bool color)
{
    if (keyword_count != 0) {
        std::printf("\nentry line  %-21s  %-15s  %-15s  attr  shown as\n", "keyword", "foreground",
                    "background");
    }
    for (unsigned i = 0; i < keyword_count; ++i) {
        std::string keyword = keyword_table[i].keyword_text;
        const char *fore = keyword_names.fore_name[i];
        const char *back = keyword_names.back_name[i];
        uint8_t attr = attribute_of(i);

        std::string sample = cp437_to_utf8(keyword);
        if (color)
            sample = ansi_attribute(attr, ansi_colors::palette) + sample + "\x1b[0m";
        sample += std::string(keyword.size() < 21 ? 21 - keyword.size() : 0, ' ');
        std::printf("%5u %4u  %s  %-11s %s  %-11s %s  %s   %s\n", i + 1, words[3 * i].line,
                    sample.c_str(), cp437_to_utf8(fore).c_str(), hex_byte(keyword_table[i].fore_attr).c_str(),
                    cp437_to_utf8(back).c_str(), hex_byte(keyword_table[i].back_attr).c_str(),
                    hex_byte(attr).c_str(), colors_in_words(attr).c_str());
    }
}

int check(const char *path, const char *screen_path, const char *png_path)
{
    std::string bytes, error;
    if (!read_file(path, &bytes, &error)) {
        std::fprintf(stderr, "kromalt-check: cannot read %s: %s\n", path, error.c_str());
        return unreadable;
    }
    uint8_t screen[screen_page_bytes];
    if (screen_path != nullptr) {
        std::string text;
        if (!read_file(screen_path, &text, &error)) {
            std::fprintf(stderr, "kromalt-check: cannot read %s: %s\n", screen_path, error.c_str());
            return unreadable;
        }
        if (!screen_text_to_page(text, screen, &error)) {
            std::fprintf(stderr, "kromalt-check: %s: %s\n", screen_path, error.c_str());
            return unreadable;
        }
    }
    const char *no_color = std::getenv("NO_COLOR");
    bool color = isatty(STDOUT_FILENO) && !(no_color != nullptr && no_color[0] != '\0');

    // The program itself, started as "KROMALT KEYWORDS.TXT": all it
    // prints, its banner first.
    sim_config config;
    config.command_tail = served_name;
    config.files[served_name].bytes.assign(bytes.begin(), bytes.end());
    sim_result run = sim_run(config);
    std::fputs(dos_output_for_terminal(run.output).c_str(), stdout);

    checker c;
    c.file = path;
    c.words = split_keyword_file(bytes);
    c.count = keyword_count;
    c.utf8_mark = bytes.compare(0, 3, byte_order_mark) == 0;
    c.utf8_text = is_utf8_beyond_ascii(c.utf8_mark ? bytes.substr(3) : bytes);
    size_t groups = c.words.size() / 3;
    bool same = run.end == sim_end::kept && c.count == std::min(groups, (size_t)keyword_capacity);
    for (unsigned i = 0; same && i < c.count; ++i)
        same = stored_form(c.words[3 * i].bytes, keyword_text_size) == keyword_table[i].keyword_text;
    if (!same) {
        std::fprintf(stderr, "kromalt-check: internal error: the loader read %s differently\n", path);
        return unreadable;
    }
    print_table(c.words, color);

    if (!c.check_utf16(bytes)) {
        c.check_line_layout();
        c.check_comment_lines();
        for (unsigned i = 0; i < c.count; ++i) {
            c.check_keyword_bytes(i);
            c.check_quotes(i);
            c.check_color_name(c.words[3 * i + 1], keyword_names.fore_name[i], false);
            c.check_color_name(c.words[3 * i + 2], keyword_names.back_name[i], true);
            c.check_blinking_background(i);
            c.check_visibility(i);
            c.check_stored_twice(i);
        }
        if (!c.check_overlaps()) {
            std::fprintf(stderr, "kromalt-check: internal error: the pass left the page\n");
            return unreadable;
        }
        c.check_group_count();
    }
    if (c.count == 0 && c.warnings.empty())
        c.warn(1, "no keyword in the file: KROMALT would stay resident and highlight nothing");
    c.print_warnings();

    if (screen_path != nullptr) {
        // One round: every keyword's pass once, in table order, as the
        // resident copy makes them on its first ticks.
        std::memcpy(sim_text_page, screen, sizeof screen);
        sim_ticks(c.count);
        if (sim_page_fault) {
            std::fprintf(stderr, "kromalt-check: internal error: the pass left the page\n");
            return unreadable;
        }
        if (png_path != nullptr) {
            psf_font font;
            if (!load_screen_font(default_font_path, &font, &error) ||
                !write_png(png_path, draw_text_page(sim_text_page, font), &error)) {
                std::fprintf(stderr, "kromalt-check: %s\n", error.c_str());
                return unreadable;
            }
            std::printf("\n%s as KROMALT paints it after one round: %s\n", screen_path, png_path);
        } else {
            std::printf("\n%s as KROMALT paints it after one round:\n", screen_path);
            std::fputs(text_page_to_ansi(sim_text_page, color ? ansi_colors::palette : ansi_colors::none)
                           .c_str(),
                       stdout);
        }
    }
    return c.warnings.empty() ? clean : warnings_found;
}

} // namespace

int main(int argc, char **argv)
{
    const char *file = nullptr, *screen = nullptr, *png = nullptr;
    bool bad = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage, stdout);
            std::fputs(help, stdout);
            return clean;
        }
    }
    for (int i = 1; i < argc && !bad; ++i) {
        std::string a = argv[i];
        if (a == "--screen" && i + 1 < argc && screen == nullptr)
            screen = argv[++i];
        else if (a == "--png" && i + 1 < argc && png == nullptr)
            png = argv[++i];
        else if (file == nullptr && (a.empty() || a[0] != '-'))
            file = argv[i];
        else
            bad = true;
    }
    if (bad || file == nullptr || (png != nullptr && screen == nullptr)) {
        std::fputs(usage, stderr);
        return unreadable;
    }
    return check(file, screen, png);
}
