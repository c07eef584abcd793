#include <gtest/gtest.h>

#include "tests/shared/install_cases.h"
#include "tests/shared/sim_helpers.h"
#include "keywords/keyword_table.h"
#include "startup/startup.h"
#include "tests/shared/link_map.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

// What the resize leaves behind: the block, the memory-top field at PSP:2
// and the size handed to 31h.
TEST(Install, ResizeAcceptedRefusedOrNothingToShrink)
{
    for (const resize_case &k : resize_cases) {
        sim_config c = config_with(" x y");
        c.block_paragraphs = k.block == block_size::larger ? 0x8000 : k.block == block_size::the_image ? 0x0280 : 0x0200;
        c.image_paragraphs = k.block == block_size::the_resident_part ? 0x0200 : 0x0280;
        c.resident_fixed_paragraphs = k.block == block_size::larger ? 0x01A3 : 0x0200;
        c.refuse_resize = k.refuse;
        sim_result r = sim_run(c);
        std::vector<std::string> resizes, want;
        for (const std::string &call : r.calls)
            if (call.rfind("4A", 0) == 0)
                resizes.push_back(call);
        if (k.resized) {
            char call[16];
            std::snprintf(call, sizeof call, "4A 1000 %04X", c.resident_fixed_paragraphs);
            want.push_back(call);
        }
        const uint16_t kept = k.whole_block_kept ? c.block_paragraphs : c.resident_fixed_paragraphs;
        EXPECT_EQ(resizes, want) << k.name;
        EXPECT_EQ(r.end, sim_end::kept) << k.name;
        EXPECT_EQ(r.status, 0) << k.name;
        EXPECT_EQ(r.kept_paragraphs, kept) << k.name;
        EXPECT_EQ(sim_block_paragraphs(), kept) << k.name;
        EXPECT_EQ(psp_memory_top(), c.psp + kept) << k.name;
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

TEST(Install, KeptSizeFollowsTheEntriesLoaded)
{
    std::ifstream example(KROMALT_EXAMPLES "/KEYWORDS.TXT", std::ios::binary);
    const std::string example_text((std::istreambuf_iterator<char>(example)), {});
    ASSERT_FALSE(example_text.empty());
    for (const kept_size_case &k : kept_size_cases(example_text)) {
        sim_config c = config_with(k.tail, "K.TXT", k.file);
        sim_result r = sim_run(c);
        EXPECT_EQ(r.end, sim_end::kept) << k.name;
        EXPECT_EQ(keyword_count, k.entries) << k.name;
        // The test bed's table starts on a paragraph.
        EXPECT_EQ(r.kept_paragraphs, c.resident_fixed_paragraphs + (k.entries * sizeof(keyword_entry) + 15) / 16)
            << k.name;
        EXPECT_EQ(sim_block_paragraphs(), r.kept_paragraphs) << k.name;
    }
}

TEST(Install, EnvironmentGivenBackOrLeftAsItWas)
{
    for (const environment_case &k : environment_cases) {
        sim_config c = config_with(" KEYS.TXT", "KEYS.TXT", "a red blue\n");
        c.environment = k.has_environment ? 0x0F80 : 0;
        c.refuse_free = k.refuse;
        sim_result r = sim_run(c);
        EXPECT_EQ(r.end, sim_end::kept) << k.name;
        EXPECT_EQ(r.status, 0) << k.name;
        const std::vector<std::string> s = steps(r);
        const auto hook = std::find(s.begin(), s.end(), "25 1C 1000:0123");
        const auto freed = std::find(s.begin(), s.end(), "49 0F80");
        if (k.has_environment) {
            EXPECT_LT(freed, hook) << k.name;
        } else {
            for (const std::string &call : r.calls)
                EXPECT_NE(call.rfind("49", 0), 0u) << k.name << ": " << call;
        }
        EXPECT_EQ(psp_environment(), k.refuse ? 0x0F80 : 0) << k.name;
        EXPECT_EQ(r.kept_paragraphs, 0x0202) << k.name;
        EXPECT_EQ(sim_vector(timer_tick_vector).offset, sim_handler_address.offset) << k.name;
    }
}

TEST(Install, KeepThatReturnsUnhooksAndFails)
{
    for (const keep_returns_case &k : keep_returns_cases) {
        sim_config c = config_with(k.tail, "K.TXT", k.file);
        c.keep_returns = true;
        c.stdout_is_console = false;
        sim_result r = sim_run(c);
        EXPECT_EQ(r.end, sim_end::terminated) << k.name;
        EXPECT_EQ(r.status, 1) << k.name;
        // Standard output was closed for the keep: the console, opened
        // afresh as handles 0 and 1, is told; 4Ch closes them again.
        EXPECT_EQ(r.output, banner_line + k.echo) << k.name;
        EXPECT_EQ(r.console, "cannot stay resident\r\n") << k.name;
        far_ptr v = sim_vector(timer_tick_vector);
        EXPECT_EQ(v.segment, 0xF000) << k.name;
        EXPECT_EQ(v.offset, 0xFF53) << k.name;
        std::vector<std::string> s = steps(r);
        ASSERT_GE(s.size(), 5u) << k.name;
        char keep[16];
        std::snprintf(keep, sizeof keep, "31 00 %04X",
                      (unsigned)(c.resident_fixed_paragraphs + (k.entries * sizeof(keyword_entry) + 15) / 16));
        EXPECT_EQ(std::vector<std::string>(s.end() - 5, s.end()),
                  (std::vector<std::string>{keep, "25 1C F000:FF53", "3D01 CON", "3D01 CON", "4C 01"}))
            << k.name;
    }
}

// On the test bed's PSP table, with the echo to the console and to a file.
TEST(Install, EveryOpenHandleIsClosedJustBeforeTheHook)
{
    const uint8_t free = handle_unused;
    for (const open_handles_case &k : open_handles_cases) {
        std::vector<std::string> want;
        for (uint16_t h : k.closed)
            want.push_back("3E " + std::to_string(h));
        for (bool console : {true, false}) {
            sim_config c = config_with(" KEYS.TXT", "KEYS.TXT", "DIR red blue\n");
            c.handles = k.entries;
            c.handle_count = k.count;
            c.stdout_is_console = console;
            sim_result r = sim_run(c);
            EXPECT_EQ(r.end, sim_end::kept) << k.name;
            if (k.entries[1] != free) {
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
            EXPECT_EQ(closes, want) << k.name << (console ? ", console" : ", file");
            for (uint16_t h = 0; h < sim_handle_count; ++h)
                EXPECT_EQ(sim_psp_bytes[sim_handle_table + h], h < k.count || h >= k.entries.size() ? free : k.entries[h])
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

// The ways DOS ends a start (tests/shared/install_cases.h) at each call
// of a start with an environment, the echo to a file and a sixth handle.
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
        for (const dos_end_case &e : dos_end_cases) {
            if (e.closes_only && calls[at - 1].rfind("3E ", 0) != 0)
                continue;
            sim_config k = c;
            (e.critical_error ? k.critical_error_at_call : k.break_at_call) = at;
            const sim_result r = sim_run(k);
            const far_ptr tick = sim_vector(timer_tick_vector);
            const std::string row = calls[at - 1] + ", " + e.name;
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
