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

#include "checker_input.h"
#include "png_read.h"
#include "tests/shared/sim_helpers.h"
#include "tests/shared/reference_pass.h"
#include "text_screen.h"

namespace {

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

std::string groups(unsigned count)
{
    std::string text;
    for (unsigned i = 0; i < count; ++i)
        text += "K" + std::to_string(i) + " +white red\r\n";
    return text;
}

struct file_case {
    const char *name;
    std::string content;
    int status;
    std::vector<std::string> wanted;     // each must be in the output
    std::vector<std::string> unwanted = {};   // none may be
};

std::string utf16(const std::string &ascii, bool big_endian, bool marked)
{
    std::string text = !marked ? "" : big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii)
        text += big_endian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
    return text;
}

const file_case file_cases[] = {
    {"clean", "ERROR +red black\r\nOK\t+green   black\n\n  Volume +bwhite blue", 0,
     {"ERROR +red black\nOK +green black\nVolume +bwhite blue\n",
      "    1    1  ERROR", "0Ch  black       00h  0Ch   light red on black",
      "    3    4  Volume", "8Fh  blue        01h  9Fh   white on blue, blinking",
      "3 keywords stored, no warnings"}},
    {"misspelt_colour", "ERROR +rde black\n", 1,
     {":1: warning: foreground \"+rde\" is no colour name: it counts as black"}},
    {"invisible", "ok black black\nPASSED green green\n", 1,
     {":2: warning: keyword \"PASSED\" is invisible: green on green (attribute 22h)",
      ":1: warning: keyword \"ok\" is invisible: black on black (attribute 00h)"}},
    {"bright_on_plain_is_visible", "A +green green\nB bred blue\nC white bblack\n", 0,
     {"no warnings"}},
    {"blinking_black_on_black", "A bblack black\n", 1,
     {"is invisible: black on black, blinking (attribute 80h)"}},
    {"invisible_with_16_backgrounds", "A +red +red\n", 1,
     {"invisible on an adapter set to 16 background colours (attribute CCh)"}},
    {"stored_twice", "A red black\nB red black\nA +red black\n", 1,
     {":3: warning: keyword \"A\" is stored twice (first on line 1): its cells change colour"}},
    {"cut_keyword", "ABCDEFGHIJKLMNOPQRSTUVW red black\n", 1,
     {"ABCDEFGHIJKLMNOPQRSTU red black\n",
      "\"ABCDEFGHIJKLMNOPQRSTUVW\" is longer than 21 characters: it is cut to "
      "\"ABCDEFGHIJKLMNOPQRSTU\""}},
    {"longest_keyword_fits", "ABCDEFGHIJKLMNOPQRSTU red black\n", 0, {"no warnings"}},
    {"cut_colour_name", "A red +bmagentaXYZ\n", 1,
     {"background name \"+bmagentaXYZ\" is longer than 11 characters: it is cut to \"+bmagentaXY\"",
      "background \"+bmagentaXY\" is no colour name"}},
    {"past_capacity", groups(33), 1,
     {"keyword table full, rest of file ignored\n", ":33: warning: the table holds 32 groups",
      "32 keywords stored, 1 warning"}},
    {"full_table_then_ctrl_z", groups(32) + "\x1A", 0, {"32 keywords stored, no warnings"}},
    {"short_last_group", "A red black\nB red\n", 1,
     {"incomplete last group ignored: B red\n",
      ":2: warning: the last group has only 2 words and is dropped", "1 keyword stored, 1 warning\n"}},
    {"ctrl_z_after_last_line", "A red black\r\n\x1A", 0, {"1 keyword stored, no warnings"}},
    {"utf8_keyword", "Gr\xC3\xB6\xC3\x9F" "e +white blue\n", 1,
     {"keyword \"Gr\u251C\u2562\u251C\u0192e\" is UTF-8 text (\"Gr\u00F6\u00DFe\")",
      "saved in code page 437 it would match \"Gr\u00F6\u00DFe\": iconv -f UTF-8 -t CP437 "}},
    {"utf8_without_cp437", "\xE2\x82\xAC" "5 red black\n", 1,
     {"code page 437 cannot show all of it"}},
    {"cp437_keyword", "Gr\x94\xE1" "e +white blue\n\xC4\xC4 red black\n", 0,
     {"Gr\u00F6\u00DFe +white blue\n", "no warnings"}},
    {"byte_order_mark", "\xEF\xBB\xBFKROMALT red black\n", 1,
     {"warning: the file begins with a UTF-8 byte-order mark", "without it: tail -c +4 "},
     {"iconv"}},
    {"byte_order_mark_and_utf8", "\xEF\xBB\xBFGr\xC3\xB6\xC3\x9F" "e red black\n", 1,
     {"| iconv -f UTF-8 -t CP437 > NEW.TXT"}},
    {"control_byte", "A\x1B" "B red black\n", 1,
     {"holds the control byte 1Bh, which the screen shows as \"\u2190\""}},
    {"nul_in_keyword", std::string("ab\0cd red black\n", 16), 1,
     {"ab red black\n", "keyword \"ab\" is followed by a NUL byte"}},
    {"nul_first", std::string("\0x red black\n", 12), 1, {"it is stored empty and paints nothing"}},
    {"empty_file", "", 1, {"no keyword in the file"}},
    {"white_space_only", " \r\n\t\f\v\r\n", 1, {"0 keywords stored, 1 warning"}},

    // The colour probably meant.
    {"suggest_one_slip", "A +yelow blue\n", 1,
     {":1: warning: foreground \"+yelow\" is no colour name: it counts as black; "
      "did you mean \"+yellow\" (yellow)?"}},
    {"suggest_swapped_letters", "A +rde blak\n", 1,
     {"foreground \"+rde\" is no colour name: it counts as black; did you mean \"+red\" (light red)?",
      "background \"blak\" is no colour name: it counts as black; did you mean \"black\" (black)?"}},
    {"suggest_two_slips_in_a_long_name", "A megneta black\n", 1, {"did you mean \"magenta\" (magenta)?"}},
    {"suggest_ties", "A +bed black\n", 1,
     {"did you mean \"+red\" (light red) or \"+bred\" (light red, blinking)?"}},
    {"suggest_ignoring_case_dashes_and_underscores", "A +Yel_low Bright-Red\n", 1,
     {"foreground \"+Yel_low\" is no colour name: it counts as black; did you mean \"+yellow\" (yellow)?",
      "background \"Bright-Red\" is no colour name: it counts as black; "
      "did you mean \"+red\" (red, the text blinking)?"}},
    {"suggest_for_brown", "A brown black\n", 1, {"did you mean \"yellow\" (brown)?"}},
    {"suggest_for_grey", "A grey black\nB Gray black\nC lightgray black\nD silver black\n", 1,
     {":1: warning: foreground \"grey\" is no colour name: it counts as black; did you mean \"white\" (light grey)?",
      ":2: warning: foreground \"Gray\" is no colour name: it counts as black; did you mean \"white\" (light grey)?",
      ":3: warning: foreground \"lightgray\" is no colour name: it counts as black; did you mean \"white\" (light grey)?",
      ":4: warning: foreground \"silver\" is no colour name: it counts as black; did you mean \"white\" (light grey)?"}},
    {"suggest_for_dark_grey", "A darkgray black\nB dark-grey black\n", 1,
     {":1: warning: foreground \"darkgray\" is no colour name: it counts as black; "
      "did you mean \"+black\" (dark grey)?",
      ":2: warning: foreground \"dark-grey\" is no colour name: it counts as black; "
      "did you mean \"+black\" (dark grey)?"}},
    {"suggest_for_light_and_bright", "A lightblue black\nB BrightWhite black\n", 1,
     {"\"lightblue\" is no colour name: it counts as black; did you mean \"+blue\" (light blue)?",
      "\"BrightWhite\" is no colour name: it counts as black; did you mean \"+white\" (white)?"}},
    {"suggest_for_blinking", "A blinking_red black\nB blinkinglightgreen black\n", 1,
     {"did you mean \"bred\" (red, blinking)?", "did you mean \"+bgreen\" (light green, blinking)?"}},
    {"suggest_for_web_and_console_names", "A purple navy\nB teal maroon\nC darkred black\n", 1,
     {"\"purple\" is no colour name: it counts as black; did you mean \"magenta\" (magenta)?",
      "\"navy\" is no colour name: it counts as black; did you mean \"blue\" (blue)?",
      "\"teal\" is no colour name: it counts as black; did you mean \"cyan\" (cyan)?",
      "\"maroon\" is no colour name: it counts as black; did you mean \"red\" (red)?",
      "\"darkred\" is no colour name: it counts as black; did you mean \"red\" (red)?"}},
    {"suggest_from_the_whole_word_before_the_cut", "A lightmagenta black\n", 1,
     {"it is cut to \"lightmagent\"",
      "foreground \"lightmagent\" is no colour name: it counts as black; "
      "did you mean \"+magenta\" (light magenta)?"}},
    {"suggest_nothing_far_off", "A orange black\nB yelo black\n", 1,
     {"foreground \"orange\" is no colour name: it counts as black\n",
      "foreground \"yelo\" is no colour name: it counts as black\n"},
     {"did you mean"}},

    // Keywords that share cells.
    {"keyword_inside_a_later_one", "ERR +red black\nERROR +yellow black\n", 1,
     {":2: warning: keyword \"ERROR\" (attribute 0Eh) holds \"ERR\" (line 1, attribute 0Ch): "
      "the cells they share change colour from tick to tick"}},
    {"keyword_inside_an_earlier_one", "ERROR +yellow black\nOK green black\nOR +red black\n", 1,
     {":3: warning: keyword \"OR\" (attribute 0Ch) lies inside \"ERROR\" (line 1, attribute 0Eh): "
      "the cells they share change colour from tick to tick"}},
    // The pass does not find "ROR" inside "ERROR" (it never backs up), but
    // it does where the two run together.
    {"keywords_overlapping_where_inside_is_missed", "ERROR +yellow black\nROR +red black\n", 1,
     {":2: warning: keyword \"ROR\" (attribute 0Ch) and \"ERROR\" (line 1, attribute 0Eh) overlap in "
      "\"ERROROR\""}},
    {"keywords_overlapping", "XAB red black\nABY blue black\n", 1,
     {":2: warning: keyword \"ABY\" (attribute 01h) and \"XAB\" (line 1, attribute 04h) overlap in "
      "\"XABY\": the cells they share change colour from tick to tick"}},
    {"keywords_sharing_one_character", "C:\\DOS red black\nSYSTEM\\C: blue black\n", 1,
     {"keyword \"SYSTEM\\C:\" (attribute 01h) and \"C:\\DOS\" (line 1, attribute 04h) overlap in "
      "\"SYSTEM\\C:\\DOS\""}},
    {"keyword_inside_another_of_the_same_colour", "ERR +red black\nERROR +red black\n", 0, {"no warnings"}},
    {"keyword_the_pass_never_finds_inside_another", "ab red black\naab blue black\n", 0, {"no warnings"}},

    // A bright background: bit 7.
    {"blinking_background", "ERROR red +black\n", 1,
     {":1: warning: background \"+black\" makes the text blink (attribute 84h) or, on an adapter set to 16 "
      "background colours, gives it a bright background; the plain form is \"black\""}},
    {"blinking_background_with_b", "ERROR white +BRed\n", 1, {"(attribute C7h)", "the plain form is \"red\""}},
    {"b_background_is_plain", "ERROR white bred\n", 0, {"no warnings"}},

    // A line that shifts the groups after it.
    {"line_of_two_words", "ERROR +red\nWARNING +yellow black\nOK +green black\n", 1,
     {":1: warning: line 1 has 2 words, not 3: every later group is shifted by one word\n"
      "KEYWORDS_PATH:2: warning: background \"WARNING\" is no colour name"}},
    {"line_of_four_words", "ERROR +red black black\nWARNING +yellow black\nOK +green black\n", 1,
     {":1: warning: line 1 has 4 words, not 3: every later group is shifted by one word"}},
    {"lines_back_in_step", "A red\nB red black\nC red black x\nD red black\nE red\nF red black\n", 1,
     {":1: warning: line 1 has 2 words, not 3: every later group is shifted by one word",
      ":3: warning: line 3 has 4 words, not 3: the groups after it are in step again",
      ":5: warning: line 5 has 2 words, not 3: every later group is shifted by one word"}},
    {"groups_on_one_line", "A red black B +red black C +green black\n", 0, {"no warnings"}},
    {"a_word_a_line", "A\nred\nblack\nB\n+red\nblack\n", 0, {"no warnings"}},

    // No comments, no quotes.
    {"comment_with_hash", "# my keywords\nERROR +red black\n", 1,
     {":1: warning: line 1 begins like a comment, but a keyword file has no comments: its words are read "
      "as keyword \"#\", foreground \"my\", background \"keywords\""}},
    {"comment_with_semicolon", "; errors\nERROR +red black\n", 1,
     {":1: warning: line 1 begins like a comment, but a keyword file has no comments: its words are read "
      "as keyword \";\", foreground \"errors\"\n"}},
    {"comment_with_slashes", "ERROR +red black\n//DOS words:\nDIR +green black\n", 1,
     {":2: warning: line 2 begins like a comment, but a keyword file has no comments: its words are read "
      "as keyword \"//DOS\", foreground \"words:\"\n"}},
    {"comment_with_rem", "rem the colours of my DOS words\nERROR +red\n", 1,
     {"line 1 begins like a comment, but a keyword file has no comments: its words are read as keyword "
      "\"rem\", foreground \"the\", background \"colours\", keyword \"of\", foreground \"my\", "
      "background \"DOS\", and 1 word more"}},
    {"keyword_that_begins_like_a_comment", "#include +cyan black\n;; red black\nREM green black\n", 0,
     {"no warnings"}},
    {"phrase_in_quotes", "\"File not found\" +red black\n", 1,
     {":1: warning: keyword '\"File' begins with a double quote, but a keyword file has no quotes: the "
      "quote is part of the keyword, which ends at the first blank, and \"not\" and 'found\"' are taken "
      "as its colours"}},
    {"word_in_quotes", "\"ERROR\" +red black\n", 1,
     {":1: warning: keyword '\"ERROR\"' is in double quotes, but a keyword file has no quotes: they are "
      "part of the keyword, which matches only where the screen shows them too"}},
    {"quote_at_the_end", "ERROR\" +red black\n", 1,
     {"keyword 'ERROR\"' ends with a double quote, but a keyword file has no quotes: the quote is part "
      "of the keyword, which matches only where the screen shows it too"}},

    // UTF-16: one warning says it all.
    {"utf16_little_endian", utf16("ERROR +red black\r\nOK +green black\r\n", false, true), 1,
     {":1: warning: the file is UTF-16 (little-endian, with a byte-order mark), as Windows Notepad saves "
      "\"Unicode\": DOS takes its bytes as code page 437, and the NUL beside every character ends the "
      "words it stores; convert it to code page 437 with: iconv -f UTF-16 -t CP437 KEYWORDS_PATH > NEW.TXT\n",
      "1 warning\n"}},
    {"utf16_big_endian", utf16("ERROR +red black\r\n", true, true), 1,
     {"UTF-16 (big-endian, with a byte-order mark), as Windows Notepad saves \"Unicode big endian\"",
      "iconv -f UTF-16 -t CP437 KEYWORDS_PATH > NEW.TXT", "1 warning\n"}},
    {"utf16_without_a_mark", utf16("ERROR +red black\r\nOK +green black\r\n", false, false), 1,
     {"the file is UTF-16 (little-endian), as", "iconv -f UTF-16LE -t CP437 KEYWORDS_PATH > NEW.TXT",
      "1 warning\n"}},
    {"utf16_big_endian_without_a_mark", utf16("ERROR +red black\r\n", true, false), 1,
     {"the file is UTF-16 (big-endian), as", "iconv -f UTF-16BE -t CP437 KEYWORDS_PATH > NEW.TXT",
      "1 warning\n"}},
};

void PrintTo(const file_case &c, std::ostream *os)
{
    *os << c.name;
}

class FileCases : public ::testing::TestWithParam<file_case> {};

TEST_P(FileCases, WarningsAndStatus)
{
    const file_case &c = GetParam();
    std::string path = write_temp(std::string(c.name) + ".txt", c.content);
    outcome o = run_checker("'" + path + "'");
    EXPECT_EQ(o.status, c.status) << o.output;
    for (std::string w : c.wanted) {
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
std::string run_on_terminal(const std::string &file, const char *no_color)
{
    int master;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        if (no_color)
            setenv("NO_COLOR", no_color, 1);
        else
            unsetenv("NO_COLOR");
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
    EXPECT_EQ(run_checker("--bogus x").status, 2);
    o = run_checker("--help");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.output.rfind("usage: kromalt-check KEYWORDS.TXT [--screen SCREEN.TXT [--png OUT.png]]\n", 0), 0u)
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
