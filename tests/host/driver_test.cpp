#include <gtest/gtest.h>

#include "tests/shared/sim_helpers.h"
#include "resident/scan.h"
#include "keywords/keyword_table.h"
#include "startup/startup.h"
#include "startup/messages.h"

namespace {

const std::string usage_screen = usage_text;

} // namespace

TEST(Driver, NoWordShowsUsageAndEndsWithZero)
{
    for (const char *tail : {"", "   "}) {
        sim_result r = sim_run(config_with(tail));
        EXPECT_EQ(r.end, sim_end::terminated);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output, banner_line + dos_lines(usage_screen));
        EXPECT_EQ(steps(r), (std::vector<std::string>{"4400 1", "4C 00"}));
        far_ptr v = sim_vector(timer_tick_vector);
        EXPECT_TRUE(v.segment == 0xF000 && v.offset == 0xFF53) << "nothing hooked";
    }
}

TEST(Driver, UsageExamplesAreValidGroups)
{
    // The usage screen's own examples, fed back as a keyword file.
    sim_result r = sim_run(config_with(" K", "K",
        "keywrd1 red white\nkeywrd2 +bgreen black\nkeywrd3 +cyan magenta\n"));
    ASSERT_EQ(keyword_count, 3);
    EXPECT_EQ(keyword_table[0].fore_attr, 0x04);
    EXPECT_EQ(keyword_table[0].back_attr, 0x07);
    EXPECT_EQ(keyword_table[1].fore_attr, 0x8A);
    EXPECT_EQ(keyword_table[1].back_attr, 0x00);
    EXPECT_EQ(keyword_table[2].fore_attr, 0x0B);
    EXPECT_EQ(keyword_table[2].back_attr, 0x05);
}

TEST(Driver, OneWordLoadsEchoesAndStaysResident)
{
    sim_config c = config_with(" KEYS.TXT", "KEYS.TXT", "DIR +yellow blue\r\nVER red black\r\n");
    sim_result r = sim_run(c);
    EXPECT_EQ(r.end, sim_end::kept);
    EXPECT_EQ(r.status, 0);
    // Two entries of 24 bytes stay beside the fixed part: 3 paragraphs.
    EXPECT_EQ(r.kept_paragraphs, c.resident_fixed_paragraphs + 3);
    EXPECT_EQ(r.output, banner_line + dos_lines("DIR +yellow blue\nVER red black\n"));
    EXPECT_EQ(steps(r), (std::vector<std::string>{
        "4400 1",                       // standard output: console or file
        "3D00 KEYS.TXT", "4400 5",      // the loader's open and its device check
        "3E 5",                         // the driver closes the stream
        "25 23 1000:0120", "25 24 1000:011E",     // nothing ends it from here on
        "3E 0", "3E 1", "3E 2", "3E 3", "3E 4",   // nothing left open
        "35 1C", "25 1C 1000:0123",     // hooked before the block shrinks
        "4A 1000 0203", "31 00 0203"}));
    EXPECT_EQ(screen_end.segment, 0xB800);
    EXPECT_EQ(screen_end.offset, 0x0F9F);
    EXPECT_EQ(old_tick_vector.segment, 0xF000);
    EXPECT_EQ(old_tick_vector.offset, 0xFF53);
    EXPECT_EQ(sim_open_handles(), 0u);
    EXPECT_EQ(sim_block_paragraphs(), c.resident_fixed_paragraphs + 3);
    EXPECT_EQ(sim_psp_bytes[2] | sim_psp_bytes[3] << 8, 0) << "the test bed keeps the field apart";
}

TEST(Driver, TwoOrMoreWordsGoResidentWithNothingLoaded)
{
    for (const char *tail : {" KEYS.TXT extra", " \"A\"B", " a b c d e f g h i j k l m n o p q r s t u v"}) {
        sim_config c = config_with(tail, "KEYS.TXT", "DIR red blue\n");
        sim_result r = sim_run(c);
        EXPECT_EQ(r.end, sim_end::kept) << tail;
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output, banner_line);
        EXPECT_EQ(steps(r), (std::vector<std::string>{
            "4400 1", "25 23 1000:0120", "25 24 1000:011E",
            "3E 0", "3E 1", "3E 2", "3E 3", "3E 4", "35 1C", "25 1C 1000:0123", "4A 1000 0200", "31 00 0200"}));
        EXPECT_EQ(keyword_count, 0);
        EXPECT_EQ(screen_end.segment, 0);
        EXPECT_EQ(screen_end.offset, 0);
        EXPECT_EQ(r.kept_paragraphs, c.resident_fixed_paragraphs);
    }
}

TEST(Driver, MissingFileSaysSoOnceAndStillGoesResident)
{
    // The path reaches DOS as written, without its quotes.
    const struct { const char *tail, *path; } cases[] = {
        {" NOFILE.TXT", "NOFILE.TXT"},
        {" C:\\NO\\SUCH.TXT", "C:\\NO\\SUCH.TXT"},
        {" \"\"", ""},
    };
    for (const auto &c : cases) {
        sim_config config = config_with(c.tail);
        sim_result r = sim_run(config);
        EXPECT_EQ(r.end, sim_end::kept) << c.tail;
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.kept_paragraphs, config.resident_fixed_paragraphs);
        EXPECT_EQ(r.output, banner_line + dos_lines("filename error\n")) << c.tail;
        EXPECT_EQ(steps(r), (std::vector<std::string>{
            "4400 1", "3D00 " + std::string(c.path), "25 23 1000:0120", "25 24 1000:011E",
            "3E 0", "3E 1", "3E 2", "3E 3", "3E 4", "35 1C", "25 1C 1000:0123", "4A 1000 0200", "31 00 0200"})) << c.tail;
        EXPECT_EQ(keyword_count, 0);
        EXPECT_EQ(keyword_stream, nullptr);
        EXPECT_EQ(screen_end.offset, 0x0F9F);
    }
}

// Each run starts from zeroed static storage, as the DOS entry leaves it:
// the test bed clears the program's statics as one section, so a static a
// file gains later is covered too.
TEST(Driver, EachRunStartsFromZeroedStatics)
{
    sim_result r = sim_run(config_with(" KEYS.TXT", "KEYS.TXT", "DIR red blue\n"));
    ASSERT_EQ(r.end, sim_end::kept);
    ASSERT_EQ(keyword_count, 1);
    for (auto [object, size] : std::initializer_list<std::pair<const void *, size_t>>{
             {&keyword_table, sizeof keyword_table},
             {&keyword_count, 1}, {&keyword_stream, sizeof keyword_stream},
             {&screen_end, sizeof screen_end}, {&scan_state, sizeof scan_state}})
        EXPECT_TRUE(sim_is_program_static(object, size));

    r = sim_run(config_with(" a b"));
    EXPECT_EQ(keyword_count, 0);
    EXPECT_EQ(keyword_table[0].keyword_text[0], '\0');
    EXPECT_EQ(keyword_table[0].fore_attr, 0);
    EXPECT_EQ(screen_end.offset, 0);
    EXPECT_EQ(r.output, banner_line);
}
