// The pass's own cases on the real program (tests/shared/scan_cases.h,
// which the test bed runs too): the pages, the attribute composed from the
// colours, and screen_end anywhere, each tick through the INT 1Ch entry of
// KROMALT.COM installed with a keyword file. What the DOS pass paints is
// held cell by cell; everything but those attribute bytes must stay as it
// was, and no byte of the page is read twice in a tick.
#include "machine.h"
#include "tests/shared/scan_cases.h"

#include <set>

using namespace emu;

namespace {

// Every attribute distinct from its neighbours, so that a stray write shows.
Page blank_page()
{
    Page page(page_bytes);
    for (uint32_t i = 0; i < page_bytes; i += 2) {
        page[i] = ' ';
        page[i + 1] = (uint8_t)(0x40 + i / 2 % 100);
    }
    return page;
}

struct Installed {
    Machine m{" K.TXT"};
    static void count_read(uc_engine *, uc_mem_type, uint64_t address, int size, int64_t,
                           std::vector<int> *reads)
    {
        for (uint64_t at = address; at < address + (uint64_t)size; ++at)
            if (at >= page_start && at < page_start + page_bytes)
                ++(*reads)[at - page_start];
    }
    explicit Installed(const std::string &file)
    {
        m.files["K.TXT"] = file;
        m.untrace();
        m.run();
        EXPECT_GT(m.kept_paragraphs, 0) << m.output;
    }
    void set_screen_end(uint16_t segment, uint16_t offset)
    {
        m.write16(m.image("screen_end"), offset);
        m.write16(m.image("screen_end") + 2, segment);
    }
    // One tick on `page`: the cells whose attribute it set to `attr`.
    std::set<int> tick(Page page, uint8_t attr)
    {
        m.write_page(page);
        std::vector<int> reads(page_bytes);
        uc_hook hook;
        uc_hook_add(m.uc, &hook, UC_HOOK_MEM_READ, (void *)count_read, &reads, page_start,
                    page_start + page_bytes - 1);
        m.tick(foreground_registers());
        uc_hook_del(m.uc, hook);
        for (uint32_t i = 0; i < page_bytes; ++i)
            EXPECT_LE(reads[i], 1) << "byte " << i << " of the page read " << reads[i] << " times";
        const Page after = m.read_page();
        std::set<int> painted;
        for (uint32_t i = 0; i < page_bytes; ++i) {
            if (after[i] == page[i])
                continue;
            EXPECT_EQ(i % 2, 1u) << "character byte changed at " << i;
            EXPECT_EQ(after[i], attr) << "cell " << i / 2;
            painted.insert((int)(i / 2));
        }
        return painted;
    }
};

Page with(Page page, int cell, const std::string &text)
{
    for (size_t i = 0; i < text.size(); ++i)
        page[2 * (cell + i)] = (uint8_t)text[i];
    return page;
}

TEST(Scan, FixturePagesOnTheRealProgram)
{
    for (const page_case &c : page_cases) {
        Installed k(std::string(c.keyword) + " +yellow blue\r\n");
        const Page page = with(blank_page(), c.cell, c.text);
        EXPECT_EQ(k.tick(page, 0x1E), c.painted) << c.keyword << " on " << c.text << " at " << c.cell;
    }
}

TEST(Scan, AttributeComposedFromTheColours)
{
    for (const attribute_case &c : attribute_cases) {
        Installed k(std::string("DIR ") + c.fore + " " + c.back + "\r\n");
        EXPECT_EQ(k.tick(with(blank_page(), 100, "DIR"), c.attr), (std::set<int>{100, 101, 102})) << c.fore;
    }
}

TEST(Scan, ScreenEndAnywhere)
{
    for (const screen_end_case &c : screen_end_cases) {
        Installed k(std::string(c.keyword) + " +yellow blue\r\n");
        k.set_screen_end(c.segment, c.offset);
        EXPECT_EQ(k.tick(with(blank_page(), c.cell, c.text), 0x1E), c.painted)
            << c.keyword << " with the end at " << std::hex << c.segment << ":" << c.offset;
    }
}

}  // namespace
