// What a tick costs the foreground program: the real KROMALT.COM and the
// straightforward pass (LITERAL.COM) on the same fixture screens, counted
// instruction by instruction in the emulator, where the count is exact
// and the same on every run. `make bench` prints the table; `make check`
// runs it too, and fails where the two passes paint differently or a
// bound below is passed.
#include "clock_model.h"
#include "machine.h"
#include "screens.h"
#include "checker/reference_pass.h"
#include "tools/host/cp437.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <thread>

using namespace emu;

namespace {

// The pass's cost is bounded here alone, each bound about 5 % above what
// the build measures (the figure beside it): a change that moves a figure
// moves its bound in the same commit. "Ordinary" screens are the blank
// one, the directory listing and the prose; the rest are made of the
// keyword to be as hard as a page can be. Microseconds are the model's
// (clock_model.h).
constexpr double max_median_instructions_per_cell = 0.99;    // 0.94: ordinary, 3+ characters
constexpr double max_median_page_reads = 420;                // 400: ordinary, 3+ characters
constexpr double max_median_us_386 = 900;                    // 855: ordinary, all keywords
constexpr double max_median_us_486 = 440;                    // 417: ordinary, all keywords
// One character reads every cell; two jump, q = i + 1.
constexpr double max_one_char_instructions_per_cell = 2.64;  // 2.51: ordinary screens
constexpr double max_one_char_us_386 = 2890;                 // 2,750: ordinary screens
constexpr double max_one_char_us_486 = 1700;                 // 1,617: ordinary screens
constexpr double max_two_char_instructions_per_cell = 2.68;  // 2.55: ordinary screens
// Two characters nearer than 5 %: a tick of 1.04 ms at 9,600 baud costs a
// 16450 UART, which has no FIFO, a byte.
constexpr double max_two_char_page_reads = 1100;             // 1,082: ordinary screens
constexpr double max_two_char_us_486 = 1000;                 // 965: ordinary screens
constexpr double max_worst_instructions_per_cell = 10.0;     // 9.57: any screen
constexpr double max_worst_us_386 = 7110;                    // 6,772: any screen
constexpr double max_worst_us_486 = 2880;                    // 2,743: any screen
// Rules rather than figures: every cell read at most, none twice.
constexpr uint64_t max_page_reads_per_pass = 2000;
constexpr uint32_t max_reads_of_a_character = 1;

enum : uint16_t { literal_segment = 0x6000 };
const char *const colors = "+white red";   // paints 4Fh

struct Figures {
    uint64_t instructions = 0;
    uint64_t page_reads = 0, page_writes = 0;
    std::vector<uint32_t> character_reads = std::vector<uint32_t>(page_cells);   // by cell
    double us_386 = 0, us_486 = 0;   // modelled (clock_model.h)
    double us_bus = 0;               // the text page's accesses alone
    std::set<std::string> unknown;   // instruction forms the model has no clocks for
    Page page;
    double per_cell() const { return (double)instructions / (double)page_cells; }
    uint32_t most_reads_of_a_character() const
    {
        return *std::max_element(character_reads.begin(), character_reads.end());
    }
};

// Counts instructions while `counting`, and the reads of the text page.
struct Counter {
    bool counting = false;
    uint32_t stop_at = 0;    // counting ends when this runs
    Figures figures;
    ClockModel model;
    uc_hook hooks[3];

    void attach(Machine &m)
    {
        uc_hook_add(m.uc, &hooks[0], UC_HOOK_CODE, (void *)on_code, this, 1, 0);
        uc_hook_add(m.uc, &hooks[1], UC_HOOK_MEM_READ, (void *)on_read, this, page_start,
                    page_start + page_bytes - 1);
        uc_hook_add(m.uc, &hooks[2], UC_HOOK_MEM_WRITE, (void *)on_write, this, page_start,
                    page_start + page_bytes - 1);
    }
    static void on_code(uc_engine *uc, uint64_t address, uint32_t size, Counter *c)
    {
        if (address == c->stop_at && c->counting) {
            c->counting = false;
            c->model.finish(address);
            c->figures.us_386 = c->model.us_386();
            c->figures.us_486 = c->model.us_486();
            c->figures.us_bus = c->model.us_bus();
            c->figures.unknown = c->model.unknown();
        }
        if (!c->counting)
            return;
        ++c->figures.instructions;
        uint8_t code[16];
        size = std::min<uint32_t>(size, sizeof code);
        uc_mem_read(uc, address, code, size);
        c->model.step(address, code, size);
    }
    void detach(Machine &m)
    {
        for (uc_hook h : hooks)
            uc_hook_del(m.uc, h);
    }
    static void on_write(uc_engine *, uc_mem_type, uint64_t, int size, int64_t, Counter *c)
    {
        if (!c->counting)
            return;
        ++c->figures.page_writes;
        c->model.text_page_access(size);
    }
    static void on_read(uc_engine *, uc_mem_type, uint64_t address, int size, int64_t, Counter *c)
    {
        if (!c->counting)
            return;
        ++c->figures.page_reads;
        c->model.text_page_access(size);
        for (uint32_t at = (uint32_t)address; at < (uint32_t)address + (uint32_t)size; ++at)
            if (at < page_start + page_bytes && (at - page_start) % 2 == 0)
                ++c->figures.character_reads[(at - page_start) / 2];
    }
};

// One tick counted from the INT 1Ch entry to the jump to the old vector,
// interrupting a foreground program on a small stack; false when the tick
// never reached that jump.
bool counted_tick(Machine &m, Figures *figures)
{
    Counter counter;
    counter.attach(m);
    counter.stop_at = linear(old_vector_segment, 0);
    counter.counting = true;
    m.tick(foreground_registers());
    counter.detach(m);
    *figures = counter.figures;
    return !counter.counting;
}

// One tick of the installed program, from the INT 1Ch entry to its jump to
// the old vector, interrupting a foreground program on a small stack.
Figures kromalt_tick(const Page &screen, const std::string &keyword, int *kept)
{
    Machine m(" KW.TXT");
    m.files["KW.TXT"] = keyword + " " + colors + "\r\n";
    m.untrace();
    m.run();
    *kept = m.kept_paragraphs;
    EXPECT_GT(m.kept_paragraphs, 0) << m.output;
    m.write_page(screen);
    Figures figures;
    EXPECT_TRUE(counted_tick(m, &figures)) << "the tick did not chain to the old vector";
    figures.page = m.read_page();
    return figures;
}

// The straightforward pass, called once at the same screen and keyword.
Figures literal_tick(const Page &screen, const std::string &keyword)
{
    std::ifstream file(LITERAL_COM, std::ios::binary);
    std::vector<char> image((std::istreambuf_iterator<char>(file)), {});
    EXPECT_FALSE(image.empty());
    auto symbols = read_map(LITERAL_MAP);
    auto at = [&](const char *name) { return linear(literal_segment, (uint16_t)symbols.at(name)); };

    Machine m("");   // the PC only: KROMALT.COM is loaded but never run
    m.untrace();
    std::vector<uint8_t> zero(0x10000);
    uc_mem_write(m.uc, linear(literal_segment, 0), zero.data(), zero.size());
    uc_mem_write(m.uc, linear(literal_segment, 0x100), image.data(), image.size());
    uc_mem_write(m.uc, at("literal_keyword_text"), keyword.c_str(), keyword.size() + 1);
    const uint8_t fore = 0x0F, back = 0x04, count = 1;
    uc_mem_write(m.uc, at("literal_fore_attr"), &fore, 1);
    uc_mem_write(m.uc, at("literal_back_attr"), &back, 1);
    uc_mem_write(m.uc, at("literal_keyword_count"), &count, 1);
    m.write16(at("literal_screen_end"), 0x0F9F);
    m.write16(at("literal_screen_end") + 2, 0xB800);
    m.write_page(screen);

    for (int id : {UC_X86_REG_CS, UC_X86_REG_SS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_FS, UC_X86_REG_GS})
        m.set(id, literal_segment);
    m.set(UC_X86_REG_ESP, 0xFFFE);
    m.set(UC_X86_REG_EFLAGS, 0x0202);
    m.set(UC_X86_REG_EIP, 0x100);

    Counter counter;
    counter.attach(m);
    counter.stop_at = at("literal_done");
    counter.counting = true;
    m.run(counter.stop_at);
    EXPECT_EQ(m.pc(), counter.stop_at)
        << "the straightforward pass did not return";
    counter.figures.page = m.read_page();
    return counter.figures;
}

std::string grouped(uint64_t n)
{
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

const std::vector<std::string> keywords = {"E",     "is",     "COM",     "the", "<DIR>",
                                           "error", "CONFIG", "KROMALT", "C:\\GAMES\\KROMALT\\DEMO"};
// The last three are made of the keyword: every cell starts an
// occurrence, every cell holds one of its characters but none starts
// one, or every occurrence is whole.
enum class Made { fixed, of_first_character, of_other_characters, of_keyword };
struct Screen { const char *name; Page page; Made made; };
// Made on first use.
const std::vector<Screen> &bench_screens()
{
    static const std::vector<Screen> screens = {
        {"blank", blank_screen(), Made::fixed},
        {"directory listing", directory_listing(), Made::fixed},
        {"prose", prose_screen(), Made::fixed},
        {"its first char", {}, Made::of_first_character},
        {"the rest of it", {}, Made::of_other_characters},
        {"itself repeated", {}, Made::of_keyword},
    };
    return screens;
}

// The page of a row, empty for a row the table leaves out (a single
// character has no others), and the row's name.
Page page_of(const Screen &s, const std::string &keyword)
{
    switch (s.made) {
    case Made::fixed: return s.page;
    case Made::of_first_character: return screen_of(keyword[0]);
    case Made::of_other_characters: return keyword.size() == 1 ? Page() : repeated(keyword.substr(1));
    case Made::of_keyword: return repeated(keyword);
    }
    return Page();
}

std::string row_name(const Screen &s, const std::string &keyword)
{
    return s.made == Made::of_first_character ? std::string("full of '") + keyword[0] + "'" : s.name;
}

TEST(Bench, TickCostBesideTheStraightforwardPass)
{
    std::printf("One tick over the 80x25 text page (2,000 cells), counted in the emulator.\n"
                "KROMALT.COM: from the INT 1Ch entry to the jump to the old vector.\n"
                "Straightforward: the pass written out step by step, far pointers compared\n"
                "by linear address on every cell, built with the same flags.\n"
                "Reads: the pass's read accesses to the text page, a byte or a word read\n"
                "counting one each (each one crosses the bus to the video card).\n"
                "386SX, 486DX2: modelled microseconds a tick on a 386SX-16 and a 486DX2-66 with a\n"
                "16-bit ISA VGA card (Intel's real-mode clocks for each instruction run, %.2f us\n"
                "for each access to the text page; tests/emu/clock_model.h).\n\n",
                text_page_access_us);
    const std::string rule(129, '-');
    std::printf("%-44s | %-49s | %s\n", "", "                  KROMALT.COM", "    straightforward pass");
    std::printf("%-20s %-23s | %11s %10s %7s %9s %8s | %11s %10s %7s\n", "screen", "keyword", "instr/pass",
                "instr/cell", "reads", "386SX us", "486 us", "instr/pass", "instr/cell", "reads");
    std::printf("%s\n", rule.c_str());

    // Figures over a group of passes: medians and worst cases.
    struct Group {
        std::vector<double> per_cell, reads, us_386, us_486;
        void add(const Figures &f)
        {
            per_cell.push_back(f.per_cell());
            reads.push_back((double)f.page_reads);
            us_386.push_back(f.us_386);
            us_486.push_back(f.us_486);
        }
        static double most(const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); }
    };
    Group all, ordinary_long, ordinary, one_char, two_chars, theirs, ordinary_long_theirs;
    uint64_t most_reads = 0;
    uint32_t most_reads_of_a_character = 0;
    std::set<std::string> unknown;
    int kept = 0;
    for (const Screen &s : bench_screens()) {
        for (const std::string &keyword : keywords) {
            const Page page = page_of(s, keyword);
            if (page.empty())
                continue;
            const Figures k = kromalt_tick(page, keyword, &kept);
            const Figures l = literal_tick(page, keyword);
            EXPECT_EQ(k.page, l.page) << s.name << ", " << keyword << ": the two passes painted differently";
            unknown.insert(k.unknown.begin(), k.unknown.end());
            all.add(k);
            theirs.add(l);
            if (s.made == Made::fixed) {
                ordinary.add(k);
                if (keyword.size() >= 3) {
                    ordinary_long.add(k);
                    ordinary_long_theirs.add(l);
                }
                if (keyword.size() == 1)
                    one_char.add(k);
                if (keyword.size() == 2)
                    two_chars.add(k);
            }
            most_reads = std::max(most_reads, k.page_reads);
            most_reads_of_a_character = std::max(most_reads_of_a_character, k.most_reads_of_a_character());
            const std::string name = row_name(s, keyword);
            std::printf("%-20s %-23s | %11s %10.2f %7s %9.0f %8.0f | %11s %10.2f %7s\n", name.c_str(),
                        ("\"" + keyword + "\"").c_str(), grouped(k.instructions).c_str(), k.per_cell(),
                        grouped(k.page_reads).c_str(), k.us_386, k.us_486, grouped(l.instructions).c_str(),
                        l.per_cell(), grouped(l.page_reads).c_str());
        }
        std::printf("%s\n", rule.c_str());
    }
    auto summary = [](const char *what, double per_cell, double reads, double us_386, double us_486,
                      double their_per_cell, double their_reads) {
        auto cell = [](double v, int width, int digits) {
            char text[32] = "";
            if (v >= 0)
                std::snprintf(text, sizeof text, "%*.*f", width, digits, v);
            else
                std::snprintf(text, sizeof text, "%*s", width, "");
            return std::string(text);
        };
        std::printf("%-44s | %11s %s %s %s %s | %11s %s %s\n", what, "", cell(per_cell, 10, 2).c_str(),
                    cell(reads, 7, 0).c_str(), cell(us_386, 9, 0).c_str(), cell(us_486, 8, 0).c_str(), "",
                    cell(their_per_cell, 10, 2).c_str(), cell(their_reads, 7, 0).c_str());
    };
    const double none = -1;
    summary("median, ordinary screens, 3+ chars", median(ordinary_long.per_cell), median(ordinary_long.reads),
            median(ordinary_long.us_386), median(ordinary_long.us_486), median(ordinary_long_theirs.per_cell),
            median(ordinary_long_theirs.reads));
    summary("median, ordinary screens, all keywords", median(ordinary.per_cell), median(ordinary.reads),
            median(ordinary.us_386), median(ordinary.us_486), none, none);
    summary("median, all screens", median(all.per_cell), none, median(all.us_386), median(all.us_486),
            median(theirs.per_cell), none);
    summary("worst, ordinary screens, 1 char", Group::most(one_char.per_cell), Group::most(one_char.reads),
            Group::most(one_char.us_386), Group::most(one_char.us_486), none, none);
    summary("worst, ordinary screens, 2 chars", Group::most(two_chars.per_cell), Group::most(two_chars.reads),
            Group::most(two_chars.us_386), Group::most(two_chars.us_486), none, none);
    summary("worst, ordinary screens", Group::most(ordinary.per_cell), Group::most(ordinary.reads),
            Group::most(ordinary.us_386), Group::most(ordinary.us_486), none, none);
    summary("worst, all screens", Group::most(all.per_cell), Group::most(all.reads), Group::most(all.us_386),
            Group::most(all.us_486), Group::most(theirs.per_cell), Group::most(theirs.reads));
    std::printf("\nKeywords:");
    for (const std::string &keyword : keywords)
        std::printf(" \"%s\"", keyword.c_str());
    std::printf(".\nOrdinary screens: blank, the directory listing, prose.\n");
    for (const std::string &form : unknown)
        std::printf("The model has no clocks for: %s\n", form.c_str());

    std::ifstream com(KROMALT_COM, std::ios::binary | std::ios::ate);
    const Kept example = kept_with(file_text(KROMALT_EXAMPLES "/KEYWORDS.TXT")), most = kept_with(full_keyword_file());
    std::printf("Resident (the keep call's DX): %d paragraphs = %s bytes with the example KEYWORDS.TXT "
                "(%d keywords), %d paragraphs = %s bytes at most (32 keywords)\n",
                example.paragraphs, grouped((uint64_t)example.paragraphs * 16).c_str(), example.keywords,
                most.paragraphs, grouped((uint64_t)most.paragraphs * 16).c_str());
    (void)kept;
    std::printf("KROMALT.COM: %s bytes\n", grouped((uint64_t)com.tellg()).c_str());

    EXPECT_LE(median(ordinary_long.per_cell), max_median_instructions_per_cell);
    EXPECT_LE(median(ordinary_long.reads), max_median_page_reads);
    EXPECT_LE(median(ordinary.us_386), max_median_us_386);
    EXPECT_LE(median(ordinary.us_486), max_median_us_486);
    EXPECT_LE(Group::most(one_char.per_cell), max_one_char_instructions_per_cell);
    EXPECT_LE(Group::most(one_char.us_386), max_one_char_us_386);
    EXPECT_LE(Group::most(one_char.us_486), max_one_char_us_486);
    EXPECT_LE(Group::most(two_chars.per_cell), max_two_char_instructions_per_cell);
    EXPECT_LE(Group::most(two_chars.reads), max_two_char_page_reads);
    EXPECT_LE(Group::most(two_chars.us_486), max_two_char_us_486);
    EXPECT_LE(Group::most(all.per_cell), max_worst_instructions_per_cell);
    EXPECT_LE(Group::most(all.us_386), max_worst_us_386);
    EXPECT_LE(Group::most(all.us_486), max_worst_us_486);
    EXPECT_LE(most_reads, max_page_reads_per_pass);
    EXPECT_LE(most_reads_of_a_character, max_reads_of_a_character) << "a character byte read twice in a pass";
    EXPECT_TRUE(unknown.empty()) << "an instruction the clock model does not know";
}

// ------------------------------------------------------------ the screens people see
// What a DOS user has on the screen when the timer ticks: one fixture of
// each kind (tests/emu/screens/, code page 437, up to 25 lines of 80), and
// on each every keyword of 1 to 8 characters that occurs on it, blanks
// being no part of any keyword. "Dense" screens are full of few
// characters, which is where keywords' characters are everywhere.
struct Kind { const char *file, *name; bool dense; };
const Kind kinds[] = {
    {"prompt.txt", "blank prompt", false},     {"dir.txt", "DIR", false},
    {"dirw.txt", "DIR /W", false},             {"type.txt", "TYPE of prose", false},
    {"csource.txt", "C source, banners", false}, {"errors.txt", "compiler errors", false},
    {"mem.txt", "MEM report", false},          {"menu.txt", "box-drawn menu", false},
    {"install.txt", "installer, dotted", false}, {"hexdump.txt", "DEBUG hex dump", true},
    {"sheet.txt", "spreadsheet", true},        {"desktop.txt", "shaded desktop", true},
};
constexpr size_t kind_count = sizeof kinds / sizeof kinds[0];
constexpr size_t longest = 8;

// The bounds of this table, each about 5 % above what the build measures
// (the figure beside it). The ratios are modelled time over the time of
// the text page's accesses alone; the aims, where the build is short of
// them, beside the figures.
constexpr double max_median_ratio_386 = 2.70;      // 2.57 (aim 2.0): lengths 2-8, every screen
// Each length's median over every screen (aim 2.5 for 2-8).
constexpr double max_length_median_ratio_386[longest + 1] = {
    0, 1.91, 2.32, 2.59, 2.72, 2.78, 2.87, 2.88, 2.93};
//  0, 1.82, 2.21, 2.47, 2.59, 2.65, 2.73, 2.74, 2.79
constexpr double max_median_ratio_486 = 1.31;      // 1.25: lengths 2-8, every screen
// Each length's median reads over the blank page's floor, text screens
// (aim 1.2).
constexpr double max_median_reads_over_floor[longest + 1] = {
    0, 1.05, 1.06, 1.14, 1.23, 1.37, 1.56, 1.80, 1.93};
//  0, 1.00, 1.01, 1.09, 1.17, 1.30, 1.49, 1.71, 1.84
constexpr double max_share_over_uart_byte = 0.01;  // 0.002: 2+ characters, text screens
constexpr double uart_byte_us = 1040;              // 9,600 baud, a 16450 with no FIFO

Page fixture_page(const char *file)
{
    std::ifstream in(std::string(KROMALT_SCREENS "/") + file, std::ios::binary);
    EXPECT_TRUE(in) << file;
    std::vector<std::string> rows;
    std::string line;
    while (rows.size() < 25 && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        EXPECT_LE(line.size(), 80u) << file << ": a line past 80 columns";
        rows.push_back(line);
    }
    return text_page(rows);
}

// Every keyword that occurs on the page, shortest first, each length in
// the order of first occurrence.
std::vector<std::string> keywords_on(const Page &page)
{
    std::vector<std::string> out;
    for (size_t m = 1; m <= longest; ++m) {
        std::set<std::string> seen;
        for (uint32_t cell = 0; cell + m <= page_cells; ++cell) {
            std::string k;
            for (size_t i = 0; i < m; ++i)
                k += (char)page[2 * (cell + i)];
            if (k.find(' ') == std::string::npos && seen.insert(k).second)
                out.push_back(k);
        }
    }
    return out;
}

// The fewest reads a pass can make of a page that holds none of the
// keyword's characters, one cell in m: the ceiling of (2001 - m) / m.
uint32_t floor_reads(size_t m) { return (uint32_t)(page_cells / m); }

struct Row {
    size_t kind;
    std::string keyword;
    uint64_t instructions, reads, writes;
    double us_bus, us_386, us_486;
    uint32_t most_reads_of_a_character;
    double ratio_386() const { return us_386 / us_bus; }
    double ratio_486() const { return us_486 / us_bus; }
    double over_floor() const { return (double)reads / floor_reads(keyword.size()); }
};

// The rows of one screen: the keywords 32 to a keyword file, one start
// for each file and one tick for each keyword, the page written afresh
// before each; each pass held to the literal one.
void measure_kind(size_t kind, std::vector<Row> *rows, std::vector<std::string> *faults)
{
    const Page page = fixture_page(kinds[kind].file);
    const std::vector<std::string> keywords = keywords_on(page);
    for (size_t first = 0; first < keywords.size(); first += 32) {
        const size_t count = std::min<size_t>(32, keywords.size() - first);
        std::string file;
        for (size_t i = 0; i < count; ++i)
            file += keywords[first + i] + " " + colors + "\r\n";
        Machine m(" KW.TXT");
        m.files["KW.TXT"] = file;
        m.untrace();
        m.run();
        if (m.kept_paragraphs != m.kept_for((unsigned)count)) {
            faults->push_back(std::string(kinds[kind].name) + ": the start kept " +
                              std::to_string(m.kept_paragraphs) + " paragraphs");
            return;
        }
        for (size_t i = 0; i < count; ++i) {
            const std::string &keyword = keywords[first + i];
            m.write_page(page);
            Figures f;
            const bool chained = counted_tick(m, &f);
            Page expected = page;
            reference_paint_page(expected.data(), keyword.c_str(), 0x4F);
            if (!chained || m.read_page() != expected)
                faults->push_back(std::string(kinds[kind].name) + ", \"" + cp437_to_utf8(keyword) +
                                  "\": not what the literal pass paints");
            for (const std::string &form : f.unknown)
                faults->push_back("the model has no clocks for " + form);
            rows->push_back({kind, keyword, f.instructions, f.page_reads, f.page_writes, f.us_bus, f.us_386,
                             f.us_486, f.most_reads_of_a_character()});
        }
    }
}

// A summary's lines: each kind of screen, then the text screens, the
// dense ones and all of them; line(name, in_group) writes one.
template <typename Line>
void each_group(Line line)
{
    for (size_t k = 0; k < kind_count; ++k)
        line(kinds[k].name, [k](const Row &r) { return r.kind == k; });
    line("**text screens**", [](const Row &r) { return !kinds[r.kind].dense; });
    line("**dense screens**", [](const Row &r) { return kinds[r.kind].dense; });
    line("**all screens**", [](const Row &) { return true; });
}

// The summary: for each screen kind and keyword length the median of
// `value` over its rows, then the same over the text screens, the dense
// ones and all.
std::string matrix(const std::vector<Row> &rows, const char *title, double (*value)(const Row &), int digits)
{
    std::ostringstream out;
    out << "| " << title << " |";
    for (size_t m = 1; m <= longest; ++m)
        out << " " << m << " |";
    out << " 2-8 |\n|---|";
    for (size_t m = 0; m <= longest; ++m)
        out << "---:|";
    out << "\n";
    auto line = [&](const std::string &name, auto in_group) {
        out << "| " << name << " |";
        for (size_t m = 1; m <= longest + 1; ++m) {
            std::vector<double> v;
            for (const Row &r : rows)
                if (in_group(r) && (m <= longest ? r.keyword.size() == m : r.keyword.size() >= 2))
                    v.push_back(value(r));
            char text[32] = " – |";
            if (!v.empty())
                std::snprintf(text, sizeof text, " %.*f |", digits, median(v));
            out << text;
        }
        out << "\n";
    };
    each_group(line);
    return out.str();
}

std::string per_kind(const std::vector<Row> &rows)
{
    std::ostringstream out;
    out << "| screen | keywords | 486 µs, median (2-8) | 486 µs, worst (2+) | over 1.04 ms (2+) | "
           "386SX µs, median (2-8) | 386SX µs, worst |\n|---|---:|---:|---:|---:|---:|---:|\n";
    auto line = [&](const std::string &name, auto in_group) {
        std::vector<double> median_486, median_386;
        double worst_486 = 0, worst_386 = 0;
        size_t n = 0, long_rows = 0, over = 0;
        for (const Row &r : rows) {
            if (!in_group(r))
                continue;
            ++n;
            worst_386 = std::max(worst_386, r.us_386);
            if (r.keyword.size() >= 2) {
                median_486.push_back(r.us_486);
                median_386.push_back(r.us_386);
                worst_486 = std::max(worst_486, r.us_486);
                ++long_rows;
                over += r.us_486 > uart_byte_us;
            }
        }
        char text[256];
        std::snprintf(text, sizeof text, "| %s | %zu | %.0f | %.0f | %zu (%.1f %%) | %.0f | %.0f |\n", name.c_str(), n,
                      median(median_486), worst_486, over, 100.0 * (double)over / (double)long_rows,
                      median(median_386), worst_386);
        out << text;
    };
    each_group(line);
    return out.str();
}

// The README's figures for the tick, from the same rows: the median over
// every screen, the costliest of the text screens by its median, one
// letter's worst on them, and the worst tick of all.
std::string readme_sentence(const std::vector<Row> &rows)
{
    auto long_median = [&](auto in_group, double Row::*us) {
        std::vector<double> v;
        for (const Row &r : rows)
            if (r.keyword.size() >= 2 && in_group(r))
                v.push_back(r.*us);
        return median(v);
    };
    size_t costliest = 0;
    for (size_t k = 0; k < kind_count; ++k)
        if (!kinds[k].dense &&
            long_median([k](const Row &r) { return r.kind == k; }, &Row::us_486) >
                long_median([costliest](const Row &r) { return r.kind == costliest; }, &Row::us_486))
            costliest = k;
    double letter_486 = 0, letter_386 = 0, worst_486 = 0, worst_386 = 0;
    size_t worst_kind = 0;
    for (const Row &r : rows) {
        if (r.keyword.size() == 1 && !kinds[r.kind].dense) {
            letter_486 = std::max(letter_486, r.us_486);
            letter_386 = std::max(letter_386, r.us_386);
        }
        if (r.us_486 > worst_486)
            worst_kind = r.kind;
        worst_486 = std::max(worst_486, r.us_486);
        worst_386 = std::max(worst_386, r.us_386);
    }
    auto all = [](const Row &) { return true; };
    auto kind = [costliest](const Row &r) { return r.kind == costliest; };
    char text[512];
    std::snprintf(text, sizeof text,
                  "the median tick takes %.2f ms on a 486DX2-66 with an ISA VGA card and %.1f ms on a 386SX-16, "
                  "and %.2f ms and %.1f ms on the costliest of the text screens (%s); a keyword of one letter, "
                  "which must read every cell, %.2f ms and %.1f ms at most; the worst tick, on the %s, "
                  "%.2f ms and %.1f ms.",
                  long_median(all, &Row::us_486) / 1000, long_median(all, &Row::us_386) / 1000,
                  long_median(kind, &Row::us_486) / 1000, long_median(kind, &Row::us_386) / 1000,
                  kinds[costliest].name, letter_486 / 1000, letter_386 / 1000, kinds[worst_kind].name,
                  worst_486 / 1000, worst_386 / 1000);
    return text;
}

// Blanks and line ends alike, for finding a sentence in a wrapped paragraph.
std::string one_line(const std::string &text)
{
    std::string out;
    for (char c : text)
        if (c == '\n' || c == ' ') {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += c;
        }
    return out;
}

// The bench's summary as it stands in docs/DEVELOPMENT.md, between these
// two lines.
const char *const docs_begin = "<!-- make bench: the screens people see -->";
const char *const docs_end = "<!-- /make bench -->";

// Every row, measured once a run.
std::vector<Row> measure_people_rows(std::vector<std::string> *faults)
{
    std::vector<std::vector<Row>> rows_of(kind_count);
    std::vector<std::vector<std::string>> faults_of(kind_count);
    std::vector<std::thread> threads;
    const unsigned jobs = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    for (unsigned j = 0; j < jobs; ++j)
        threads.emplace_back([&, j] {
            for (size_t k = j; k < kind_count; k += jobs)
                measure_kind(k, &rows_of[k], &faults_of[k]);
        });
    for (std::thread &t : threads)
        t.join();
    std::vector<Row> rows;
    for (size_t k = 0; k < kind_count; ++k) {
        rows.insert(rows.end(), rows_of[k].begin(), rows_of[k].end());
        faults->insert(faults->end(), faults_of[k].begin(), faults_of[k].end());
    }
    return rows;
}

// A row of each screen and keyword length, for a real DOS to count too
// (tests/freedos/icount.py): the one at the median of the 386SX's ratio.
std::vector<Row> sample_rows(const std::vector<Row> &rows)
{
    std::vector<Row> sample;
    for (size_t k = 0; k < kind_count; ++k)
        for (size_t m = 1; m <= longest; ++m) {
            std::vector<Row> group;
            for (const Row &r : rows)
                if (r.kind == k && r.keyword.size() == m)
                    group.push_back(r);
            if (group.empty())
                continue;
            std::sort(group.begin(), group.end(),
                      [](const Row &a, const Row &b) { return a.ratio_386() < b.ratio_386(); });
            sample.push_back(group[(group.size() - 1) / 2]);
        }
    return sample;
}

TEST(Bench, TheScreensPeopleSee)
{
    std::vector<std::string> faults;
    const std::vector<Row> rows = measure_people_rows(&faults);
    for (const std::string &fault : faults)
        ADD_FAILURE() << fault;

    // Every row, into a file of its own: too many for the terminal.
    std::ofstream all(BENCH_ROWS);
    char line[256];
    std::snprintf(line, sizeof line, "%-18s %-10s %2s %6s %6s %6s %7s %8s %6s %7s %6s\n", "screen", "keyword", "m",
                  "reads", "floor", "writes", "bus us", "386SX us", "x bus", "486 us", "x bus");
    all << "One tick (the INT 1Ch entry to the chain) for each keyword of 1-8 characters on each screen:\n"
           "reads and writes of the text page, the bus-only time (each access 0.75 us) and the modelled\n"
           "time on a 386SX-16 and a 486DX2-66 (tests/emu/clock_model.h), each beside the bus time.\n\n"
        << line;
    for (const Row &r : rows) {
        std::snprintf(line, sizeof line, "%-18s %-10s %2zu %6llu %6u %6llu %7.0f %8.0f %6.2f %7.0f %6.2f\n",
                      kinds[r.kind].name, ("\"" + cp437_to_utf8(r.keyword) + "\"").c_str(), r.keyword.size(),
                      (unsigned long long)r.reads, floor_reads(r.keyword.size()), (unsigned long long)r.writes,
                      r.us_bus, r.us_386, r.ratio_386(), r.us_486, r.ratio_486());
        all << line;
    }

    std::ostringstream summary;
    summary << matrix(rows, "386SX-16: modelled ÷ bus time, median", [](const Row &r) { return r.ratio_386(); }, 2)
            << "\n"
            << matrix(rows, "486DX2-66: modelled ÷ bus time, median", [](const Row &r) { return r.ratio_486(); }, 2)
            << "\n"
            << matrix(rows, "reads ÷ floor, median", [](const Row &r) { return r.over_floor(); }, 2) << "\n"
            << per_kind(rows);
    std::printf("\nThe screens people see: %zu kinds, %zu keywords of 1-8 characters that occur on them\n"
                "(every row in %s). The floor is the fewest reads a pass over a blank page makes,\n"
                "one cell in m. Over 1.04 ms: ticks in which a 16450 UART at 9,600 baud loses a byte.\n\n%s",
                kind_count, rows.size(), BENCH_ROWS, summary.str().c_str());

    // The bounds.
    std::vector<double> ratio_2_8, ratio_2_8_486;
    for (const Row &r : rows)
        if (r.keyword.size() >= 2) {
            ratio_2_8.push_back(r.ratio_386());
            ratio_2_8_486.push_back(r.ratio_486());
        }
    EXPECT_LE(median(ratio_2_8), max_median_ratio_386);
    EXPECT_LE(median(ratio_2_8_486), max_median_ratio_486);
    for (size_t m = 1; m <= longest; ++m) {
        std::vector<double> ratio, over_floor;
        for (const Row &r : rows)
            if (r.keyword.size() == m) {
                ratio.push_back(r.ratio_386());
                if (!kinds[r.kind].dense)
                    over_floor.push_back(r.over_floor());
            }
        EXPECT_LE(median(ratio), max_length_median_ratio_386[m]) << m << " characters";
        EXPECT_LE(median(over_floor), max_median_reads_over_floor[m]) << m << " characters";
    }
    size_t text_long = 0, text_over = 0;
    for (const Row &r : rows) {
        EXPECT_LE(r.reads, max_page_reads_per_pass);
        EXPECT_LE(r.most_reads_of_a_character, max_reads_of_a_character)
            << kinds[r.kind].name << ", \"" << cp437_to_utf8(r.keyword) << "\": a character byte read twice";
        if (!kinds[r.kind].dense && r.keyword.size() >= 2) {
            ++text_long;
            text_over += r.us_486 > uart_byte_us;
        }
    }
    EXPECT_LE((double)text_over / (double)text_long, max_share_over_uart_byte);

    // The sample a real DOS counts, each alone in its keyword file as on
    // DOS, in the first table's columns.
    std::printf("\nOne keyword of each screen and length (the median row), for make bench-qemu:\n");
    std::printf("%-20s %-23s | %11s %10s %7s %9s %8s\n", "screen", "keyword", "instr/pass", "instr/cell", "reads",
                "386SX us", "486 us");
    for (const Row &r : sample_rows(rows)) {
        int kept = 0;
        const Figures k = kromalt_tick(fixture_page(kinds[r.kind].file), r.keyword, &kept);
        Page expected = fixture_page(kinds[r.kind].file);
        reference_paint_page(expected.data(), r.keyword.c_str(), 0x4F);
        EXPECT_EQ(k.page, expected) << kinds[r.kind].name << ", \"" << cp437_to_utf8(r.keyword) << "\"";
        std::printf("%-20s %-23s | %11s %10.2f %7s %9.0f %8.0f\n", kinds[r.kind].name,
                    ("\"" + cp437_to_utf8(r.keyword) + "\"").c_str(), grouped(k.instructions).c_str(), k.per_cell(),
                    grouped(k.page_reads).c_str(), k.us_386, k.us_486);
    }

    // The README says it in a sentence, the docs give this very summary.
    const std::string sentence = readme_sentence(rows);
    std::printf("\nThe README's sentence: %s\n", sentence.c_str());
    EXPECT_NE(one_line(file_text(KROMALT_README)).find(sentence), std::string::npos)
        << "README.md does not say what this build measures: " << sentence;
    const std::string docs = file_text(KROMALT_DOCS);
    const size_t begin = docs.find(docs_begin), end = docs.find(docs_end);
    const std::string stated = begin == std::string::npos || end == std::string::npos
                                   ? std::string()
                                   : docs.substr(begin + std::strlen(docs_begin) + 1,
                                                 end - begin - std::strlen(docs_begin) - 1);
    if (stated != "\n" + summary.str() + "\n") {
        std::ofstream fresh(BENCH_SUMMARY);
        fresh << summary.str();
        ADD_FAILURE() << "docs/DEVELOPMENT.md's table of the screens people see is not this build's: "
                         "this build's is in " BENCH_SUMMARY;
    }
}

}  // namespace

// The table is the bench's output: GoogleTest's own lines are left out,
// but for a failure, which is reported with its message.
struct FailuresOnly : testing::EmptyTestEventListener {
    void OnTestPartResult(const testing::TestPartResult &r) override
    {
        if (r.failed())
            std::printf("%s:%d: Failure\n%s\n", r.file_name() ? r.file_name() : "?", r.line_number(), r.message());
    }
    void OnTestProgramEnd(const testing::UnitTest &u) override
    {
        if (!u.Passed())
            std::printf("bench: FAILED\n");
    }
};

// `emu_bench --screens DIR`: the pages of the first table's rows and of
// the sample of the screens people see, 4,000 bytes each, for the same
// rows measured on a real DOS (tests/freedos/icount.py):
// S<screen>K<keyword>.SCR, the indexes in the bench's order, then
// P<screen>K<length>.SCR, and SCREENS.TXT, a line for each
// "file<TAB>screen<TAB>keyword" as the tables name them (the keyword's
// bytes as the page has them; the tables show code page 437 as UTF-8).
int write_screens(const std::string &folder)
{
    const std::vector<Screen> &screens = bench_screens();
    std::ofstream index(folder + "/SCREENS.TXT", std::ios::binary);
    for (size_t screen = 0; screen < screens.size(); ++screen)
        for (size_t keyword = 0; keyword < keywords.size(); ++keyword) {
            const Page page = page_of(screens[screen], keywords[keyword]);
            if (page.empty())
                continue;
            const std::string name = "S" + std::to_string(screen) + "K" + std::to_string(keyword) + ".SCR";
            std::ofstream out(folder + "/" + name, std::ios::binary);
            out.write((const char *)page.data(), (std::streamsize)page.size());
            index << name << '\t' << row_name(screens[screen], keywords[keyword]) << '\t' << keywords[keyword]
                  << '\n';
            if (!out)
                return 1;
        }
    std::vector<std::string> faults;
    for (const Row &r : sample_rows(measure_people_rows(&faults))) {
        const std::string name = "P" + std::to_string(r.kind) + "K" + std::to_string(r.keyword.size()) + ".SCR";
        const Page page = fixture_page(kinds[r.kind].file);
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.write((const char *)page.data(), (std::streamsize)page.size());
        index << name << '\t' << kinds[r.kind].name << '\t' << r.keyword << '\n';
        if (!out)
            return 1;
    }
    for (const std::string &fault : faults)
        std::fprintf(stderr, "%s\n", fault.c_str());
    return index && faults.empty() ? 0 : 1;
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--screens")
        return write_screens(argv[2]);
    testing::InitGoogleTest(&argc, argv);
    testing::TestEventListeners &listeners = testing::UnitTest::GetInstance()->listeners();
    delete listeners.Release(listeners.default_result_printer());
    listeners.Append(new FailuresOnly);
    return RUN_ALL_TESTS();
}
