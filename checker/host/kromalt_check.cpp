// kromalt-check: a keyword file tried on the host before it goes to a DOS
// machine. The program's own loader and colour names run on the test bed,
// so the echo and the table are what DOS gets; the checker's rules, the
// same that KROMCHK.COM runs on DOS, then say what the loader passes over
// in silence and what was probably meant. The painted screen is the tick
// pass's own, on the test bed.
//
// Exit status: 0 clean, 1 warnings, 2 a file that cannot be read.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cp437.h"
#include "text_screen.h"

#include "checker/checker.h"
#include "checker/host/checker_input.h"
#include "platform/text_out.h"
#include "tests/bed/sim.h"
#include "tests/bed/text_page.h"
#include "resident/resident.h"
#include "resident/scan.h"

namespace {

const char usage[] =
    "usage: kromalt-check [--all] KEYWORDS.TXT [--screen SCREEN.TXT [--png OUT.png]] [--color=WHEN]\n";

const char help[] =
    "\n"
    "Shows what KROMALT prints for the keyword file and the table it keeps,\n"
    "and warns of what DOS takes in silence, with what was probably meant.\n"
    "\n"
    "  --screen SCREEN.TXT  the screen (up to 25 lines of 80 columns) as\n"
    "                       KROMALT paints it after one round\n"
    "  --png OUT.png        that screen as a picture instead\n"
    "  --all                also keywords that meet only where they abut\n"
    "  --color=WHEN         colours in the table and the screen: auto (on a\n"
    "                       terminal, unless NO_COLOR is set), always, never\n"
    "  --help               this text\n"
    "\n"
    "Exit status: 0 no warnings, 1 warnings, 2 a file that cannot be read.\n";

// The name the test bed serves the file under; it never reaches the output.
const char served_name[] = "KEYWORDS.TXT";
// Where the conversion commands put the converted file.
const char converted_name[] = "NEW.TXT";

enum exit_status { clean = 0, warnings_found = 1, unreadable = 2 };

// The file as the user named it, for the conversion commands.
std::string checked_file;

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

// What DOS wrote, for this terminal: CR LF as LF, each byte as it looks,
// a control byte of the file as KROMCHK shows it ("^[" for ESC).
std::string dos_output_for_terminal(const std::string &out)
{
    std::string text;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n')
            continue;
        const char shown = control_shown_as((uint8_t)out[i]);
        if (out[i] == '\n')
            text += '\n';
        else if (shown != '\0')
            text += std::string("^") + shown;
        else
            text += cp437_to_utf8(out.substr(i, 1));
    }
    return text;
}

// A finding's text for this terminal: its bytes as the screen shows
// them, the range dash as one.
std::string finding_for_terminal(const char *text)
{
    std::string out;
    for (; *text != '\0'; ++text)
        out += *text == range_dash ? std::string("\u2013") : cp437_to_utf8(std::string(1, *text));
    return out;
}

std::string colors_in_words(uint8_t attr)
{
    char text[64];
    checker_colors_in_words(attr, text, sizeof text);
    return text;
}

} // namespace

// Here the user converts the file with iconv and tail.
void checker_advice(conversion how, char *text, uint16_t size)
{
    std::string file = shell_word(checked_file), command;
    switch (how) {
    case conversion::from_utf16:
    case conversion::from_utf16le:
    case conversion::from_utf16be:
        command = std::string("convert it to code page 437 with: iconv -f ") +
                  (how == conversion::from_utf16 ? "UTF-16" : how == conversion::from_utf16le ? "UTF-16LE" : "UTF-16BE") +
                  " -t CP437 " + file + " > " + converted_name;
        break;
    case conversion::without_mark:
    case conversion::from_utf8:
        if (checker_file_is_utf8()) {
            command = checker_file_has_utf8_mark()
                ? "tail -c +4 " + file + " | iconv -f UTF-8 -t CP437 > " + converted_name
                : "iconv -f UTF-8 -t CP437 " + file + " > " + converted_name;
        } else {
            command = "tail -c +4 " + file + " > " + converted_name;
        }
        if (how == conversion::without_mark)
            command = "without it: " + command;
        break;
    }
    size_t used = std::strlen(text);
    if (used + 1 < size)
        std::snprintf(text + used, size - used, "%s", command.c_str());
}

namespace {

void print_report(const std::string &file)
{
    std::string line(file.size() + checker_text_size + 64, '\0');
    for (uint8_t n = 0; n < checker_report_lines(); ++n) {
        checker_report_line(n, file.c_str(), &line[0], (uint16_t)line.size());
        // The name as the user gave it; the rest as the screen shows it.
        const size_t name = std::strncmp(line.c_str(), file.c_str(), file.size()) == 0 ? file.size() : 0;
        std::printf("%s%s\n", line.substr(0, name).c_str(), finding_for_terminal(line.c_str() + name).c_str());
    }
}

void print_table(bool color)
{
    if (keyword_count != 0) {
        std::printf("\nentry line  %-21s  %-15s  %-15s  attr  shown as\n", "keyword", "foreground",
                    "background");
    }
    for (unsigned i = 0; i < keyword_count; ++i) {
        std::string keyword = keyword_table[i].keyword_text;
        char fore[color_name_size], back[color_name_size];
        checker_color_name((uint8_t)i, false, fore);
        checker_color_name((uint8_t)i, true, back);
        uint8_t attr = painted_attribute(keyword_table[i].fore_attr, keyword_table[i].back_attr);

        std::string sample = cp437_to_utf8(keyword);
        if (color)
            sample = ansi_attribute(attr, ansi_colors::palette) + sample + "\x1b[0m";
        sample += std::string(keyword.size() < 21 ? 21 - keyword.size() : 0, ' ');
        std::printf("%5u %4u  %s  %-11s %s  %-11s %s  %s   %s\n", i + 1, (unsigned)checker_entry_line((uint8_t)i),
                    sample.c_str(), cp437_to_utf8(fore).c_str(), hex_byte(keyword_table[i].fore_attr).c_str(),
                    cp437_to_utf8(back).c_str(), hex_byte(keyword_table[i].back_attr).c_str(),
                    hex_byte(attr).c_str(), colors_in_words(attr).c_str());
    }
}

enum class when { auto_, always, never };

int check(const char *path, const char *screen_path, const char *png_path, bool all, when color_when)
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
    bool color = color_when == when::always ||
                 (color_when == when::auto_ && isatty(STDOUT_FILENO) && !(no_color != nullptr && no_color[0] != '\0'));

    // The program itself, started as "KROMALT KEYWORDS.TXT": all it
    // prints, its banner first.
    sim_config config;
    config.command_tail = served_name;
    config.files[served_name].bytes.assign(bytes.begin(), bytes.end());
    sim_result run = sim_run(config);
    std::fputs(dos_output_for_terminal(run.output).c_str(), stdout);

    checked_file = path;
    checker_start();
    for (char c : bytes)
        checker_take((uint8_t)c);
    checker_end();
    if (run.end != sim_end::kept || !checker_agrees_with_table()) {
        std::fprintf(stderr, "kromalt-check: internal error: the loader read %s differently\n", path);
        return unreadable;
    }
    print_table(color);
    checker_run(all);
    print_report(path);

    if (screen_path != nullptr) {
        // One round: every keyword's pass once, in table order, as the
        // resident copy makes them on its first ticks.
        std::memcpy(sim_text_page, screen, sizeof screen);
        scan_state.current_keyword = 0;
        sim_ticks(keyword_count);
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
    return checker_warning_count() == 0 ? clean : warnings_found;
}

} // namespace

int main(int argc, char **argv)
{
    const char *file = nullptr, *screen = nullptr, *png = nullptr;
    bool all = false;
    when color = when::auto_;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage, stdout);
            std::fputs(help, stdout);
            return clean;
        }
    }
    std::string bad;
    for (int i = 1; i < argc && bad.empty(); ++i) {
        std::string a = argv[i];
        if (a == "--screen" && i + 1 < argc && screen == nullptr)
            screen = argv[++i];
        else if (a == "--png" && i + 1 < argc && png == nullptr)
            png = argv[++i];
        else if (a == "--all")
            all = true;
        else if (a == "--color=auto" || a == "--color")
            color = when::auto_;
        else if (a == "--color=always")
            color = when::always;
        else if (a == "--color=never")
            color = when::never;
        else if (a.compare(0, 8, "--color=") == 0)
            bad = "kromalt-check: --color takes auto, always or never, not " + a.substr(8) + "\n";
        else if (a == "--screen" || a == "--png")
            bad = "kromalt-check: " + a + " needs a file name\n";
        else if (!a.empty() && a[0] == '-')
            bad = "kromalt-check: unknown option " + a + "\n";
        else if (file == nullptr)
            file = argv[i];
        else
            bad = "kromalt-check: one keyword file at a time\n";
    }
    if (bad.empty() && png != nullptr && screen == nullptr)
        bad = "kromalt-check: --png needs --screen\n";
    if (!bad.empty() || file == nullptr) {
        std::fputs(bad.c_str(), stderr);
        std::fputs(usage, stderr);
        return unreadable;
    }
    return check(file, screen, png, all, color);
}
