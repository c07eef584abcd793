#include <gtest/gtest.h>

#include <string>

#include "tests/shared/sim_helpers.h"
#include "keywords/color_names.h"
#include "keywords/keyword_table.h"

namespace {

struct color_case {
    const char *name;
    int value;   // -1: no such colour
};

const color_case color_cases[] = {
    {"black", 0x00}, {"blue", 0x01}, {"green", 0x02}, {"cyan", 0x03},
    {"red", 0x04}, {"magenta", 0x05}, {"yellow", 0x06}, {"white", 0x07},
    {"+black", 0x08}, {"+blue", 0x09}, {"+green", 0x0A}, {"+cyan", 0x0B},
    {"+red", 0x0C}, {"+magenta", 0x0D}, {"+yellow", 0x0E}, {"+white", 0x0F},
    {"bblack", 0x80}, {"bblue", 0x81}, {"bgreen", 0x82}, {"bcyan", 0x83},
    {"bred", 0x84}, {"bmagenta", 0x85}, {"byellow", 0x86}, {"bwhite", 0x87},
    {"+bblack", 0x88}, {"+bblue", 0x89}, {"+bgreen", 0x8A}, {"+bcyan", 0x8B},
    {"+bred", 0x8C}, {"+bmagenta", 0x8D}, {"+byellow", 0x8E}, {"+bwhite", 0x8F},
    {"RED", 0x04}, {"+BMagenta", 0x8D}, {"bWhItE", 0x87},
    {"", -1}, {"re", -1}, {"reds", -1}, {"b+red", -1}, {"+ red", -1},
    {"grey", -1}, {"+bmagentaX", -1}, {"\xC5red", -1},
    {"r\xC5" "d", -1},   // no folding beyond ASCII
};

} // namespace

TEST(Colors, LooksUpEveryNameIgnoringAsciiCase)
{
    for (const color_case &c : color_cases) {
        uint8_t value = 0x5A;
        bool found = lookup_color(c.name, &value);
        EXPECT_EQ(found, c.value >= 0) << c.name;
        EXPECT_EQ(value, found ? c.value : 0x5A) << c.name << ": untouched when unmatched";
    }
}

// Every row of the program's table, a synonym added later too, is found
// as written and in capitals, and gives its own value: no row hides
// behind an earlier one.
TEST(Colors, EveryRowOfTheTableIsFound)
{
    for (const color_name &row : color_names) {
        std::string upper = row.name;
        for (char &c : upper)
            c = c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
        for (const std::string &name : {std::string(row.name), upper}) {
            uint8_t value = 0x5A;
            EXPECT_TRUE(lookup_color(name.c_str(), &value)) << name;
            EXPECT_EQ(value, row.value) << name;
        }
    }
}

TEST(Colors, ResolvedIntoTheTableUnmatchedStayZero)
{
    sim_run(config_with(" K", "K",
        "a +YELLOW blue\n"
        "b nosuch +bwhite\n"
        "c red nosuch\n"));
    ASSERT_EQ(keyword_count, 3);
    const uint8_t fore[] = {0x0E, 0x00, 0x04};
    const uint8_t back[] = {0x01, 0x8F, 0x00};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(keyword_table[i].fore_attr, fore[i]) << i;
        EXPECT_EQ(keyword_table[i].back_attr, back[i]) << i;
    }
}
