#include <gtest/gtest.h>

#include "sim_helpers.h"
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
    // Standard output was closed for the keep: the console is told.
    EXPECT_EQ(r.output, banner_line + dos_lines("DIR red blue\n"));
    EXPECT_EQ(r.console, "cannot stay resident\r\n");
    far_ptr v = sim_vector(timer_tick_vector);
    EXPECT_EQ(v.segment, 0xF000);
    EXPECT_EQ(v.offset, 0xFF53);
    std::vector<std::string> s = steps(r);
    ASSERT_GE(s.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(s.end() - 5, s.end()),
              (std::vector<std::string>{"31 00 0200", "25 1C F000:FF53", "3D01 CON", "3E 0", "4C 01"}));
}

// Whatever the parent left open is closed just before the keep, after the
// last byte of the echo went out: a redirected echo file, the extra
// console handle some shells hand over, handles above a free one.
TEST(Install, EveryOpenHandleIsClosedJustBeforeTheKeep)
{
    const uint8_t free = handle_unused;
    const struct case_t {
        const char *name;
        std::vector<uint8_t> handles;
        uint16_t count;
        std::vector<std::string> closes;
    } cases[] = {
        {"the five standard ones", {1, 1, 1, 0, 2}, 20, {"3E 0", "3E 1", "3E 2", "3E 3", "3E 4"}},
        {"echo redirected, a sixth on CON, one past a gap",
         {1, 7, 1, 0, 2, 1, free, free, free, 9}, 20,
         {"3E 0", "3E 1", "3E 2", "3E 3", "3E 4", "3E 5", "3E 9"}},
        {"standard ones closed by the parent", {free, free, free, 0, 2}, 20, {"3E 3", "3E 4"}},
        {"entries past the table's size are not handles", {1, 1, 1, 0, 2, 1, free, 1}, 7,
         {"3E 0", "3E 1", "3E 2", "3E 3", "3E 4", "3E 5"}},
    };
    for (const case_t &k : cases) {
        for (bool console : {true, false}) {
            sim_config c = config_with(" KEYS.TXT", "KEYS.TXT", "DIR red blue\n");
            c.handles = k.handles;
            c.handle_count = k.count;
            c.stdout_is_console = console;
            sim_result r = sim_run(c);
            EXPECT_EQ(r.end, sim_end::kept) << k.name;
            if (k.handles[1] != free) {
                EXPECT_EQ(r.output, banner_line + dos_lines("DIR red blue\n")) << k.name;
            }
            // The calls from the last write on: the closes, then the keep.
            size_t last_write = 0;
            for (size_t i = 0; i < r.calls.size(); ++i)
                if (r.calls[i] == "02" || r.calls[i].rfind("40", 0) == 0 || r.calls[i].rfind("4A", 0) == 0)
                    last_write = i;
            std::vector<std::string> after(r.calls.begin() + (long)last_write + 1, r.calls.end());
            std::vector<std::string> want = k.closes;
            want.push_back("31 00 0200");
            EXPECT_EQ(after, want) << k.name << (console ? ", console" : ", file");
            for (uint16_t h = 0; h < sim_handle_count; ++h)
                EXPECT_EQ(sim_psp_bytes[sim_handle_table + h], h < k.count || h >= k.handles.size() ? free : k.handles[h])
                    << k.name << ": handle " << h;
            EXPECT_EQ(sim_open_handles(), 0u) << k.name;
        }
    }
}
