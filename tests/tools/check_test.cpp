// kromalt-check run as the user runs it: a table of small keyword files
// with the warnings and exit status each must give, and a painted screen
// held against a pass written from the rules.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "checker/host/checker_input.h"
#include "png_read.h"
#include "tests/shared/checker_cases.h"
#include "tests/shared/sim_helpers.h"
#include "checker/reference_pass.h"
#include "text_screen.h"

namespace {

using namespace checker_table;

std::string temp_path(const std::string &name)
{
    return ::testing::TempDir() + "check_test_" + std::to_string(getpid()) + "_" + name;
}

std::string write_temp(const std::string &name, const std::string &bytes)
{
    std::string path = temp_path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

struct outcome {
    int status;
    std::string output;   // standard output and standard error
};

outcome run_checker(const std::string &arguments)
{
    std::string command = std::string("'") + KROMALT_CHECK + "' " + arguments + " 2>&1";
    std::FILE *p = popen(command.c_str(), "r");
    outcome o{-1, ""};
    if (p == nullptr)
        return o;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        o.output.append(buffer, n);
    int status = pclose(p);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

class FileCases : public ::testing::TestWithParam<file_case> {};

TEST_P(FileCases, WarningsAndStatus)
{
    const file_case &c = GetParam();
    std::string path = write_temp(std::string(c.name) + ".txt", c.content);
    outcome o = run_checker(std::string(c.all ? "--all " : "") + "'" + path + "'");
    EXPECT_EQ(o.status, c.status) << o.output;
    for (std::string w : c.wanted) {
        if (w.compare(0, 4, "dos:") == 0)
            continue;
        if (w.compare(0, 5, "host:") == 0)
            w.erase(0, 5);
        for (size_t at; (at = w.find("KEYWORDS_PATH")) != std::string::npos;)
            w.replace(at, 13, path);
        EXPECT_NE(o.output.find(w), std::string::npos) << "missing: " << w << "\nin:\n" << o.output;
    }
    for (const std::string &u : c.unwanted)
        EXPECT_EQ(o.output.find(u), std::string::npos) << "unwanted: " << u << "\nin:\n" << o.output;
    // Piped, the output has no colour codes.
    EXPECT_EQ(o.output.find('\x1b'), std::string::npos);
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Table, FileCases, ::testing::ValuesIn(file_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// Standard output on a terminal: the sample in its colours, unless
// NO_COLOR is set to something.
std::string run_on_terminal(const std::string &file, const char *no_color, const char *color = nullptr)
{
    int master;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        if (no_color)
            setenv("NO_COLOR", no_color, 1);
        else
            unsetenv("NO_COLOR");
        if (color)
            execl(KROMALT_CHECK, KROMALT_CHECK, color, file.c_str(), (char *)nullptr);
        else
            execl(KROMALT_CHECK, KROMALT_CHECK, file.c_str(), (char *)nullptr);
        _exit(127);
    }
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(master, buffer, sizeof buffer)) > 0)   // EIO once the child is gone
        out.append(buffer, (size_t)n);
    close(master);
    waitpid(pid, nullptr, 0);
    return out;
}

TEST(Checker, ColoursOnlyOnATerminalWithoutNoColor)
{
    const std::string sample = "\x1b[0;97;41mKROMALT\x1b[0m";
    std::string path = KROMALT_EXAMPLES "/KEYWORDS.TXT";
    EXPECT_NE(run_on_terminal(path, nullptr).find(sample), std::string::npos);
    EXPECT_NE(run_on_terminal(path, "").find(sample), std::string::npos);
    std::string plain = run_on_terminal(path, "1");
    EXPECT_NE(plain.find("KROMALT"), std::string::npos);
    EXPECT_EQ(plain.find('\x1b'), std::string::npos);
}

// --color=always colours a pipe too, NO_COLOR or not; never, a terminal.
TEST(Checker, ColorAlwaysAndNever)
{
    const std::string sample = "\x1b[0;97;41mKROMALT\x1b[0m";
    std::string path = KROMALT_EXAMPLES "/KEYWORDS.TXT";
    EXPECT_NE(run_checker("--color=always '" + path + "'").output.find(sample), std::string::npos);
    EXPECT_EQ(run_checker("--color=never '" + path + "'").output.find('\x1b'), std::string::npos);
    EXPECT_EQ(run_checker("--color=auto '" + path + "'").output.find('\x1b'), std::string::npos);
    EXPECT_EQ(run_on_terminal(path, nullptr, "--color=never").find('\x1b'), std::string::npos);
    EXPECT_NE(run_on_terminal(path, "1", "--color=always").find(sample), std::string::npos);
    std::string k = write_temp("color.txt", "ab +white red\n");
    std::string screen = write_temp("color_screen.txt", "xx ab\n");
    outcome o = run_checker("--color=always '" + k + "' --screen '" + screen + "'");
    EXPECT_NE(o.output.find("\x1b[0;97;41mab"), std::string::npos) << o.output;
    std::remove(k.c_str());
    std::remove(screen.c_str());
}

// What the program prints, its banner first, byte for byte but the line
// ends; and the example file is clean.
TEST(Checker, PrintsWhatTheProgramPrintsFirst)
{
    outcome o = run_checker(KROMALT_EXAMPLES "/KEYWORDS.TXT");
    EXPECT_EQ(o.status, 0);
    std::string banner = banner_line;
    banner.erase(banner.find('\r'), 1);
    EXPECT_EQ(o.output.rfind(banner + "KROMALT +white red\nDOSBox +yellow blue\nversion +cyan black\n"
                             "<DIR> +green black\nCOM +magenta black\nBytes yellow black\n"
                             "free +bred black\n\n", 0), 0u) << o.output;
    EXPECT_NE(o.output.find("KEYWORDS.TXT: 7 keywords stored, no warnings\n"), std::string::npos) << o.output;
}

// However the groups shift, the warnings come in the order of their lines.
TEST(Checker, WarningsInLineOrder)
{
    std::string path = write_temp("order.txt", "# keywords\nERROR +red\nWARNING +yelow +black\n"
                                               "ERR grey black x\n\"OK\" green\nREM red black\n");
    outcome o = run_checker("'" + path + "'");
    EXPECT_EQ(o.status, 1);
    std::vector<unsigned> lines;
    const std::string mark = path + ":";
    for (size_t at = 0; (at = o.output.find(mark, at)) != std::string::npos; at += mark.size())
        if (o.output.compare(at + mark.size(), 1, "1") >= 0 && o.output.compare(at + mark.size(), 1, "9") <= 0)
            lines.push_back((unsigned)std::stoul(o.output.substr(at + mark.size())));
    EXPECT_GE(lines.size(), 8u) << o.output;
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end())) << o.output;
    EXPECT_EQ(lines.back(), 6u) << o.output;
    std::remove(path.c_str());
}

TEST(Checker, UnreadableFilesAndBadCommandLines)
{
    std::string missing = temp_path("missing.txt");
    outcome o = run_checker("'" + missing + "'");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.output.find("kromalt-check: cannot read " + missing + ": No such file"), std::string::npos);
    EXPECT_EQ(run_checker("'" + ::testing::TempDir() + "'").status, 2);   // a directory
    EXPECT_EQ(run_checker("").status, 2);
    o = run_checker("--bogus x");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.output.rfind("kromalt-check: unknown option --bogus\nusage: kromalt-check ", 0), 0u) << o.output;
    o = run_checker("--color=sometimes x");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.output.rfind("kromalt-check: --color takes auto, always or never, not sometimes\n", 0), 0u)
        << o.output;
    o = run_checker("--help");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.output.rfind("usage: kromalt-check [--all] KEYWORDS.TXT [--screen SCREEN.TXT [--png OUT.png]] "
                             "[--color=WHEN]\n", 0), 0u)
        << o.output;
    EXPECT_EQ(run_checker("'" + missing + "' --help").status, 0);
    std::string good = write_temp("good.txt", "A red black\n");
    EXPECT_EQ(run_checker("'" + good + "' --png x.png").status, 2);       // --png needs --screen
    o = run_checker("'" + good + "' --screen '" + missing + "'");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.output.find("cannot read"), std::string::npos);
    std::remove(good.c_str());
}

// --------------------------------------------------------------- screens

TEST(ScreenText, LinesTabsAndLimits)
{
    uint8_t page[screen_page_bytes];
    std::string error;
    ASSERT_TRUE(screen_text_to_page("ab\r\n\tc\n", page, &error)) << error;
    EXPECT_EQ(page[0], 'a');
    EXPECT_EQ(page[1], 0x07);
    EXPECT_EQ(page[2 * 80 + 2 * 7], ' ');
    EXPECT_EQ(page[2 * 80 + 2 * 8], 'c');

    std::string full = std::string(80, 'x') + "\n";
    std::string rows;
    for (int i = 0; i < 25; ++i)
        rows += full;
    EXPECT_TRUE(screen_text_to_page(rows + "\n\n", page, &error)) << error;
    EXPECT_EQ(page[3998], 'x');
    EXPECT_FALSE(screen_text_to_page(rows + "y", page, &error));
    EXPECT_EQ(error, "more than 25 lines");
    EXPECT_FALSE(screen_text_to_page("ok\n" + std::string(81, 'x'), page, &error));
    EXPECT_EQ(error, "line 2: longer than 80 columns");
}

TEST(ScreenText, Utf8IsConvertedOtherBytesAreCodePage437)
{
    uint8_t page[screen_page_bytes];
    std::string error;
    ASSERT_TRUE(screen_text_to_page("\xEF\xBB\xBF\u2554\u2550\u00F6", page, &error)) << error;
    EXPECT_EQ(page[0], 0xC9);
    EXPECT_EQ(page[2], 0xCD);
    EXPECT_EQ(page[4], 0x94);
    // Not valid UTF-8: the bytes stand as they are.
    ASSERT_TRUE(screen_text_to_page("\xC9\xCD\x94", page, &error));
    EXPECT_EQ(page[0], 0xC9);
    EXPECT_EQ(page[4], 0x94);
    EXPECT_FALSE(screen_text_to_page("5 \u20AC", page, &error));
    EXPECT_EQ(error, "line 1: U+20AC has no character in code page 437");
}

TEST(Checker, ScreenAsTheProgramPaintsIt)
{
    std::string keywords = "ab +white red\r\nGr\x94\xE1" "e +yellow blue\r\n"
                           "\xBA +green black\r\nab yellow black\r\nzz black black\r\n";
    // UTF-8, so the box and the umlauts are converted to code page 437.
    std::string screen = "\u2554\u2550\u2550\u2557 ab abab aab\n"
                         "\u2551Gr\u00F6\u00DFe\u2551 ababab\n"
                         "\tab\u2551" + std::string(68, '.') + "a\n"
                         "b zz\n";
    std::string k = write_temp("paint.txt", keywords);
    std::string s = write_temp("screen.txt", screen);
    std::string png = temp_path("screen.png");
    outcome o = run_checker("'" + k + "' --screen '" + s + "' --png '" + png + "'");
    EXPECT_EQ(o.status, 1) << o.output;   // "ab" twice, "zz" invisible
    EXPECT_NE(o.output.find("as KROMALT paints it after one round: " + png), std::string::npos);

    uint8_t expected[screen_page_bytes];
    std::string error;
    ASSERT_TRUE(screen_text_to_page(screen, expected, &error));
    reference_paint_page(expected, "ab", 0x4F);
    reference_paint_page(expected, "Gr\x94\xE1" "e", 0x1E);
    reference_paint_page(expected, "\xBA", 0x0A);
    reference_paint_page(expected, "ab", 0x06);
    reference_paint_page(expected, "zz", 0x00);
    // The rules' own corner cases are on this screen: "abab", "aab", a
    // match across the row end. Make sure they showed.
    EXPECT_EQ(expected[2 * 5 + 1], 0x06);       // "ab"
    EXPECT_EQ(expected[2 * 10 + 1], 0x07);      // the second "ab" of "abab"
    EXPECT_EQ(expected[2 * 239 + 1], 0x06);     // "a" at the end of row 2...
    EXPECT_EQ(expected[2 * 240 + 1], 0x06);     // ..."b" at the start of row 3

    psf_font font;
    ASSERT_TRUE(load_screen_font(default_font_path, &font, &error)) << error;
    rgb_image want = draw_text_page(expected, font), got;
    ASSERT_TRUE(read_rgb_png(png, &got)) << o.output;
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    EXPECT_TRUE(got.pixels == want.pixels) << "the painted screen differs from the reference pass";

    // In the terminal (here a pipe: no colours), the characters as they stand.
    o = run_checker("'" + k + "' --screen '" + s + "'");
    EXPECT_NE(o.output.find("\u2554\u2550\u2550\u2557 ab abab aab\n\u2551Gr\u00F6\u00DFe\u2551 ababab\n"),
              std::string::npos) << o.output;
    for (const std::string &p : {k, s, png})
        std::remove(p.c_str());
}

TEST(Checker, ScreenThatDoesNotFit)
{
    std::string k = write_temp("fit.txt", "A red black\n");
    std::string s = write_temp("wide.txt", std::string(81, 'x'));
    outcome o = run_checker("'" + k + "' --screen '" + s + "'");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.output.find("wide.txt: line 1: longer than 80 columns"), std::string::npos) << o.output;
    std::remove(k.c_str());
    std::remove(s.c_str());
}

} // namespace
