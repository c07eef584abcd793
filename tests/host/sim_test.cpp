// The test bed itself. The DOS entry checks the memory block in assembly,
// so only the real binary shows that check (the emulator's
// StartUp.MemoryCheckAgainstTheBlockEnd); the test bed has a stand-in so
// that host runs start only where the entry would let the program start.
// This tests the stand-in, not the program.
#include <gtest/gtest.h>

#include "tests/shared/sim_helpers.h"

TEST(TestBed, MemoryGateStopsAShortBlockBeforeTheProgram)
{
    sim_config c = config_with(" KEYS.TXT", "KEYS.TXT", "DIR red blue\n");
    c.block_paragraphs = (uint16_t)(c.image_paragraphs - 1);
    sim_result r = sim_run(c);
    EXPECT_EQ(r.end, sim_end::terminated);
    EXPECT_EQ(r.status, 254);
    EXPECT_EQ(r.output, "Not enough memory");
    EXPECT_EQ(r.calls, (std::vector<std::string>{"09", "4C FE"})) << "the program never ran";

    // A block exactly the image's size passes, and the program runs.
    c.block_paragraphs = c.image_paragraphs;
    r = sim_run(c);
    ASSERT_FALSE(r.calls.empty());
    EXPECT_EQ(r.calls.front(), "4400 1");
    EXPECT_EQ(r.end, sim_end::kept);
}
