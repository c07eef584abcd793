#include <gtest/gtest.h>

#include <cstring>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shared/sim_helpers.h"
#include "keywords/keyword_table.h"

namespace {

using entries = std::vector<std::vector<std::string>>;

struct loader_case {
    const char *name;
    std::string file;
    std::string echo;        // what follows the banner, LF line ends
    entries table;
};

const std::string nul(1, '\0');

const loader_case loader_cases[] = {
    {"LF lines", "DIR red blue\nVER +green black\n",
     "DIR red blue\nVER +green black\n", {{"DIR", "red", "blue"}, {"VER", "+green", "black"}}},
    {"CR LF lines", "DIR red blue\r\nVER +green black\r\n",
     "DIR red blue\nVER +green black\n", {{"DIR", "red", "blue"}, {"VER", "+green", "black"}}},
    {"lone CR separates", "DIR\rred\rblue",
     "DIR red blue\n", {{"DIR", "red", "blue"}}},
    {"white space of every kind", "\n\n  \t DIR\t \tred\v\fblue  \r\n\r\n\t\nVER green black \n\n",
     "DIR red blue\nVER green black\n", {{"DIR", "red", "blue"}, {"VER", "green", "black"}}},
    {"last line without line end", "DIR red blue\nVER green black",
     "DIR red blue\nVER green black\n", {{"DIR", "red", "blue"}, {"VER", "green", "black"}}},
    {"two-word line shifts later groups", "DIR red\nVER green black\nMEM cyan white\n",
     "DIR red VER\ngreen black MEM\nincomplete last group ignored: cyan white\n",
     {{"DIR", "red", "VER"}, {"green", "black", "MEM"}}},
    {"four-word line shifts too", "a b c d\ne f\n",
     "a b c\nd e f\n", {{"a", "b", "c"}, {"d", "e", "f"}}},
    {"one word left over", "DIR red blue\nVER\n",
     "DIR red blue\nincomplete last group ignored: VER\n", {{"DIR", "red", "blue"}}},
    {"Ctrl-Z after the last line", "DIR red blue\r\n\x1A",
     "DIR red blue\n", {{"DIR", "red", "blue"}}},
    {"Ctrl-Z inside a word", "a\x1A" "b red blue\n\x1A" "c green\n",
     "a\x1A" "b red blue\nincomplete last group ignored: \x1A" "c green\n", {{"a\x1A" "b", "red", "blue"}}},
    {"NUL ends the stored text", "ab" + nul + "cd RED bl" + nul + "x\n",
     "ab RED bl\n", {{"ab", "RED", "bl"}}},
    {"names stored as written", "Dir +YELLOW BLUE\n",
     "Dir +YELLOW BLUE\n", {{"Dir", "+YELLOW", "BLUE"}}},
    {"bytes 80h and above", "\xC9\xCD\xBB red blue\n",
     "\xC9\xCD\xBB red blue\n", {{"\xC9\xCD\xBB", "red", "blue"}}},
    {"empty file", "", "", {}},
    {"only white space", " \r\n\t\n", "", {}},
    {"longest words fit", "abcdefghijklmnopqrstu +bmagenta 12345678901\n",
     "abcdefghijklmnopqrstu +bmagenta 12345678901\n",
     {{"abcdefghijklmnopqrstu", "+bmagenta", "12345678901"}}},
    {"over-long words are cut", "abcdefghijklmnopqrstuvwxyz +bmagentaXYZ white\nDIR red blue\n",
     "abcdefghijklmnopqrstu +bmagentaXY white\nDIR red blue\n",
     {{"abcdefghijklmnopqrstu", "+bmagentaXY", "white"}, {"DIR", "red", "blue"}}},
};

std::string hex2(unsigned value)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

// An entry as the table holds it: the keyword and the two attributes its
// colour names resolved to, as each group was stored.
std::vector<std::string> entry(int i)
{
    return {keyword_table[i].keyword_text, hex2(keyword_table[i].fore_attr), hex2(keyword_table[i].back_attr)};
}

// What a group of words gives: an unmatched name, 0.
std::vector<std::string> stored(const std::vector<std::string> &words)
{
    uint8_t fore = 0, back = 0;
    lookup_color(words[1].c_str(), &fore);
    lookup_color(words[2].c_str(), &back);
    return {words[0], hex2(fore), hex2(back)};
}

// The loader writes a field's text and its NUL and nothing else, into
// storage that starts at zero: so every byte past the NUL is still zero
// unless something wrote past a neighbouring field.
bool zero_after_text(const char *field, size_t size)
{
    size_t length = strnlen(field, size);
    for (size_t i = length; i < size; ++i)
        if (field[i] != '\0')
            return false;
    return length < size;
}

} // namespace

TEST(Loader, ReadsGroupsOfThreeWords)
{
    for (const loader_case &c : loader_cases) {
        for (bool console : {true, false}) {
            sim_config config = config_with(" K.TXT", "K.TXT", c.file);
            config.stdout_is_console = console;
            sim_result r = sim_run(config);
            ASSERT_EQ(r.end, sim_end::kept) << c.name;
            EXPECT_EQ(r.output, banner_line + dos_lines(c.echo)) << c.name;
            ASSERT_EQ(keyword_count, c.table.size()) << c.name;
            for (size_t i = 0; i < c.table.size(); ++i)
                EXPECT_EQ(entry((int)i), stored(c.table[i])) << c.name << ", entry " << i;
            for (int i = keyword_count; i < keyword_capacity; ++i)
                EXPECT_EQ(entry(i), stored({"", "", ""})) << c.name;
        }
    }
}

TEST(Loader, SmallReadsGiveTheSameTable)
{
    // A group split across 512-byte buffers, and a device that hands out
    // a few bytes at a time.
    std::string file(510, ' ');
    file += "DIR red blue\nVER green black\n";
    for (uint16_t limit : {0, 1, 7}) {
        sim_config config = config_with(" K.TXT", "K.TXT", file);
        config.read_limit = limit;
        sim_run(config);
        ASSERT_EQ(keyword_count, 2) << limit;
        EXPECT_EQ(entry(0), stored({"DIR", "red", "blue"}));
        EXPECT_EQ(entry(1), stored({"VER", "green", "black"}));
    }
}

TEST(Loader, TableFullIgnoresTheRest)
{
    std::string file, echo;
    for (int i = 0; i < keyword_capacity; ++i) {
        std::string line = "w" + std::to_string(i) + " red blue\n";
        file += line;
        echo += line;
    }
    sim_result exact = sim_run(config_with(" K", "K", file + "\r\n\x1A"));
    EXPECT_EQ(exact.output, banner_line + dos_lines(echo)) << "a full file is no overflow";
    EXPECT_EQ(keyword_count, keyword_capacity);

    sim_result over = sim_run(config_with(" K", "K", file + "extra green black\nmore\n"));
    EXPECT_EQ(over.output,
              banner_line + dos_lines(echo + "keyword table full, rest of file ignored\n"));
    EXPECT_EQ(keyword_count, keyword_capacity);
    EXPECT_EQ(entry(keyword_capacity - 1), stored({"w31", "red", "blue"}));
}

TEST(Loader, CharacterDeviceIsSwitchedToRawModeButTheConsoleStaysCooked)
{
    sim_config config = config_with(" AUX", "AUX", "DIR red blue\n\x1A\n");
    config.files["AUX"].char_device = true;
    sim_result r = sim_run(config);
    std::vector<std::string> s = steps(r);
    EXPECT_EQ(s[1], "3D00 AUX");
    EXPECT_EQ(s[2], "4400 5");
    EXPECT_EQ(s[3], "4401 5 00E4") << "raw bit set, high byte cleared";
    EXPECT_EQ(keyword_count, 1);

    // The console (standard input or output device): cooked, so that DOS
    // ends the file at Ctrl-Z and the program at Ctrl-C. A file is left
    // alone too.
    sim_config console = config_with(" CON", "CON", "DIR red blue\n");
    console.files["CON"].char_device = true;
    console.files["CON"].console = true;
    for (const sim_config &c : {console, config_with(" K", "K", "DIR red blue\n")}) {
        r = sim_run(c);
        EXPECT_EQ(keyword_count, 1) << c.command_tail;
        for (const std::string &call : r.calls)
            EXPECT_NE(call.rfind("4401", 0), 0u) << c.command_tail;
    }
}

TEST(Loader, ReadsTheExampleFileFromTheHost)
{
    sim_config config;
    config.command_tail = " KEYWORDS.TXT";
    config.host_directory = KROMALT_EXAMPLES;
    sim_result r = sim_run(config);
    EXPECT_GT(keyword_count, 0);
    EXPECT_EQ(r.output.find("incomplete"), std::string::npos);
    // Every colour name in it is one: the echo shows them as read.
    std::istringstream echo(r.output.substr(banner_line.size()));
    std::string keyword, fore, back;
    int groups = 0;
    while (echo >> keyword >> fore >> back) {
        uint8_t value;
        EXPECT_TRUE(lookup_color(fore.c_str(), &value)) << fore;
        EXPECT_TRUE(lookup_color(back.c_str(), &value)) << back;
        ++groups;
    }
    EXPECT_EQ(groups, keyword_count);
}

TEST(Loader, RandomFilesNeverOverrunTheTable)
{
    // AddressSanitizer sees a write past the table, the names or the
    // loader's buffers, but not one from a field into the next inside the
    // same struct: the checks below do. Every field holds its text, a NUL
    // and zeros to its end, and every entry past keyword_count is empty.
    std::mt19937 random(99);
    const char pieces[] = " \t\r\n\x1A" "ab+red";
    for (int round = 0; round < 300; ++round) {
        std::string file;
        size_t length = random() % 3000;
        for (size_t i = 0; i < length; ++i)
            file += random() % 4 == 0 ? (char)random() : pieces[random() % (sizeof pieces - 1)];
        sim_result r = sim_run(config_with(" K", "K", file));
        ASSERT_EQ(r.end, sim_end::kept);
        ASSERT_LE(keyword_count, keyword_capacity);
        for (int i = 0; i < keyword_capacity; ++i) {
            ASSERT_TRUE(zero_after_text(keyword_table[i].keyword_text, keyword_text_size)) << round << ", " << i;
            if (i < keyword_count)
                continue;
            ASSERT_EQ(entry(i), stored({"", "", ""})) << round << ", " << i;
        }
    }
}

TEST(Loader, DeviceThatNeverEndsIsCutAtTheLimit)
{
    // NUL on DOSBox answers every read with zeros: a megabyte stands for
    // forever. The limit falls inside a group, which is dropped.
    std::string groups = "DIR red blue\nVER green black\n";
    struct device_case {
        const char *name;
        std::string bytes;
        bool device;
        std::string echo;
        int count;
    };
    const device_case cases[] = {
        {"zeros forever", std::string(1 << 20, '\0'), true,
         "keyword file too long, rest ignored\n", 0},
        {"groups, then zeros", groups + std::string(1 << 20, '\0'), true,
         "DIR red blue\nVER green black\nkeyword file too long, rest ignored\n", 2},
        {"exactly the limit counts as more", groups + std::string(device_byte_limit - groups.size(), ' '), true,
         "DIR red blue\nVER green black\nkeyword file too long, rest ignored\n", 2},
        {"a group across the limit", std::string(device_byte_limit - 5, ' ') + "DIR red blue\n", true,
         "keyword file too long, rest ignored\n", 0},
        {"a device that ends before", groups + std::string(device_byte_limit - 1 - groups.size(), ' '), true,
         "DIR red blue\nVER green black\n", 2},
        {"a file is read whole", std::string(60000, ' ') + groups, false,
         "DIR red blue\nVER green black\n", 2},
    };
    for (const device_case &c : cases) {
        for (uint16_t limit : {0, 7}) {
            sim_config config = config_with(" DEV", "DEV", c.bytes);
            config.files["DEV"].char_device = c.device;
            config.read_limit = limit;
            sim_result r = sim_run(config);
            ASSERT_EQ(r.end, sim_end::kept) << c.name;
            EXPECT_EQ(r.output, banner_line + dos_lines(c.echo)) << c.name;
            EXPECT_EQ(keyword_count, c.count) << c.name;
            size_t reads = 0;
            for (const std::string &call : r.calls)
                reads += call.rfind("3F", 0) == 0;
            if (c.device && limit == 0) {
                EXPECT_LE(reads, device_byte_limit / stream_buffer_size + 1u) << c.name;
            }
        }
    }
}

TEST(Loader, FileNameFillingTheWholeTail)
{
    // 125 characters after the blank: the last one must reach DOS too.
    std::string name = "C:\\";
    while (name.size() < 120)
        name += "ABCDEFGH\\";
    name = name.substr(0, 120) + "L.TXT";
    ASSERT_EQ(name.size() + 1, 126u);
    sim_result r = sim_run(config_with(" " + name, name, "DIR red blue\n"));
    EXPECT_EQ(r.output, banner_line + dos_lines("DIR red blue\n"));
    EXPECT_EQ(steps(r)[1], "3D00 " + name);
}
