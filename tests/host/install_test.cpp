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
        c.resident_image_paragraphs = k.resident;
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
