// The real KROMALT.COM where DOS says no, and a table with an empty
// keyword in it: cases the emulated DOS can stage and DOSBox cannot.
#include "machine.h"
#include "startup/messages.h"
#include "tests/shared/install_cases.h"

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace emu;

namespace {

const std::string banner = dos_text(banner_text);
const uint16_t memory_top = 0x9FFF;   // the Machine's default block end

uint16_t psp_memory_top(Machine &m) { return m.read16(linear(load_segment, 2)); }

// The real program's image is always larger than what stays, so the row
// that has nothing to shrink is the test bed's alone.
TEST(Install, ResizeAcceptedOrRefused)
{
    const uint16_t image = (uint16_t)Machine("").kept_for(0);
    const uint16_t need = (uint16_t)read_map().at("image_paragraphs");
    for (const resize_case &c : resize_cases) {
        if (c.block == block_size::the_resident_part)
            continue;
        const uint16_t top = c.block == block_size::larger ? memory_top : (uint16_t)(load_segment + need);
        Machine m(" A B", top);
        m.refuse_resize = c.refuse;
        m.run();
        const uint16_t kept = c.whole_block_kept ? (uint16_t)(top - load_segment) : image;
        EXPECT_EQ(m.resized_to, c.resized ? image : -1) << c.name;
        EXPECT_EQ(m.kept_paragraphs, kept) << c.name;
        EXPECT_EQ(psp_memory_top(m), load_segment + kept) << c.name;
        EXPECT_EQ(m.exit_status, -1) << "31h ends the run";
    }
}

TEST(Install, KeepThatReturnsRestoresTheVectorAndEndsWith1)
{
    for (const keep_returns_case &k : keep_returns_cases) {
        Machine m(k.tail);
        m.files["K.TXT"] = k.file;
        m.keep_returns = true;
        m.run();
        EXPECT_EQ(m.kept_paragraphs, m.kept_for(k.entries)) << k.name;
        EXPECT_EQ(m.read16(0x1C * 4), 0) << k.name;
        EXPECT_EQ(m.read16(0x1C * 4 + 2), old_vector_segment) << "INT 1Ch handed back";
        // Standard output was closed for the keep: the message goes to the
        // console, opened afresh as handles 0 and 1.
        EXPECT_EQ(m.output, banner + k.echo) << k.name;
        EXPECT_EQ(m.console, "cannot stay resident\r\n") << k.name;
        EXPECT_EQ(m.console_handle, 1) << k.name;
        EXPECT_EQ(m.exit_status, 1) << k.name;
        // The block whole again and unhooked after 31h came back, before
        // anything was said; 4Ch closes the console again.
        auto keep = std::find(m.calls.begin(), m.calls.end(), 0x31);
        ASSERT_NE(keep, m.calls.end()) << k.name;
        std::vector<uint8_t> want = {0x31, 0x4A, 0x25, 0x3D, 0x3D};
        want.insert(want.end(), m.console.size(), 0x02);
        want.push_back(0x4C);
        EXPECT_EQ(std::vector<uint8_t>(keep, m.calls.end()), want) << k.name;
    }
}

// DOS closes nothing at 31h. Every handle still open is closed after the
// last output, just before the hook, wherever the table lies (function
// 67h may have moved it out of the PSP: the DOS service reads PSP:32h and
// 34h, which the test bed has no stand-in for).
TEST(Install, EveryOpenHandleIsClosedJustBeforeTheHook)
{
    struct Case {
        const char *name;
        uint16_t segment, offset, count;
        std::vector<uint8_t> entries;
        std::vector<uint16_t> closed;
    };
    std::vector<Case> cases;
    for (const open_handles_case &c : open_handles_cases)
        cases.push_back({c.name, load_segment, 0x18, c.count, c.entries, c.closed});
    cases.push_back({"a table of 30 outside the PSP", 0x2000, 0x0010, 30,
                     {1, 1, 1, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 12, 13},   // the 31st is no handle
                     {0, 1, 2, 3, 4, 29}});
    for (const Case &c : cases) {
        Machine m(" K.TXT");
        m.files["K.TXT"] = "ab red white\r\n";
        std::vector<uint8_t> table(std::max<size_t>(c.count + 1, c.entries.size()), 0xFF);
        std::copy(c.entries.begin(), c.entries.end(), table.begin());
        uc_mem_write(m.uc, linear(c.segment, c.offset), table.data(), table.size());
        m.write16(linear(load_segment, 0x32), c.count);
        m.write16(linear(load_segment, 0x34), c.offset);
        m.write16(linear(load_segment, 0x36), c.segment);
        m.run();
        ASSERT_EQ(m.kept_paragraphs, m.kept_for(1)) << c.name;
        if (c.entries[1] != 0xFF) {
            EXPECT_EQ(m.output, banner + "ab red white\r\n") << c.name;
        }

        // From the last output and read on: the keyword file's close, the
        // program's own INT 23h and 24h, the environment given back, the
        // closes, then the hook, the 4Ah and 31h.
        auto last = std::find_if(m.calls.rbegin(), m.calls.rend(),
                                 [](uint8_t f) { return f == 0x02 || f == 0x40 || f == 0x3F; });
        ASSERT_NE(last, m.calls.rend()) << c.name;
        std::vector<uint8_t> after(last.base(), m.calls.end());
        std::vector<uint8_t> want = {0x3E, 0x25, 0x25, 0x49};
        want.insert(want.end(), c.closed.size(), 0x3E);
        want.insert(want.end(), {0x35, 0x25, 0x4A, 0x31});
        EXPECT_EQ(after, want) << c.name;

        // The keyword file's close, then each open handle once.
        ASSERT_EQ(m.closes.size(), c.closed.size() + 1) << c.name;
        for (size_t i = 0; i < c.closed.size(); ++i) {
            EXPECT_EQ(m.closes[i + 1].first, c.closed[i]) << c.name;
            EXPECT_NE(m.closes[i + 1].second, 0xFF) << c.name << ": a free handle closed";
        }
        std::vector<uint8_t> now(table.size());
        uc_mem_read(m.uc, linear(c.segment, c.offset), now.data(), now.size());
        for (uint16_t h = 0; h < c.count; ++h)
            EXPECT_EQ(now[h], 0xFF) << c.name << ": handle " << h << " still open";
        for (size_t h = c.count; h < table.size(); ++h)
            EXPECT_EQ(now[h], table[h]) << c.name << ": entry " << h << " past the table changed";
    }
}

// A keyword file that is the console is read cooked, as COPY CON reads it,
// so that DOS ends it at Ctrl-Z and ends the program at Ctrl-C; any other
// device is switched to raw mode, a disk file is left alone.
TEST(Install, TheConsoleStaysCookedOtherDevicesGoRaw)
{
    const struct { const char *name; int info; std::vector<std::pair<uint16_t, uint16_t>> set; } cases[] = {
        {"CON", 0x80D3, {}},                  // standard input and output device
        {"CONIN", 0x80D1, {}},                // standard input only
        {"AUX", 0x80C0, {{5, 0x00E0}}},       // raw bit added, upper byte cleared
        {"NUL", 0x80C4, {{5, 0x00E4}}},
        {"RAWCON", 0x80F3, {}},               // already raw
        {"K.TXT", -1, {}},                    // a disk file
    };
    for (const auto &c : cases) {
        Machine m(std::string(" ") + c.name);
        m.files[c.name] = "ab red white\r\n";
        if (c.info >= 0)
            m.device_info[c.name] = (uint16_t)c.info;
        m.run();
        EXPECT_EQ(m.output, banner + "ab red white\r\n") << c.name;
        EXPECT_EQ(m.device_info_set, c.set) << c.name;
    }
}

TEST(Install, EnvironmentGivenBack)
{
    for (const environment_case &k : environment_cases) {
        Machine m(" A B");
        if (!k.has_environment)
            m.write16(linear(load_segment, 0x2C), 0);
        m.refuse_free = k.refuse;
        m.run();
        EXPECT_EQ(m.freed_segment, k.has_environment ? environment_segment : -1) << k.name;
        auto freed = std::find(m.calls.begin(), m.calls.end(), 0x49);
        auto hooked = std::find(m.calls.begin(), m.calls.end(), 0x35);
        if (k.has_environment)
            EXPECT_LT(freed, hooked) << k.name;
        else
            EXPECT_EQ(freed, m.calls.end()) << k.name;
        EXPECT_EQ(m.read16(linear(load_segment, 0x2C)), k.refuse ? environment_segment : 0) << k.name;
        EXPECT_EQ(m.kept_paragraphs, m.kept_for(0)) << k.name;
    }
}

// From the hook to the keep call the start-up runs on: from the 4Ah on,
// out of the resident part and on the keep stack in the PSP, writing and
// running nothing past the kept block. A tick in that time is painted and
// chained on the tick stack, wherever it comes from: the start-up before
// the 4Ah, its last calls after it, or DOS's own stack inside the 4Ah,
// with DOS's frames on the keep stack left as they were.
TEST(Install, TheStartsEndRunsInWhatStaysAndTicksGoOn)
{
    enum class At { hook, after_resize, inside_resize };
    for (At at : {At::hook, At::after_resize, At::inside_resize}) {
        const char *row = at == At::hook ? "after the hook" : at == At::after_resize ? "after the 4Ah" : "inside the 4Ah";
        Machine m(" K.TXT");
        m.files["K.TXT"] = "ab red white\r\n";
        m.resize_writes_block_header = true;
        m.stop_after_set_vector = at == At::hook;
        m.stop_after_resize = at != At::hook;
        m.run();
        ASSERT_EQ(m.calls.back(), at == At::hook ? 0x25 : 0x4A) << row;
        if (at == At::hook) {
            ASSERT_EQ(m.read16(0x1C * 4), m.sym.at("tick_entry")) << row;
        }
        Page page(page_bytes, 0);
        page[0] = 'a';
        page[2] = 'b';
        m.write_page(page);

        const Registers before = m.registers();
        Registers interrupted = before;
        std::vector<uint8_t> dos_frames(dos_frame_bytes), frames_after(dos_frame_bytes);
        const uint32_t frames_at = linear((uint16_t)before.ss, (uint16_t)(before.esp - dos_frame_bytes));
        if (at == At::inside_resize) {
            // DOS has switched to its own stack; the caller's holds its frames.
            uc_mem_read(m.uc, frames_at, dos_frames.data(), dos_frames.size());
            interrupted.ss = dos_stack_segment;
            interrupted.esp = 0x0200;
            interrupted.cs = dos_return_segment;
            interrupted.eip = 0x0010;
        } else {
            ASSERT_EQ(before.ss, load_segment) << row;
        }
        if (at != At::hook) {
            EXPECT_EQ(before.esp, m.sym.at("keep_stack_top")) << row << ": the start-up's last calls on the keep stack";
        }
        m.load(interrupted);
        m.interrupt(0x1C);
        m.run(linear((uint16_t)interrupted.cs, (uint16_t)interrupted.eip));
        EXPECT_TRUE(m.registers() == interrupted) << row;
        ASSERT_EQ(m.at_body.size(), 1u) << row;
        EXPECT_EQ(m.at_body[0].ss, load_segment) << row;
        EXPECT_LT(m.at_body[0].esp, m.sym.at("tick_stack_top")) << row;
        EXPECT_GT(m.at_body[0].esp, m.sym.at("tick_stack_bottom")) << row;
        EXPECT_EQ(m.at_old_vector.size(), 1u) << row;
        EXPECT_TRUE(m.resident_code_with_if.empty()) << row;
        EXPECT_EQ(m.read_page()[1], 0x74) << row << ": red on white";
        if (at == At::inside_resize) {
            uc_mem_read(m.uc, frames_at, frames_after.data(), frames_after.size());
            EXPECT_EQ(frames_after, dos_frames) << row << ": the tick wrote over DOS's frames";
        }

        m.load(before);
        m.stop_after_set_vector = m.stop_after_resize = false;
        m.run();
        EXPECT_EQ(m.kept_paragraphs, m.kept_for(1)) << row;
        EXPECT_EQ(m.first_write_beyond_block, 0u) << row << ": written past the kept block at " << std::hex
                                                  << m.first_write_beyond_block;
        EXPECT_EQ(m.first_run_beyond_block, 0u) << row << ": ran past the kept block at " << std::hex
                                                << m.first_run_beyond_block;
    }
}

// The ways DOS ends a start (tests/shared/install_cases.h) at each call
// of the real program's start: INT 23h called on the caller's stack, the
// shell's handler ending the program as DOS does, putting back 22h to 24h
// from the PSP.
TEST(Install, AStartThatDosEndsLeavesTheMachineAsItWas)
{
    auto start = [](unsigned break_at, unsigned error_at) {
        auto m = std::make_unique<Machine>(" K.TXT");
        m->files["K.TXT"] = "ab red white\r\n";
        m->break_at_call = break_at;
        m->critical_error_at_call = error_at;
        m->run_as_dos();
        return m;
    };
    const std::vector<uint8_t> calls = start(0, 0)->calls;
    ASSERT_EQ(calls.back(), 0x31);
    bool ignored = false, failed = false;
    for (unsigned at = 1; at <= calls.size(); ++at) {
        for (const dos_end_case &e : dos_end_cases) {
            if (e.closes_only && calls[at - 1] != 0x3E)
                continue;
            char row[80];
            std::snprintf(row, sizeof row, "call %u (%02Xh), %s", at, calls[at - 1], e.name);
            auto m = start(e.critical_error ? 0 : at, e.critical_error ? at : 0);
            const uint16_t tick_offset = m->read16(0x1C * 4), tick_segment = m->read16(0x1C * 4 + 2);
            if (m->ended_by_dos) {
                EXPECT_EQ(m->kept_paragraphs, -1) << row;
                EXPECT_TRUE(tick_offset == 0 && tick_segment == old_vector_segment)
                    << row << ": INT 1Ch left at " << std::hex << tick_segment << ":" << tick_offset;
            } else {
                ASSERT_EQ(m->kept_paragraphs, m->kept_for(1)) << row;
                EXPECT_TRUE(tick_offset == m->sym.at("tick_entry") && tick_segment == load_segment) << row;
                m->write_page(Page(page_bytes, 0));
                Page page(page_bytes, 0);
                page[0] = 'a';
        page[2] = 'b';
                m->write_page(page);
                m->tick(foreground_registers());
                EXPECT_EQ(m->read_page()[1], 0x74) << row << ": not painted";
                EXPECT_EQ(m->at_old_vector.size(), 1u) << row << ": not chained";
            }
            for (const std::string &e : m->dos_events) {
                ignored |= e == "^C: ignored";
                failed |= e == "critical error: Fail";
            }
        }
    }
    EXPECT_TRUE(ignored && failed) << "the program's own handlers were never asked";
}

// What stays: the fixed part and the loaded entries, 24 bytes each, in
// whole paragraphs (com.ld holds the example's copy within 1,300 bytes
// and a full table within 2,000).
TEST(Install, KeptSizeGrowsWithTheEntriesLoaded)
{
    const std::string example_text = file_text(KROMALT_EXAMPLES "/KEYWORDS.TXT");
    ASSERT_FALSE(example_text.empty());
    for (const kept_size_case &c : kept_size_cases(example_text)) {
        Machine m(c.tail);
        m.files["K.TXT"] = c.file;
        m.run();
        EXPECT_EQ(m.kept_paragraphs, m.kept_for(c.entries)) << c.name;
        EXPECT_EQ(m.resized_to, m.kept_paragraphs) << c.name;
        std::printf("%s: %d paragraphs = %d bytes kept\n", c.name, m.kept_paragraphs, m.kept_paragraphs * 16);
    }
}

// ---------------------------------------------------------------- the tick

// One tick from a foreground program; returns the instructions it took.
uint64_t tick(Machine &m)
{
    Registers r = m.registers();
    r.cs = foreground_segment;
    r.eip = 0;
    r.ss = foreign_stack_segment;
    r.esp = foreign_sp;
    r.eflags = 0x0202;
    m.instructions = 0;
    m.tick(r);
    return m.instructions;
}

// The second keyword begins with a NUL byte, so it is stored empty: its
// pass paints nothing, even on a page of NUL characters, and quickly; the
// keywords around it still paint in their turns.
TEST(Tick, EmptyKeywordInsideTheTablePaintsNothing)
{
    Machine m(" K.TXT");
    m.files["K.TXT"] = std::string("ab red white\r\n") + '\0' + "x +green black\r\ncd +cyan magenta\r\n";
    m.run();
    ASSERT_EQ(m.output, banner + "ab red white\r\n +green black\r\ncd +cyan magenta\r\n");
    ASSERT_EQ(m.kept_paragraphs, m.kept_for(3));

    Page page(page_bytes);
    for (size_t i = 0; i < page.size(); i += 2) {
        page[i] = 0;
        page[i + 1] = 0x07;
    }
    page[200] = 'a', page[202] = 'b';       // cells 100 and 101
    page[400] = 'c', page[402] = 'd';       // cells 200 and 201
    m.write_page(page);
    m.check_writes = true;

    // Pass by pass: the cells that change, and to what.
    const std::map<int, uint8_t> painted[] = {
        {{100, 0x74}, {101, 0x74}}, {}, {{200, 0x5B}, {201, 0x5B}}, {},
    };
    uint64_t cost[4];
    for (int pass = 0; pass < 4; ++pass) {
        const Page before = m.read_page();
        cost[pass] = tick(m);
        const Page after = m.read_page();
        std::map<int, uint8_t> changed;
        for (size_t i = 0; i < after.size(); ++i) {
            if (after[i] == before[i])
                continue;
            EXPECT_EQ(i % 2, 1u) << "character byte " << i << " changed in pass " << pass;
            changed[(int)i / 2] = after[i];
        }
        EXPECT_EQ(changed, painted[pass]) << "pass " << pass;
    }
    EXPECT_TRUE(m.stray_writes.empty()) << "first stray write at " << std::hex << m.stray_writes[0];
    // The empty keyword's pass does not walk the page.
    std::printf("instructions a pass: %llu with a keyword, %llu empty\n",
                (unsigned long long)cost[0], (unsigned long long)cost[1]);
    EXPECT_LT(cost[1] * 10, cost[0]);
    EXPECT_LT(cost[1] * 10, cost[2]);
}

}  // namespace
