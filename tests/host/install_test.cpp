#include <gtest/gtest.h>

#include "sim_helpers.h"
#include "startup/startup.h"

TEST(Install, ShrinksToTheImageAndWritesTheMemoryTop)
{
    sim_config c = config_with(" x y");
    c.block_paragraphs = 0x8000;
    c.resident_image_paragraphs = 0x01A3;
    sim_result r = sim_run(c);
    EXPECT_EQ(r.kept_paragraphs, 0x01A3);
    EXPECT_EQ(resident_paragraphs, 0x01A3);
    EXPECT_EQ(sim_block_paragraphs(), 0x01A3);
    EXPECT_EQ(psp_memory_top(), c.psp + 0x01A3);
}

TEST(Install, RefusedResizeKeepsTheWholeBlock)
{
    sim_config c = config_with(" x y");
    c.block_paragraphs = 0x8000;
    c.refuse_resize = true;
    sim_result r = sim_run(c);
    EXPECT_EQ(r.end, sim_end::kept);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.kept_paragraphs, 0x8000);   // never 0FFFFh
    EXPECT_EQ(psp_memory_top(), c.psp + 0x8000) << "memory-top field put back";
}

TEST(Install, KeepThatReturnsUnhooksAndFails)
{
    sim_config c = config_with(" KEYS.TXT", "KEYS.TXT", "DIR red blue\n");
    c.keep_returns = true;
    c.stdout_is_console = false;
    sim_result r = sim_run(c);
    EXPECT_EQ(r.end, sim_end::terminated);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.output, banner_line + dos_lines("DIR red blue\ncannot stay resident\n"));
    far_ptr v = sim_vector(timer_tick_vector);
    EXPECT_EQ(v.segment, 0xF000);
    EXPECT_EQ(v.offset, 0xFF53);
    std::vector<std::string> s = steps(r);
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(s[s.size() - 2], "25 1C F000:FF53");
    EXPECT_EQ(s.back(), "4C 01");
}
