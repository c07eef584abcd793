// What a tick costs the foreground program: the real KROMALT.COM and the
// straightforward pass (LITERAL.COM) on the same fixture screens, counted
// instruction by instruction in the emulator, where the count is exact
// and the same on every run. `make bench` prints the table; `make check`
// runs it too, and fails where the two passes paint differently or a
// bound below is passed.
#include "clock_model.h"
#include "machine.h"
#include "screens.h"

#include <algorithm>
#include <cstdio>
#include <set>

using namespace emu;

namespace {

// The pass's cost is bounded here alone, each bound about 5 % above what
// the build measures (the figure beside it): a change that moves a figure
// moves its bound in the same commit. "Ordinary" screens are the blank
// one, the directory listing and the prose; the rest are made of the
// keyword to be as hard as a page can be. Microseconds are the model's
// (clock_model.h).
constexpr double max_median_instructions_per_cell = 0.94;    // 0.89: ordinary, 3+ characters
constexpr double max_median_page_reads = 420;                // 400: ordinary, 3+ characters
constexpr double max_median_us_386 = 1115;                   // 1,063: ordinary, all keywords
constexpr double max_median_us_486 = 465;                    // 442: ordinary, all keywords
// One character reads every cell; two jump, q = i + 1.
constexpr double max_one_char_instructions_per_cell = 2.64;  // 2.51: ordinary screens
constexpr double max_one_char_us_386 = 2890;                 // 2,751: ordinary screens
constexpr double max_one_char_us_486 = 1700;                 // 1,617: ordinary screens
constexpr double max_two_char_instructions_per_cell = 4.42;  // 4.21: ordinary screens
// Two characters nearer than 5 %: a tick of 1.04 ms at 9,600 baud costs a
// 16450 UART, which has no FIFO, a byte.
constexpr double max_two_char_page_reads = 1100;             // 1,082: ordinary screens
constexpr double max_two_char_us_486 = 1000;                 // 983: ordinary screens
constexpr double max_worst_instructions_per_cell = 9.2;      // 8.74: any screen
constexpr double max_worst_us_386 = 7100;                    // 6,768: any screen
constexpr double max_worst_us_486 = 2925;                    // 2,785: any screen
// Rules rather than figures: every cell read at most, none twice.
constexpr uint64_t max_page_reads_per_pass = 2000;
constexpr uint32_t max_reads_of_a_character = 1;

enum : uint16_t { literal_segment = 0x6000 };
const char *const colors = "+white red";   // paints 4Fh

struct Figures {
    uint64_t instructions = 0;
    uint64_t page_reads = 0;
    std::vector<uint32_t> character_reads = std::vector<uint32_t>(page_cells);   // by cell
    double us_386 = 0, us_486 = 0;   // modelled (clock_model.h)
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
    static void on_write(uc_engine *, uc_mem_type, uint64_t, int size, int64_t, Counter *c)
    {
        if (c->counting)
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

    Counter counter;
    counter.attach(m);
    counter.stop_at = linear(old_vector_segment, 0);
    counter.counting = true;
    m.tick(foreground_registers());
    EXPECT_FALSE(counter.counting) << "the tick did not chain to the old vector";
    counter.figures.page = m.read_page();
    return counter.figures;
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

// `emu_bench --screens DIR`: the pages of the table's rows, 4,000 bytes
// each, for the same rows measured on a real DOS (tests/freedos/icount.py):
// S<screen>K<keyword>.SCR, the indexes in the bench's order, and
// SCREENS.TXT, a line for each "file<TAB>screen<TAB>keyword" as the table
// names them.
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
    return index ? 0 : 1;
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
