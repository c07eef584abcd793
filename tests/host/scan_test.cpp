#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/shared/sim_helpers.h"
#include "tests/shared/reference_tick.h"
#include "tests/shared/scan_cases.h"
#include "keywords/keyword_table.h"
#include "resident/scan.h"
#include "startup/startup.h"
#include "text_page.h"

namespace {


class Scan : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed with a keyword file, so screen_end is set; the tests
        // then fill the table themselves.
        sim_run(config_with(" K", "K", ""));
        ASSERT_EQ(screen_end.offset, 0x0F9F);
        blank_page();
    }

    void blank_page()
    {
        // Every attribute byte distinct from its neighbours, so that a
        // stray write shows.
        for (int i = 0; i < text_page_bytes; i += 2) {
            sim_text_page[i] = ' ';
            sim_text_page[i + 1] = (uint8_t)(0x40 + i / 2 % 100);
        }
    }

    static void set_keywords(const std::vector<std::string> &words, uint8_t fore = 0x0E, uint8_t back = 0x01)
    {
        std::memset(&keyword_table, 0, sizeof keyword_table);
        for (size_t i = 0; i < words.size(); ++i) {
            std::strcpy(keyword_table[i].keyword_text, words[i].c_str());
            keyword_table[i].fore_attr = (uint8_t)(fore - i);
            keyword_table[i].back_attr = back;
        }
        keyword_count = (uint8_t)words.size();
    }

    static void put(int cell, const std::string &text)
    {
        for (size_t i = 0; i < text.size(); ++i)
            sim_text_page[2 * (cell + i)] = (uint8_t)text[i];
    }

    // Runs one tick and returns the cells whose attribute byte changed,
    // checking that nothing but attribute bytes changed.
    std::set<int> tick_and_collect(uint8_t attr)
    {
        reference_page before;
        std::memcpy(before.bytes, sim_text_page, text_page_bytes);
        EXPECT_EQ(sim_ticks(1), 1u);
        EXPECT_FALSE(sim_page_fault);
        std::set<int> painted;
        for (int i = 0; i < text_page_bytes; ++i) {
            if (sim_text_page[i] == before.bytes[i])
                continue;
            EXPECT_EQ(i % 2, 1) << "character byte changed at " << i;
            EXPECT_EQ(sim_text_page[i], attr);
            painted.insert(i / 2);
        }
        return painted;
    }
};

} // namespace

TEST_F(Scan, FixturePages)
{
    for (const page_case &c : page_cases) {
        blank_page();
        set_keywords({c.keyword});
        put(c.cell, c.text);
        EXPECT_EQ(tick_and_collect(0x1E), c.painted) << c.keyword << " on " << c.text << " at " << c.cell;
        // The same on every pass: painting changes no character.
        EXPECT_EQ(tick_and_collect(0x1E), std::set<int>{}) << "repainting writes the same value";
    }
}

// Through the loader, as a start resolves the names.
TEST_F(Scan, AttributeComposedFromTheColours)
{
    for (const attribute_case &c : attribute_cases) {
        sim_run(config_with(" K", "K", std::string("DIR ") + c.fore + " " + c.back + "\r\n"));
        blank_page();
        put(100, "DIR");
        // The whole attribute byte on each of the keyword's three cells,
        // and on none beside them.
        EXPECT_EQ(tick_and_collect(c.attr), (std::set<int>{100, 101, 102})) << c.fore;
    }
}

TEST_F(Scan, KeywordsTakeTurns)
{
    set_keywords({"one", "two", "six"});
    put(0, "one two six");
    const std::set<int> cells[] = {{0, 1, 2}, {4, 5, 6}, {8, 9, 10}};
    for (int pass = 0; pass < 7; ++pass) {
        int k = pass % 3;
        EXPECT_EQ(scan_state.current_keyword, k);
        // Each pass paints only its own keyword.
        for (int i = 1; i < text_page_bytes; i += 2)
            sim_text_page[i] = 0x07;
        EXPECT_EQ(tick_and_collect((uint8_t)(0x1E - k)), cells[k]) << "pass " << pass;
    }
}

TEST_F(Scan, LastPassWinsOnSharedCells)
{
    set_keywords({"abc", "bc"});
    put(0, "abc");
    const uint8_t expected[][3] = {{0x1E, 0x1E, 0x1E}, {0x1E, 0x1D, 0x1D}, {0x1E, 0x1E, 0x1E}};
    for (const auto &attrs : expected) {
        sim_ticks(1);
        for (int cell = 0; cell < 3; ++cell)
            EXPECT_EQ(sim_text_page[2 * cell + 1], attrs[cell]);
    }
}

TEST_F(Scan, EmptyTablePaintsNothingEvenOnNulCells)
{
    set_keywords({});
    std::memset(sim_text_page, 0, text_page_bytes);
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_EQ(tick_and_collect(0), std::set<int>{});
        EXPECT_EQ(scan_state.current_keyword, 0);
    }
}

// Only in the colour text modes is B800h the screen's text; in any other
// mode, monochrome 7 included, the page is left alone and the keywords
// still take their turns.
TEST_F(Scan, TextModesOnly)
{
    set_keywords({"ab", "cd"});
    put(0, "ab cd");
    for (int mode = 0; mode < 256; ++mode) {
        const bool text = mode <= 3;
        const std::set<int> none, first{0, 1}, second{3, 4};
        sim_video_mode = (uint8_t)mode;
        scan_state.current_keyword = 0;
        for (int i = 1; i < text_page_bytes; i += 2)
            sim_text_page[i] = 0x07;
        EXPECT_EQ(tick_and_collect(0x1E), text ? first : none) << mode;
        EXPECT_EQ(scan_state.current_keyword, 1) << mode;
        EXPECT_EQ(tick_and_collect(0x1D), text ? second : none) << mode;
        EXPECT_EQ(scan_state.current_keyword, 0) << mode;
    }
}

TEST_F(Scan, ScreenEndAnywhere)
{
    for (const screen_end_case &c : screen_end_cases) {
        blank_page();
        set_keywords({c.keyword});
        put(c.cell, c.text);
        screen_end = far_ptr{c.offset, c.segment};
        EXPECT_EQ(tick_and_collect(0x1E), c.painted)
            << c.keyword << " with the end at " << std::hex << c.segment << ":" << c.offset;
    }
}

// Whatever the end, the keywords take their turns.
TEST_F(Scan, TheTurnMovesOnWithANullEnd)
{
    set_keywords({"ab", "cd"});
    put(0, "ab cd");
    screen_end = far_ptr{};
    EXPECT_EQ(tick_and_collect(0x1E), std::set<int>{});
    EXPECT_EQ(scan_state.current_keyword, 1);
    EXPECT_EQ(tick_and_collect(0x1D), std::set<int>{});
    EXPECT_EQ(scan_state.current_keyword, 0);
}

// On the test bed the pass is the reference itself, so this holds what
// the tick body does around it: the turn, the end of the scan from
// screen_end, the attribute from the colours.
TEST_F(Scan, TheTickBodyMatchesTheReferenceTickOnRandomPages)
{
    std::mt19937 random(1234);
    const far_ptr ends[] = {{0x0F9F, 0xB800}, {0, 0}, {0x8F9F, 0xB000}, {0xFFFF, 0xB800}, {0x0F98, 0xB800},
                            {0x0F9B, 0xB800}, {0x0002, 0xB800}, {0x0000, 0xB800}, {0x7FFF, 0xB000}};
    // Keywords draw from the first three and sometimes the last; pages
    // from all five, NUL included.
    const char alphabet[5] = {'a', 'b', 'a', '\0', '\xC4'};
    for (int round = 0; round < 400; ++round) {
        std::vector<std::string> words;
        int count = (int)(random() % 4);
        for (int i = 0; i < count; ++i) {
            std::string w;
            int len = 1 + (int)(random() % 4);
            for (int j = 0; j < len; ++j)
                w += random() % 8 == 0 ? alphabet[4] : alphabet[random() % 3];
            words.push_back(w);
        }
        set_keywords(words, (uint8_t)random(), (uint8_t)random());
        screen_end = ends[random() % (sizeof ends / sizeof ends[0])];
        for (int i = 0; i < text_page_bytes; ++i)
            sim_text_page[i] = (i % 2 == 0) ? (uint8_t)alphabet[random() % 5] : (uint8_t)random();

        for (int pass = 0; pass < 3; ++pass) {
            reference_page expected;
            std::memcpy(expected.bytes, sim_text_page, text_page_bytes);
            uint8_t current = scan_state.current_keyword;
            reference_pass(expected, current);
            sim_ticks(1);
            ASSERT_EQ(std::memcmp(expected.bytes, sim_text_page, text_page_bytes), 0)
                << "round " << round << " pass " << pass;
            ASSERT_EQ(scan_state.current_keyword, current);
            ASSERT_FALSE(sim_page_fault);
        }
    }
}
