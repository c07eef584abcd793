#include <gtest/gtest.h>

#include "tests/shared/sim_helpers.h"
#include "startup/startup.h"
#include "tests/shared/link_map.h"

#include <algorithm>

// What the resize leaves behind: the block, the memory-top field at PSP:2
// and the size handed to 31h. The memory-top field is written before the
// resize, so a refusal must put it back.
TEST(Install, ResizeAcceptedRefusedOrNothingToShrink)
{
    const struct {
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
    for (const auto &k : cases) {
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
        EXPECT_EQ(sim_block_paragraphs(), k.kept) << k.name;
        EXPECT_EQ(psp_memory_top(), c.psp + k.kept) << k.name;
    }
}

// The real KROMALT.COM's layout on the test bed's DOS, which loads a .COM
// only into a block that holds its PSP and the file (as FreeDOS, whose LH
// takes the first upper block that size): the file reaches the end of the
// image, so every block the file is loaded into is enough, and no start
// where DOS loaded it says "Not enough memory".
TEST(Install, EveryBlockDosLoadsTheFileIntoIsEnough)
{
    std::ifstream com(KROMALT_COM, std::ios::binary | std::ios::ate);
    ASSERT_TRUE(com) << KROMALT_COM;
    const uint16_t file = (uint16_t)((0x100 + (long)com.tellg() + 15) / 16);
    const std::map<std::string, uint32_t> map = link_map_symbols(KROMALT_MAP);
    ASSERT_TRUE(map.count("image_paragraphs") && map.count("keyword_table")) << KROMALT_MAP;
    const uint16_t image = (uint16_t)map.at("image_paragraphs");
    EXPECT_GE(file, image) << "the file ends before the memory the start needs";
    for (uint16_t block = (uint16_t)(file - 1); block <= std::max(file, image) + 2; ++block) {
        sim_config c = config_with(" KEYS.TXT", "KEYS.TXT", "DIR red blue\n");
        c.file_paragraphs = file;
        c.image_paragraphs = image;
        c.resident_fixed_paragraphs = (uint16_t)(map.at("keyword_table") / 16);
        c.block_paragraphs = block;
        sim_result r = sim_run(c);
        if (block < file) {
            EXPECT_EQ(r.end, sim_end::not_loaded) << block;
            EXPECT_TRUE(r.calls.empty()) << block;
            continue;
        }
        EXPECT_EQ(r.end, sim_end::kept) << "a block of " << block << " paragraphs: " << r.output;
        EXPECT_EQ(r.status, 0) << block;
        EXPECT_EQ(r.output, banner_line + dos_lines("DIR red blue\n")) << block;
    }
}

// Only the loaded entries stay: the table is the resident part's last, and
// the size kept ends at its last loaded entry, rounded up to a paragraph.
TEST(Install, KeptSizeFollowsTheEntriesLoaded)
{
    const struct {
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
    for (const auto &k : cases) {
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
        const std::vector<std::string> s = steps(r);
        const auto hook = std::find(s.begin(), s.end(), "25 1C 1000:0123");
        EXPECT_NE(std::find(s.begin(), hook, "49 0F80"), hook) << refuse;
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
    // Standard output was closed for the keep: the console, opened afresh
    // as handles 0 and 1, is told; 4Ch closes them again.
    EXPECT_EQ(r.output, banner_line + dos_lines("DIR red blue\n"));
    EXPECT_EQ(r.console, "cannot stay resident\r\n");
    far_ptr v = sim_vector(timer_tick_vector);
    EXPECT_EQ(v.segment, 0xF000);
    EXPECT_EQ(v.offset, 0xFF53);
    std::vector<std::string> s = steps(r);
    ASSERT_GE(s.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(s.end() - 5, s.end()),
              (std::vector<std::string>{"31 00 0202", "25 1C F000:FF53", "3D01 CON", "3D01 CON", "4C 01"}));
}

// Whatever the parent left open is closed just before the hook, after the
// last byte of the echo went out: a redirected echo file, the extra
// console handle some shells hand over, handles above a free one.
TEST(Install, EveryOpenHandleIsClosedJustBeforeTheHook)
{
    const uint8_t free = handle_unused;
    const struct {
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
    for (const auto &k : cases) {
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
            // The calls from the last write to the hook: the closes.
            size_t last_write = 0;
            for (size_t i = 0; i < r.calls.size(); ++i)
                if (r.calls[i] == "02" || r.calls[i].rfind("40", 0) == 0)
                    last_write = i;
            const auto look = std::find(r.calls.begin(), r.calls.end(), "35 1C");
            const auto handlers = std::find(r.calls.begin(), r.calls.end(), "25 24 1000:011E");
            std::vector<std::string> closes(std::max(r.calls.begin() + (long)last_write, handlers) + 1, look);
            EXPECT_EQ(closes, k.closes) << k.name << (console ? ", console" : ", file");
            for (uint16_t h = 0; h < sim_handle_count; ++h)
                EXPECT_EQ(sim_psp_bytes[sim_handle_table + h], h < k.count || h >= k.handles.size() ? free : k.handles[h])
                    << k.name << ": handle " << h;
            EXPECT_EQ(sim_open_handles(), 0u) << k.name;
        }
    }
}

// Once the tick is hooked, nothing may end the program before it is
// resident: an end would leave the vector pointing into freed memory. The
// only calls after the hook are the 4Ah and the keep, and every call from
// the first close on runs with the program's own INT 23h and INT 24h.
TEST(Install, NothingThatCanEndTheStartComesAfterTheHook)
{
    for (const char *file : {"DIR red blue\n", ""}) {
        sim_config c = config_with(" KEYS.TXT", "KEYS.TXT", file);
        c.environment = 0x0F80;
        c.stdout_is_console = false;
        c.handles = {1, 7, 1, 0, 2, 1};
        const sim_result r = sim_run(c);
        ASSERT_EQ(r.end, sim_end::kept);
        const auto begin = r.calls.begin(), end = r.calls.end();
        const auto hook = std::find(begin, end, "25 1C 1000:0123");
        ASSERT_NE(hook, end);
        for (auto call = hook + 1; call != end; ++call)
            EXPECT_TRUE(call->rfind("4A ", 0) == 0 || call->rfind("31 ", 0) == 0) << *call;
        const auto own_break = std::find(begin, end, "25 23 1000:0120");
        const auto own_critical_error = std::find(begin, end, "25 24 1000:011E");
        ASSERT_NE(own_break, end);
        ASSERT_NE(own_critical_error, end);
        // The keyword file is read with the parent's handlers, so that a
        // person still answers a disk's critical error; everything after
        // can end the start no more.
        for (auto call = own_break; call != end; ++call)
            EXPECT_NE(call->rfind("3F ", 0), 0u) << *call;
        for (auto call = begin; call != std::max(own_break, own_critical_error); ++call)
            EXPECT_TRUE(call->rfind("3E 0", 0) != 0 && call->rfind("40 ", 0) != 0 && call->rfind("49 ", 0) != 0)
                << *call;
    }
}

// A Ctrl-C that DOS sees at any call of a start, and a critical error
// answered Abort at any close, leave the machine as it was or the copy
// resident: never the vector hooked by a program that DOS then ended.
TEST(Install, AStartThatDosEndsLeavesTheTickAsItWas)
{
    sim_config c = config_with(" KEYS.TXT", "KEYS.TXT", "DIR red blue\n");
    c.environment = 0x0F80;
    c.stdout_is_console = false;
    c.handles = {1, 7, 1, 0, 2, 1};
    const std::vector<std::string> calls = sim_run(c).calls;
    const far_ptr bios = {0xFF53, 0xF000};
    bool ignored = false, failed = false;
    for (unsigned at = 1; at <= calls.size(); ++at) {
        for (bool critical_error : {false, true}) {
            if (critical_error && calls[at - 1].rfind("3E ", 0) != 0)
                continue;
            sim_config k = c;
            (critical_error ? k.critical_error_at_call : k.break_at_call) = at;
            const sim_result r = sim_run(k);
            const far_ptr tick = sim_vector(timer_tick_vector);
            const std::string row = calls[at - 1] + (critical_error ? ", critical error" : ", Ctrl-C");
            if (r.end == sim_end::kept) {
                EXPECT_TRUE(tick.segment == sim_handler_address.segment && tick.offset == sim_handler_address.offset)
                    << row;
                EXPECT_EQ(sim_ticks(1), 1u) << row;
            } else {
                EXPECT_EQ(r.end, sim_end::ended_by_dos) << row;
                EXPECT_TRUE(tick.segment == bios.segment && tick.offset == bios.offset) << row;
            }
            ignored |= std::find(r.calls.begin(), r.calls.end(), "^C: ignored") != r.calls.end();
            failed |= std::find(r.calls.begin(), r.calls.end(), "critical error: Fail") != r.calls.end();
        }
    }
    EXPECT_TRUE(ignored && failed) << "the program's own handlers were never asked";
}
