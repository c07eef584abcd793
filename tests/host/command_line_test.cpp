#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "startup/command_line.h"

namespace {

struct split_case {
    const char *tail;
    std::vector<std::string> words;
};

std::vector<std::string> split(const std::string &text, int length_byte = -1)
{
    uint8_t tail[128] = {};
    std::memcpy(tail + 1, text.data(), text.size() > 127 ? 127 : text.size());
    tail[0] = (uint8_t)(length_byte >= 0 ? length_byte : (int)text.size());
    char *argv[max_words + 1] = {};
    uint8_t argc = split_command_tail(tail, argv);
    EXPECT_GE(argc, 1);
    EXPECT_LE(argc, max_words + 1);
    EXPECT_STREQ(argv[0], "");
    return std::vector<std::string>(argv + 1, argv + argc);
}

const split_case split_cases[] = {
    {"", {}},
    {"    ", {}},
    {" KEYS.TXT", {"KEYS.TXT"}},
    {"  C:\\DOS\\KEYS.TXT  ", {"C:\\DOS\\KEYS.TXT"}},
    {"a  b   c", {"a", "b", "c"}},
    {"\tKEYS.TXT", {"\tKEYS.TXT"}},                      // a tab is no separator
    {"a\tb", {"a\tb"}},
    {" \"MY KEYS.TXT\"", {"MY KEYS.TXT"}},
    {" \"A\"B", {"A", "B"}},                             // closing quote ends the word
    {" \"\"", {""}},
    {" \"\" x", {"", "x"}},
    {" \"never closed", {"never closed"}},
    {" \"say \\\"hi\\\"\"", {"say \"hi\""}},
    {" \"C:\\DIR\\F.TXT\"", {"C:\\DIR\\F.TXT"}},        // other backslashes stay
    {" \"end\\\\\"", {"end\\\""}},   // only the backslash before the quote goes
    {" \"trailing\\", {"trailing\\"}},
    {" ab\"cd\"", {"ab\"cd\""}},                         // a quote inside a word is plain
    {" a\\\"b", {"a\\\"b"}},
};

} // namespace

TEST(CommandLine, SplitsAsDosUsersExpect)
{
    for (const split_case &c : split_cases)
        EXPECT_EQ(split(c.tail), c.words) << "tail: [" << c.tail << "]";
}

TEST(CommandLine, TakesAtMostNineteenWords)
{
    std::string tail;
    std::vector<std::string> first;
    for (int i = 0; i < 25; ++i) {
        std::string w = "w" + std::to_string(i);
        tail += " " + w;
        if (i < max_words)
            first.push_back(w);
    }
    EXPECT_EQ(split(tail), first);
}

TEST(CommandLine, WalksOnlyTheLengthGiven)
{
    // Text past the length byte belongs to nobody.
    EXPECT_EQ(split("ab cd", 2), std::vector<std::string>{"ab"});
    EXPECT_EQ(split(" \"ab cd\"", 4), std::vector<std::string>{"ab"});
}

TEST(CommandLine, OverlongLengthByteIsTakenAs126)
{
    // 127 characters present, length byte 255: the walk must stop at 126
    // and the word end written in place must stay inside the tail.
    std::string text(127, 'x');
    uint8_t buffer[200];
    std::memset(buffer, 0xEE, sizeof buffer);
    uint8_t *tail = buffer + 8;
    tail[0] = 255;
    std::memcpy(tail + 1, text.data(), text.size());
    char *argv[max_words + 1] = {};
    ASSERT_EQ(split_command_tail(tail, argv), 2);
    EXPECT_EQ(std::string(argv[1]), std::string(126, 'x'));
    for (int i = 128; i < 192; ++i)
        EXPECT_EQ(tail[i], 0xEE) << "written past the tail at " << i;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(buffer[i], 0xEE);
}

TEST(CommandLine, RandomTailsStayInsideThePsp)
{
    std::mt19937 random(7);
    const char pieces[] = "  \"\\ab\t";
    for (int round = 0; round < 2000; ++round) {
        uint8_t psp[256];
        std::memset(psp, 0xEE, sizeof psp);
        uint8_t *tail = psp + 0x80;
        tail[0] = (uint8_t)random();
        for (int i = 1; i < 128; ++i)
            tail[i] = (uint8_t)pieces[random() % (sizeof pieces - 1)];
        uint8_t before[0x80];
        std::memcpy(before, psp, sizeof before);

        char *argv[max_words + 1] = {};
        uint8_t argc = split_command_tail(tail, argv);
        ASSERT_GE(argc, 1);
        ASSERT_LE(argc, max_words + 1);
        ASSERT_EQ(std::memcmp(before, psp, sizeof before), 0) << "wrote below the tail";
        for (uint8_t i = 1; i < argc; ++i) {
            const uint8_t *w = (const uint8_t *)argv[i];
            ASSERT_GT(w, tail);
            ASSERT_LE(w + std::strlen(argv[i]), tail + 1 + max_tail_length);
        }
    }
}
