// kromalt-check: a keyword file tried on the host before it goes to a DOS
// machine. The program's own loader, colour names and tick pass run on the
// test bed, so the echo, the table and the painted screen are what DOS
// gets; the file's words are read a second time here only to see what the
// loader passes over in silence (cut words, the rest past the table).
//
// Exit status: 0 clean, 1 warnings, 2 a file that cannot be read.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "checker_input.h"
#include "cp437.h"
#include "text_screen.h"

#include "keywords/keyword_table.h"
#include "platform/sim/sim.h"
#include "platform/sim/text_page.h"
#include "resident/resident.h"

namespace {

const char usage[] = "usage: kromalt-check KEYWORDS.TXT [--screen SCREEN.TXT [--png OUT.png]]\n";

// The name the test bed serves the file under; it never reaches the output.
const char served_name[] = "KEYWORDS.TXT";
const char end_of_file_mark[] = "\x1A";
const char byte_order_mark[] = "\xEF\xBB\xBF";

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

// A word as the DOS screen shows its bytes, in quotes.
std::string shown(const std::string &bytes)
{
    return "\"" + cp437_to_utf8(bytes) + "\"";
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

// The text the loader keeps of a word: cut to the field, ended by a NUL.
std::string stored_form(const std::string &word, size_t field_size)
{
    std::string kept = word.substr(0, field_size - 1);
    return kept.substr(0, kept.find('\0'));
}

struct checker {
    std::string file;
    std::vector<std::string> warnings;

    void warn(unsigned line, const std::string &text)
    {
        warnings.push_back(file + ":" + std::to_string(line) + ": warning: " + text);
    }

    void check_keyword_bytes(const file_word &word, const std::string &keyword, bool first);
    void check_color_name(const file_word &word, const char *stored, const char *which);
};

void checker::check_keyword_bytes(const file_word &word, const std::string &keyword, bool first)
{
    std::string text = keyword;
    if (first && word.bytes.compare(0, 3, byte_order_mark) == 0) {
        warn(word.line, "the file begins with a UTF-8 byte-order mark: it stays in front of "
                        "the first keyword, " + shown(keyword) + ", which can never match");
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
    for (size_t i = 0; i < text.size();) {
        uint32_t c;
        size_t n = utf8_sequence(text, i, &c);
        if (n == 0) {
            unsigned char b = (unsigned char)text[i];
            if ((b < 0x20 || b == 0x7F) && controls.find((char)b) == std::string::npos)
                controls += (char)b;
            unicode_text += utf8_of(b < 0x80 ? b : cp437_unicode[b]);
            cp437_text += (char)b;
            ++i;
            continue;
        }
        any_utf8 = true;
        unicode_text += text.substr(i, n);
        uint8_t b;
        if (cp437_from_unicode(c, &b))
            cp437_text += (char)b;
        else
            all_in_cp437 = false;
        i += n;
    }
    if (any_utf8) {
        std::string advice = all_in_cp437
            ? "; saved in code page 437 it would match \"" + unicode_text + "\""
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

void checker::check_color_name(const file_word &word, const char *stored, const char *which)
{
    if (word.bytes.size() > color_name_size - 1u)
        warn(word.line, std::string(which) + " name " + shown(word.bytes) +
                        " is longer than 11 characters: it is cut to " + shown(stored));
    uint8_t value;
    if (!lookup_color(stored, &value))
        warn(word.line, std::string(which) + " " + shown(stored) +
                        " is no colour name: it counts as black");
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

    // The program itself, started as "KROMALT KEYWORDS.TXT".
    sim_config config;
    config.command_tail = served_name;
    config.files[served_name].bytes.assign(bytes.begin(), bytes.end());
    sim_result run = sim_run(config);
    size_t banner_end = run.output.find("\r\n");
    std::string dos_text = banner_end == std::string::npos ? "" : run.output.substr(banner_end + 2);
    std::fputs(dos_output_for_terminal(dos_text).c_str(), stdout);

    checker c;
    c.file = path;
    std::vector<file_word> words = split_keyword_file(bytes);
    unsigned count = keyword_count;
    size_t groups = words.size() / 3;
    bool same = run.end == sim_end::kept && count == (groups < keyword_capacity ? groups : (size_t)keyword_capacity);
    for (unsigned i = 0; same && i < count; ++i)
        same = stored_form(words[3 * i].bytes, keyword_text_size) == keyword_table[i].keyword_text;
    if (!same) {
        std::fprintf(stderr, "kromalt-check: internal error: the loader read %s differently\n", path);
        return unreadable;
    }

    if (count != 0) {
        std::printf("\nentry line  %-21s  %-15s  %-15s  attr  shown as\n", "keyword", "foreground",
                    "background");
    }
    for (unsigned i = 0; i < count; ++i) {
        std::string keyword = keyword_table[i].keyword_text;
        const char *fore = keyword_names.fore_name[i];
        const char *back = keyword_names.back_name[i];
        uint8_t fore_attr = keyword_table[i].fore_attr;
        uint8_t back_attr = keyword_table[i].back_attr;
        uint8_t attr = (uint8_t)((back_attr << 4) | fore_attr);   // as the pass composes it

        std::string sample = cp437_to_utf8(keyword);
        if (color)
            sample = ansi_attribute(attr, ansi_colors::palette) + sample + "\x1b[0m";
        sample += std::string(keyword.size() < 21 ? 21 - keyword.size() : 0, ' ');
        std::printf("%5u %4u  %s  %-11s %s  %-11s %s  %s   %s\n", i + 1, words[3 * i].line,
                    sample.c_str(), cp437_to_utf8(fore).c_str(), hex_byte(fore_attr).c_str(),
                    cp437_to_utf8(back).c_str(), hex_byte(back_attr).c_str(),
                    hex_byte(attr).c_str(), colors_in_words(attr).c_str());

        const file_word &keyword_word = words[3 * i];
        c.check_keyword_bytes(keyword_word, keyword, i == 0);
        c.check_color_name(words[3 * i + 1], fore, "foreground");
        c.check_color_name(words[3 * i + 2], back, "background");

        if (shown_foreground(attr) == shown_background(attr))
            c.warn(keyword_word.line, "keyword " + shown(keyword) + " is invisible: " +
                                      colors_in_words(attr) + " (attribute " + hex_byte(attr) + ")");
        else if ((attr & 0x0F) == attr >> 4)
            c.warn(keyword_word.line, "keyword " + shown(keyword) + " is invisible on an adapter "
                                      "set to 16 background colours (attribute " + hex_byte(attr) + ")");

        for (unsigned j = 0; j < i && !keyword.empty(); ++j) {
            if (keyword != keyword_table[j].keyword_text)
                continue;
            uint8_t earlier = (uint8_t)((keyword_table[j].back_attr << 4) | keyword_table[j].fore_attr);
            c.warn(keyword_word.line, "keyword " + shown(keyword) + " is stored twice (first on line " +
                                      std::to_string(words[3 * j].line) + ")" +
                                      (earlier != attr ? ": its cells change colour with every round" : ""));
            break;
        }
    }

    size_t rest = words.size() - 3u * count;
    bool lone_mark = rest == 1 && words.back().bytes == end_of_file_mark;
    if (count == keyword_capacity && rest != 0 && !lone_mark) {
        const file_word &first = words[3u * count];
        c.warn(first.line, "the table holds 32 groups: the rest of the file, from here on, is ignored (" +
                           std::to_string(rest) + (rest == 1 ? " word)" : " words)"));
    } else if (count < keyword_capacity && rest != 0 && !lone_mark) {
        c.warn(words[3u * count].line, "the last group has only " + std::to_string(rest) +
                                       (rest == 1 ? " word" : " words") + " and is dropped");
    }
    if (count == 0 && c.warnings.empty())
        c.warn(1, "no keyword in the file: KROMALT would stay resident and highlight nothing");

    if (!c.warnings.empty())
        std::printf("\n");
    for (const std::string &w : c.warnings)
        std::printf("%s\n", w.c_str());
    std::printf("%s: %u %s stored, ", path, count, count == 1 ? "keyword" : "keywords");
    if (c.warnings.empty())
        std::printf("no warnings\n");
    else
        std::printf("%zu %s\n", c.warnings.size(), c.warnings.size() == 1 ? "warning" : "warnings");

    if (screen_path != nullptr) {
        // One round: every keyword's pass once, in table order, as the
        // resident copy makes them on its first ticks.
        std::memcpy(sim_text_page, screen, sizeof screen);
        sim_ticks(count);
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
