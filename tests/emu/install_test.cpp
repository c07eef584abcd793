// The real KROMALT.COM where DOS says no, and a table with an empty
// keyword in it: cases the emulated DOS can stage and DOSBox cannot.
#include "machine.h"
#include "startup/messages.h"

#include <algorithm>
#include <cstdio>

using namespace emu;

namespace {

const std::string banner = dos_text(banner_text);
const uint16_t memory_top = 0x9FFF;   // the Machine's default block end

uint16_t psp_memory_top(Machine &m) { return m.read16(linear(load_segment, 2)); }

// The memory-top field is written before 4Ah, so a refusal must put it back.
TEST(Install, ResizeAcceptedOrRefused)
{
    const uint16_t image = (uint16_t)Machine("").kept_for(0);
    const struct { bool refuse; uint16_t kept; } cases[] = {
        {false, image},
        {true, (uint16_t)(memory_top - load_segment)},   // the whole block
    };
    for (const auto &c : cases) {
        Machine m(" A B");
        m.refuse_resize = c.refuse;
        m.run();
        EXPECT_EQ(m.resized_to, image) << "refused: " << c.refuse;
        EXPECT_EQ(m.kept_paragraphs, c.kept) << "refused: " << c.refuse;
        EXPECT_EQ(psp_memory_top(m), load_segment + c.kept) << "refused: " << c.refuse;
        EXPECT_EQ(m.exit_status, -1) << "31h ends the run";
    }
}

TEST(Install, KeepThatReturnsRestoresTheVectorAndEndsWith1)
{
    Machine m(" A B");
    m.keep_returns = true;
    m.run();
    EXPECT_EQ(m.kept_paragraphs, m.kept_for(0));
    EXPECT_EQ(m.read16(0x1C * 4), 0);
    EXPECT_EQ(m.read16(0x1C * 4 + 2), old_vector_segment) << "INT 1Ch handed back";
    EXPECT_EQ(m.output, banner + "cannot stay resident\r\n");
    EXPECT_EQ(m.exit_status, 1);
    // Unhooked after 31h came back and before anything was said.
    auto keep = std::find(m.calls.begin(), m.calls.end(), 0x31);
    ASSERT_NE(keep, m.calls.end());
    ASSERT_GE(m.calls.end() - keep, 3);
    EXPECT_EQ(keep[1], 0x25);
    EXPECT_EQ(m.calls.back(), 0x4C);
}

// The environment goes back before the vector is hooked and PSP:2Ch then
// says there is none; refused, it stays, named there, and the start goes
// resident all the same.
TEST(Install, EnvironmentGivenBack)
{
    for (bool refuse : {false, true}) {
        Machine m(" A B");
        m.refuse_free = refuse;
        m.run();
        EXPECT_EQ(m.freed_segment, environment_segment) << refuse;
        auto freed = std::find(m.calls.begin(), m.calls.end(), 0x49);
        auto hooked = std::find(m.calls.begin(), m.calls.end(), 0x25);
        EXPECT_LT(freed, hooked) << refuse;
        EXPECT_EQ(m.read16(linear(load_segment, 0x2C)), refuse ? environment_segment : 0) << refuse;
        EXPECT_EQ(m.kept_paragraphs, m.kept_for(0)) << refuse;
    }
}

// What stays: the fixed part and the loaded entries, 24 bytes each, in
// whole paragraphs; the example file's copy within 1,300 bytes and a full
// table of the longest keywords within 2,000.
TEST(Install, KeptSizeGrowsWithTheEntriesLoaded)
{
    std::ifstream example(KROMALT_EXAMPLES "/KEYWORDS.TXT", std::ios::binary);
    const std::string example_text((std::istreambuf_iterator<char>(example)), {});
    ASSERT_FALSE(example_text.empty());
    std::string longest;
    for (int i = 0; i < 32; ++i)
        longest += "ABCDEFGHIJKLMNOPQRST" + std::string(1, (char)('a' + i % 26)) + " red blue\r\n";
    const struct { const char *name; std::string file; unsigned entries; int most_bytes; } cases[] = {
        {"no file", "", 0, 1300},
        {"the example", example_text, 7, 1300},
        {"32 keywords of 21 characters", longest, 32, 2000},
    };
    for (const auto &c : cases) {
        Machine m(c.file.empty() ? " NOFILE.TXT" : " K.TXT");
        m.files["K.TXT"] = c.file;
        m.run();
        EXPECT_EQ(m.kept_paragraphs, m.kept_for(c.entries)) << c.name;
        EXPECT_EQ(m.resized_to, m.kept_paragraphs) << c.name;
        EXPECT_LE(m.kept_paragraphs * 16, c.most_bytes) << c.name;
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
