#include <gtest/gtest.h>

#include "tests/shared/sim_helpers.h"
#include "startup/startup.h"

// What the resize leaves behind: the block, the memory-top field at PSP:2
// and the size handed to 31h. The memory-top field is written before the
// resize, so a refusal must put it back.
TEST(Install, ResizeAcceptedRefusedOrNothingToShrink)
{
    const struct case_t {
        const char *name;
        uint16_t block, image, resident;
        bool refuse;
        std::vector<std::string> resizes;   // the 4Ah calls made
        uint16_t kept;
    } cases[] = {
        {"accepted", 0x8000, 0x0280, 0x01A3, false, {"4A 1000 01A3"}, 0x01A3},
        {"refused: the whole block kept, never 0FFFFh", 0x8000, 0x0280, 0x0200, true, {"4A 1000 0200"}, 0x8000},
        {"block exactly the image: the transient part still goes back", 0x0280, 0x0280, 0x0200, false,
         {"4A 1000 0200"}, 0x0200},
        {"nothing to shrink: no resize", 0x0200, 0x0200, 0x0200, false, {}, 0x0200},
    };
    for (const case_t &k : cases) {
        sim_config c = config_with(" x y");
        c.block_paragraphs = k.block;
        c.image_paragraphs = k.image;
        c.resident_fixed_paragraphs = k.resident;
        c.refuse_resize = k.refuse;
        sim_result r = sim_run(c);
        std::vector<std::string> resizes;
        for (const std::string &call : r.calls)
            if (call.rfind("4A", 0) == 0)
                resizes.push_back(call);
        EXPECT_EQ(resizes, k.resizes) << k.name;
        EXPECT_EQ(r.end, sim_end::kept) << k.name;
        EXPECT_EQ(r.status, 0) << k.name;
        EXPECT_EQ(r.kept_paragraphs, k.kept) << k.name;
        EXPECT_EQ(resident_paragraphs, k.kept) << k.name;
        EXPECT_EQ(sim_block_paragraphs(), k.kept) << k.name;
        EXPECT_EQ(psp_memory_top(), c.psp + k.kept) << k.name;
    }
}

// Only the loaded entries stay: the table is the resident part's last, and
// the size kept ends at its last loaded entry, rounded up to a paragraph.
TEST(Install, KeptSizeFollowsTheEntriesLoaded)
{
    const struct case_t {
        const char *name, *tail, *file;
        uint16_t extra;   // paragraphs kept past the fixed part
    } cases[] = {
        {"no file", " NOFILE.TXT", "", 0},
        {"two words", " KEYS.TXT more", "a red blue\n", 0},
        {"empty file", " KEYS.TXT", "", 0},
        {"one entry: 24 bytes", " KEYS.TXT", "a red blue\n", 2},
        {"two entries: 48 bytes", " KEYS.TXT", "a red blue\nb red blue\n", 3},
        {"seven, as the example: 168 bytes", " KEYS.TXT", "a red blue\nb red blue\nc red blue\nd red blue\n"
                                                          "e red blue\nf red blue\ng red blue\n", 11},
    };
    for (const case_t &k : cases) {
        sim_config c = config_with(k.tail, "KEYS.TXT", k.file);
        sim_result r = sim_run(c);
        EXPECT_EQ(r.end, sim_end::kept) << k.name;
        EXPECT_EQ(r.kept_paragraphs, c.resident_fixed_paragraphs + k.extra) << k.name;
        EXPECT_EQ(sim_block_paragraphs(), r.kept_paragraphs) << k.name;
    }
    std::string full;
    for (int i = 0; i < 40; ++i)
        full += "word" + std::to_string(i) + " red blue\n";
    sim_config c = config_with(" KEYS.TXT", "KEYS.TXT", full);
    sim_result r = sim_run(c);
    ASSERT_EQ(keyword_count, keyword_capacity);
    EXPECT_EQ(r.kept_paragraphs, c.resident_fixed_paragraphs + keyword_capacity * 24 / 16) << "a full table";
}

// The environment goes back to DOS before the vector is hooked, and
// PSP:2Ch then says there is none; refused, both stay as they were.
TEST(Install, EnvironmentGivenBackOrLeftAsItWas)
{
    for (bool refuse : {false, true}) {
        sim_config c = config_with(" KEYS.TXT", "KEYS.TXT", "a red blue\n");
        c.environment = 0x0F80;
        c.refuse_free = refuse;
        sim_result r = sim_run(c);
        EXPECT_EQ(r.end, sim_end::kept) << refuse;
        EXPECT_EQ(r.status, 0) << refuse;
        EXPECT_EQ(steps(r), (std::vector<std::string>{
            "4400 1", "3D00 KEYS.TXT", "4400 5", "3E 5",
            "49 0F80", "35 1C", "25 1C 1000:0123", "4A 1000 0202", "31 00 0202"})) << refuse;
        EXPECT_EQ(psp_environment(), refuse ? 0x0F80 : 0) << refuse;
        EXPECT_EQ(r.kept_paragraphs, 0x0202) << refuse;
        EXPECT_EQ(sim_vector(timer_tick_vector).offset, sim_handler_address.offset) << refuse;
    }
    // None to give back: no call.
    sim_result r = sim_run(config_with(" a b"));
    for (const std::string &call : r.calls)
        EXPECT_NE(call.rfind("49", 0), 0u) << call;
}

TEST(Install, KeepThatReturnsUnhooksAndFails)
{
    sim_config c = config_with(" KEYS.TXT", "KEYS.TXT", "DIR red blue\n");
    c.keep_returns = true;
    c.stdout_is_console = false;
    sim_result r = sim_run(c);
    EXPECT_EQ(r.end, sim_end::terminated);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, banner_line + dos_lines("DIR red blue\ncannot stay resident\n"));
    far_ptr v = sim_vector(timer_tick_vector);
    EXPECT_EQ(v.segment, 0xF000);
    EXPECT_EQ(v.offset, 0xFF53);
    std::vector<std::string> s = steps(r);
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(s[s.size() - 2], "25 1C F000:FF53");
    EXPECT_EQ(s.back(), "4C 01");
}
