// The resident part of the real KROMALT.COM: after the keep call only the
// kept block is the program's, so a tick must paint correctly with
// garbage everywhere above it, and must never touch it. Also the DOS pass
// held against the algorithm written out literally. What a pass costs is
// the bench's (bench.cpp).
#include "machine.h"
#include "screens.h"
#include "checker/reference_pass.h"
#include "resident/resident.h"

#include <random>

using namespace emu;

namespace {

struct keyword_line {
    std::string text;
    const char *fore, *back;
    uint8_t attr;
};

std::string keyword_file(const std::vector<keyword_line> &entries)
{
    std::string text;
    for (const keyword_line &e : entries)
        text += e.text + " " + e.fore + " " + e.back + "\r\n";
    return text;
}

// What one tick did, seen from the hooks.
struct tick_record {
    std::vector<uint32_t> outside;             // accesses beyond what a tick may touch
    uint32_t kept_begin = 0, kept_end = 0;
    uint32_t stack_low = 0, stack_high = 0;    // the interrupted program's stack
    bool on = false;
    uint32_t chain = linear(old_vector_segment, 0);   // where our part ends

    bool allowed(uint32_t address, int size) const
    {
        uint32_t last = address + (uint32_t)size;
        return (address >= kept_begin && last <= kept_end) ||
               (address >= page_start && last <= page_start + page_bytes) ||
               (address == bios_video_mode_byte && size == 1) ||
               (address >= stack_low && last <= stack_high);
    }
};

void on_tick_code(uc_engine *, uint64_t address, uint32_t size, tick_record *t)
{
    if ((uint32_t)address == t->chain)
        t->on = false;
    if (t->on && !t->allowed((uint32_t)address, (int)size))
        t->outside.push_back((uint32_t)address);
}

void on_tick_access(uc_engine *, uc_mem_type, uint64_t address, int size, int64_t, tick_record *t)
{
    if (!t->on)
        return;
    if (!t->allowed((uint32_t)address, size))
        t->outside.push_back((uint32_t)address);
}

// A machine that has loaded a keyword file and gone resident, with hooks
// that watch each tick from the interrupt to the chain jump.
struct Resident {
    Machine m{" K.TXT"};
    tick_record t;
    uc_hook hooks[2];
    uint32_t kept_end = 0;

    explicit Resident(const std::vector<keyword_line> &entries)
    {
        m.files["K.TXT"] = keyword_file(entries);
        m.resize_writes_block_header = true;
        m.run();
        EXPECT_EQ(m.kept_paragraphs, m.kept_for((unsigned)entries.size()));
        EXPECT_TRUE(m.open_files.empty()) << "the keyword file was closed";
        kept_end = linear(load_segment, 0) + (uint32_t)m.kept_paragraphs * 16u;
        t.kept_begin = linear(load_segment, 0);
        t.kept_end = kept_end;
        t.stack_low = linear(foreign_stack_segment, foreign_sp) - entry_stack_bytes;
        t.stack_high = linear(foreign_stack_segment, foreign_sp);
        uc_hook_add(m.uc, &hooks[0], UC_HOOK_CODE, (void *)on_tick_code, &t, 1, 0);
        uc_hook_add(m.uc, &hooks[1], UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE, (void *)on_tick_access, &t, 1, 0);
    }

    // What DOS got back may belong to anyone at once.
    void scribble_above_the_block(uint32_t seed)
    {
        std::mt19937 random(seed);
        std::vector<uint8_t> junk(linear(foreground_segment, 0) - kept_end);
        for (uint8_t &b : junk)
            b = random() % 2 ? 0xCC : (uint8_t)random();
        uc_mem_write(m.uc, kept_end, junk.data(), junk.size());
    }

    // One tick from a foreign program; what the tick did is in t.
    void tick()
    {
        const Registers fg = foreground_registers();
        t.outside.clear();
        t.on = true;   // until the chain jump lands
        m.tick(fg);
        EXPECT_FALSE(t.on) << "the tick was not passed on";
        EXPECT_TRUE(m.registers() == fg);
    }
};

const std::vector<keyword_line> fixture_keywords = {
    {"ab", "red", "white", 0x74},
    {"KROMALT", "+bgreen", "black", 0x8A},
    {"\xC4\xC4\xB4", "+yellow", "blue", 0x1E},
};

// ---------------------------------------------------------------- the tests

TEST(Resident, TicksPaintWithGarbageAboveTheKeptBlockAndTouchNothingThere)
{
    Resident r(fixture_keywords);
    r.scribble_above_the_block(7);
    Page page = text_page({"ab KROMALT aab abab ab ab", std::string(79, '.') + "a",
                          "b \xDA\xC4\xC4\xB4 KROMAL", "", "KROMALTKROMALT"});
    page[3998] = 'a';   // open at the end of the page
    r.m.write_page(page);
    for (int pass = 0; pass < 6; ++pass) {
        const keyword_line &k = fixture_keywords[pass % fixture_keywords.size()];
        reference_paint_page(page.data(), k.text.c_str(), k.attr);
        r.tick();
        EXPECT_TRUE(r.m.read_page() == page) << "pass " << pass << ", keyword " << k.text;
        EXPECT_TRUE(r.t.outside.empty()) << "pass " << pass << ": first access outside the kept block at "
                                         << std::hex << r.t.outside[0];
    }
    // Something was painted, so the table really was read from the block.
    EXPECT_EQ(r.m.read_page()[1], 0x74);
}

// The DOS pass against the literal algorithm on random pages, with
// keywords drawn from a small alphabet so that partial matches, runs and
// row ends come up often.
TEST(Resident, DosPassMatchesTheAlgorithmOnRandomPages)
{
    std::mt19937 random(99);
    const char alphabet[] = {'a', 'b', 'a', '\xC4'};
    for (int round = 0; round < 12; ++round) {
        std::vector<keyword_line> entries;
        const char *colors[] = {"red", "white", "+cyan", "bblue", "+bgreen", "black"};
        for (int i = 0; i < 4; ++i) {
            std::string w;
            int len = i == 3 ? 21 : 1 + (int)(random() % 5);
            for (int j = 0; j < len; ++j)
                w += alphabet[random() % 4];
            entries.push_back({w, colors[i], colors[i + 2], 0});
        }
        Resident r(entries);
        r.scribble_above_the_block((uint32_t)round);
        Page page(page_bytes);
        for (uint32_t i = 0; i < page_bytes; ++i)
            page[i] = i % 2 ? (uint8_t)random() : (uint8_t)alphabet[random() % 4];
        r.m.write_page(page);
        for (int pass = 0; pass < 8; ++pass) {
            // The attribute as the program resolved it, read off the
            // resident table.
            const size_t k = (size_t)pass % entries.size();
            const uint32_t entry = r.m.image("keyword_table") + (uint32_t)(sizeof(keyword_entry) * k);
            uint8_t fore = 0, back = 0;
            uc_mem_read(r.m.uc, entry + offsetof(keyword_entry, fore_attr), &fore, 1);
            uc_mem_read(r.m.uc, entry + offsetof(keyword_entry, back_attr), &back, 1);
            reference_paint_page(page.data(), entries[k].text.c_str(), painted_attribute(fore, back));
            r.tick();
            ASSERT_TRUE(r.m.read_page() == page) << "round " << round << " pass " << pass;
            ASSERT_TRUE(r.t.outside.empty());
        }
    }
}

}  // namespace
