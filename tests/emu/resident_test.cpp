// The resident part of the real KROMALT.COM: after the keep call only the
// kept block is the program's, so a tick must paint correctly with
// garbage everywhere above it, and must never touch it. Also the pass's
// cost in instructions and text-page reads, and the DOS pass held against
// the algorithm written out literally.
#include "machine.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

using namespace emu;

namespace {

// The pass as the algorithm states it: far pointers compared by linear
// address, one cell at a time, no backing up, one cell passed over after
// a painted occurrence, a partial occurrence dropped at the end.
void reference_pass(Page &page, const std::string &keyword, uint8_t attr)
{
    const uint32_t end = page_start + page_bytes - 1;   // B800:0F9F
    uint32_t scan = page_start, start = 0;
    uint8_t matched = 0;
    const size_t len = keyword.size();
    while (scan < end) {
        if (page[scan - page_start] == (uint8_t)(matched < len ? keyword[matched] : '\0')) {
            if (matched == 0)
                start = scan;
            if (++matched >= len) {
                scan = start;
                matched = 0;
                for (size_t i = 0; i < len; ++i, scan += 2)
                    page[scan - page_start + 1] = attr;
            }
        } else {
            matched = 0;
        }
        scan += 2;
    }
}

struct keyword_entry {
    std::string text;
    const char *fore, *back;
    uint8_t attr;
};

std::string keyword_file(const std::vector<keyword_entry> &entries)
{
    std::string text;
    for (const keyword_entry &e : entries)
        text += e.text + " " + e.fore + " " + e.back + "\r\n";
    return text;
}

Page screen(const std::vector<std::string> &rows, uint8_t attr = 0x07)
{
    Page page(page_bytes);
    for (int cell = 0; cell < 2000; ++cell) {
        size_t row = (size_t)cell / 80, col = (size_t)cell % 80;
        char c = row < rows.size() && col < rows[row].size() ? rows[row][col] : ' ';
        page[2 * cell] = (uint8_t)c;
        page[2 * cell + 1] = attr;
    }
    return page;
}

Page blank_screen() { return screen({}); }

Page dir_screen()
{
    std::vector<std::string> rows = {
        "",
        " Volume in drive C is DOS622",
        " Volume Serial Number is 1A2B-3C4D",
        " Directory of C:\\UTILS",
        "",
        ".            <DIR>        12-22-26  6:15p",
        "..           <DIR>        12-22-26  6:15p",
    };
    const char *names[] = {"KROMALT  COM", "KEYWORDS TXT", "EDIT     COM", "QBASIC   EXE",
                           "HIMEM    SYS", "EMM386   EXE", "MSD      EXE", "FORMAT   COM",
                           "SYS      COM", "CHKDSK   EXE", "DOSKEY   COM", "MEM      EXE",
                           "README   TXT", "SETUP    BAT"};
    int size = 7726;
    for (const char *name : names) {
        char line[81];
        std::snprintf(line, sizeof line, "%s %9d 12-22-26  6:%02dp", name, size, size % 60);
        rows.push_back(line);
        size = size * 7 % 99991 + 1234;
    }
    rows.push_back("       14 file(s)        412,332 bytes");
    rows.push_back("        2 dir(s)     211,341,312 bytes free");
    rows.push_back("");
    rows.push_back("C:\\UTILS>");
    return screen(rows);
}

Page text_screen()
{
    const std::string prose =
        "The timer ticks about eighteen times a second, and on every tick the "
        "resident part looks for one keyword on the text page and paints its "
        "occurrences in the colours the keyword file gave it. Character bytes are "
        "never changed, and nothing is ever restored. ";
    std::vector<std::string> rows;
    size_t at = 0;
    for (int row = 0; row < 25; ++row) {
        std::string r;
        for (int col = 0; col < 80; ++col, ++at)
            r += prose[at % prose.size()];
        rows.push_back(r);
    }
    return screen(rows);
}

Page filled_screen(char c) { return screen(std::vector<std::string>(25, std::string(80, c))); }

// What one tick did, seen from the hooks.
struct tick_record {
    uint64_t instructions = 0;
    std::map<uint32_t, int> page_char_reads;   // character byte -> times read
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
               (address >= stack_low && last <= stack_high);
    }
};

void on_tick_code(uc_engine *, uint64_t address, uint32_t size, tick_record *t)
{
    if ((uint32_t)address == t->chain)
        t->on = false;
    if (!t->on)
        return;
    ++t->instructions;
    if (!t->allowed((uint32_t)address, (int)size))
        t->outside.push_back((uint32_t)address);
}

void on_tick_access(uc_engine *, uc_mem_type type, uint64_t address, int size, int64_t, tick_record *t)
{
    if (!t->on)
        return;
    uint32_t a = (uint32_t)address;
    if (type == UC_MEM_READ && a >= page_start && a < page_start + page_bytes)
        for (uint32_t b = a; b < a + (uint32_t)size; ++b)
            if (b % 2 == 0)
                ++t->page_char_reads[b];
    if (!t->allowed(a, size))
        t->outside.push_back(a);
}

// A machine that has loaded a keyword file and gone resident, with hooks
// that watch each tick from the interrupt to the chain jump.
struct Resident {
    Machine m{" K.TXT"};
    tick_record t;
    uc_hook hooks[2];
    uint32_t kept_end = 0;

    explicit Resident(const std::vector<keyword_entry> &entries)
    {
        m.files["K.TXT"] = keyword_file(entries);
        m.resize_writes_block_header = true;
        m.run();
        EXPECT_EQ(m.kept_paragraphs, (int)m.sym.at("resident_image_paragraphs"));
        EXPECT_TRUE(m.open_files.empty()) << "the keyword file was closed";
        kept_end = linear(load_segment, 0) + (uint32_t)m.kept_paragraphs * 16u;
        t.kept_begin = linear(load_segment, 0);
        t.kept_end = kept_end;
        t.stack_low = linear(foreign_stack_segment, foreign_sp) - 12;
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
        Registers fg = {0xA1A2A3A4, 0xB1B2B3B4, 0xC1C2C3C4, 0xD1D2D3D4, 0x51525354, 0x61626364,
                        0x71727374, foreign_sp, 0x0ED7, foreground_segment, foreign_stack_segment,
                        0x2111, 0x2222, 0x2333, 0x2444, 0};
        m.load(fg);
        m.interrupt(0x1C);
        t.instructions = 0;
        t.page_char_reads.clear();
        t.outside.clear();
        t.on = true;   // until the chain jump lands
        m.run(linear(foreground_segment, 0));
        EXPECT_FALSE(t.on) << "the tick was not passed on";
        EXPECT_TRUE(m.registers() == fg);
    }
};

const std::vector<keyword_entry> fixture_keywords = {
    {"ab", "red", "white", 0x74},
    {"KROMALT", "+bgreen", "black", 0x8A},
    {"\xC4\xC4\xB4", "+yellow", "blue", 0x1E},
};

// ---------------------------------------------------------------- the tests

TEST(Resident, TicksPaintWithGarbageAboveTheKeptBlockAndTouchNothingThere)
{
    Resident r(fixture_keywords);
    r.scribble_above_the_block(7);
    Page page = screen({"ab KROMALT aab abab ab ab", std::string(79, '.') + "a",
                          "b \xDA\xC4\xC4\xB4 KROMAL", "", "KROMALTKROMALT"});
    page[3998] = 'a';   // open at the end of the page
    r.m.write_page(page);
    for (int pass = 0; pass < 6; ++pass) {
        const keyword_entry &k = fixture_keywords[pass % fixture_keywords.size()];
        reference_pass(page, k.text, k.attr);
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
        std::vector<keyword_entry> entries;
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
            // resident table (keep in step with keyword_table_t: 32 texts
            // of 22 bytes, then fore_attr[32], back_attr[32]).
            const uint32_t table = r.m.image("keyword_table");
            uint8_t fore = 0, back = 0;
            const size_t k = (size_t)pass % entries.size();
            uc_mem_read(r.m.uc, table + 32 * 22 + k, &fore, 1);
            uc_mem_read(r.m.uc, table + 32 * 22 + 32 + k, &back, 1);
            reference_pass(page, entries[k].text, (uint8_t)(fore | back << 4));
            r.tick();
            ASSERT_TRUE(r.m.read_page() == page) << "round " << round << " pass " << pass;
            ASSERT_TRUE(r.t.outside.empty());
        }
    }
}

// Instructions per pass, from the interrupt to the chain jump, over 2000
// cells, and reads of the character bytes. Emulated counts are exact, so
// the bounds hold with no timing involved.
TEST(Resident, PassCostPerCell)
{
    const std::vector<keyword_entry> keywords = {
        {"C", "red", "white", 0x74},
        {"KEYWRD", "red", "white", 0x74},
        {"highlighter_of_the_21", "red", "white", 0x74},
        // On a screen of their own first character these match whole.
        {"======", "red", "white", 0x74},
        {"=====================", "red", "white", 0x74},
    };
    struct named_screen { const char *name; Page page; bool realistic; };
    std::vector<named_screen> screens = {
        {"blank", blank_screen(), true},
        {"DIR listing", dir_screen(), true},
        {"text", text_screen(), true},
    };
    std::vector<double> realistic;
    double worst = 0;
    for (int s = 0; s < 4; ++s) {
        for (size_t k = 0; k < keywords.size(); ++k) {
            Resident r(keywords);
            r.scribble_above_the_block(1);
            // The last screen is the worst case: every cell holds the
            // keyword's first character.
            const bool filled = s == 3;
            const Page page = filled ? filled_screen(keywords[k].text[0]) : screens[s].page;
            for (size_t skip = 0; skip < k; ++skip)
                r.tick();
            r.m.write_page(page);
            r.tick();
            Page expected = page;
            reference_pass(expected, keywords[k].text, keywords[k].attr);
            EXPECT_TRUE(r.m.read_page() == expected);
            EXPECT_TRUE(r.t.outside.empty());

            int most = 0, reads = 0;
            for (auto [address, times] : r.t.page_char_reads) {
                most = std::max(most, times);
                reads += times;
            }
            EXPECT_LE(most, 1) << "a character byte read twice";
            EXPECT_LE(reads, 2000);
            const double per_cell = (double)r.t.instructions / 2000.0;
            std::printf("%-12s keyword %2zu chars: %6llu instructions, %.2f a cell, %d page reads\n",
                        filled ? "all first" : screens[s].name, keywords[k].text.size(),
                        (unsigned long long)r.t.instructions, per_cell, reads);
            if (filled)
                worst = std::max(worst, per_cell);
            else
                realistic.push_back(per_cell);
        }
    }
    std::sort(realistic.begin(), realistic.end());
    const double median = realistic[realistic.size() / 2];
    std::printf("median %.2f a cell on realistic screens, worst %.2f\n", median, worst);
    EXPECT_LE(median, 2.5);
    EXPECT_LE(worst, 10.0);
}

}  // namespace
