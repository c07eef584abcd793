// Many ticks of the real KROMALT.COM on random input: keyword files,
// screens, video modes, foreground registers, and ticks during the
// start-up too. After every pass the page must equal the literal pass
// (checker/reference_pass.h) over the same table; after
// every tick the interrupted program must get everything back, with at
// most 8 bytes used on its stack, nothing written outside attribute bytes
// and the resident block, and not one instruction of the resident part run
// with interrupts on.
//
//   emu_stress [--ticks N] [--seed S]     (make stress STRESS_TICKS=N SEED=S)
#include "machine.h"

#include "keywords/white_space.h"
#include "resident/resident.h"
#include "resident/scan.h"
#include "text_page.h"
#include "tests/shared/reference_tick.h"

#include <cstring>
#include <random>
#include <sstream>

using namespace emu;

namespace {

uint64_t option_ticks = 10000;
uint64_t option_seed = 0;

enum : uint32_t {
    old_vector = 0x500,                 // linear(old_vector_segment, 0)
    chain_marker = 0x00F0,              // written there by the previous owner
    stack_limit = entry_stack_bytes,    // bytes a tick may use on a foreign stack
    startup_stack_room = 256,           // what a tick may use below the start-up's SP
    max_tick_instructions = 500'000,    // a tick that runs longer has gone astray
};

struct Rng {
    std::mt19937_64 engine;
    explicit Rng(uint64_t seed) : engine(seed) {}
    uint32_t bits() { return (uint32_t)engine(); }
    uint32_t below(uint32_t n) { return (uint32_t)(engine() % n); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(engine) < p; }
};

// ---------------------------------------------------------------- input

const char *const base_colors[8] = {"black", "blue", "green", "cyan", "red", "magenta", "yellow", "white"};

// Colour j of the 32: bit 3 bright ("+"), bit 4 blink ("b").
std::string color_name(int j)
{
    return std::string(j & 8 ? "+" : "") + (j & 16 ? "b" : "") + base_colors[j & 7];
}

uint8_t color_value(int j) { return (uint8_t)((j & 15) | (j & 16 ? 0x80 : 0)); }

struct Group {
    std::string keyword;
    int fore, back;   // colour numbers; -1 for a name that is no colour
};

struct KeywordFile {
    std::vector<Group> groups;
    std::string alphabet;   // the characters keywords and screens favour
    std::string text;
};

// Any byte a keyword can hold: no white space, no NUL, no Ctrl-Z.
char keyword_char(Rng &r)
{
    for (;;) {
        uint8_t c = r.chance(0.8) ? (uint8_t)(0x21 + r.below(0x5E)) : (uint8_t)(1 + r.below(255));
        if (!is_white_space(c) && c != 0x1A)
            return (char)c;
    }
}

std::string spelled(Rng &r, int color)
{
    static const char *const not_colors[] = {"grey", "orange", "+purple", "bbrown"};
    std::string name = color < 0 ? not_colors[r.below(4)] : color_name(color);
    for (char &c : name)
        if (r.chance(0.3))
            c = (char)std::toupper((unsigned char)c);
    return name;
}

std::string separator(Rng &r)
{
    static const char *const separators[] = {" ", "  ", "\t", " \t ", "   "};
    return separators[r.below(5)];
}

std::string line_end(Rng &r)
{
    static const char *const ends[] = {"\r\n", "\n", "\r\n\r\n", " ", "\t\r\n"};
    return ends[r.below(5)];
}

KeywordFile random_keyword_file(Rng &r)
{
    KeywordFile f;
    // Few distinct characters: keywords share prefixes, screens are full
    // of near misses.
    uint32_t letters = 1 + r.below(r.chance(0.7) ? 4 : 12);
    for (uint32_t i = 0; i < letters; ++i)
        f.alphabet += keyword_char(r);

    uint32_t u = r.below(100), count;
    if (u < 4)
        count = 0;
    else if (u < 60)
        count = 1 + r.below(4);
    else if (u < 90)
        count = 1 + r.below(keyword_capacity);
    else
        count = keyword_capacity;

    for (uint32_t i = 0; i < count; ++i) {
        Group g;
        uint32_t length = 1;
        if (r.chance(0.1))
            length = keyword_text_size - 1;
        else
            while (length < keyword_text_size - 1 && r.chance(0.55))
                ++length;
        for (uint32_t j = 0; j < length; ++j)
            g.keyword += r.chance(0.9) ? f.alphabet[r.below((uint32_t)f.alphabet.size())] : keyword_char(r);
        g.fore = r.chance(0.04) ? -1 : (int)r.below(32);
        g.back = r.chance(0.04) ? -1 : (int)r.below(32);
        f.groups.push_back(g);
        if (r.chance(0.2))
            f.text += line_end(r);
        f.text += g.keyword + separator(r) + spelled(r, g.fore) + separator(r) + spelled(r, g.back) + line_end(r);
    }
    // An incomplete group, reported and left out, or the end-of-file mark
    // of old editors (after an incomplete group it would be a third word).
    if (r.chance(0.05))
        f.text += std::string(1, keyword_char(r)) + (r.chance(0.5) ? " red" : "") + "\r\n";
    else if (r.chance(0.1))
        f.text += "\x1A";
    return f;
}

// Whole keywords, their beginnings, runs of their characters, blanks and
// any byte at all, in random measure.
Page random_screen(Rng &r, const KeywordFile &f)
{
    Page p(page_bytes);
    const bool one_attr = r.chance(0.5);
    const uint8_t attr = (uint8_t)r.bits();
    const uint32_t kind = r.below(100);
    std::string cells;
    if (kind < 5) {
        cells.assign(page_cells, ' ');
    } else if (kind < 12) {
        char c = f.groups.empty() ? f.alphabet[0] : f.groups[r.below((uint32_t)f.groups.size())].keyword[0];
        cells.assign(page_cells, c);
    } else {
        while (cells.size() < page_cells) {
            uint32_t piece = r.below(100);
            if (piece < 35 && !f.groups.empty()) {
                cells += f.groups[r.below((uint32_t)f.groups.size())].keyword;
            } else if (piece < 50 && !f.groups.empty()) {
                const std::string &k = f.groups[r.below((uint32_t)f.groups.size())].keyword;
                cells += k.substr(0, 1 + r.below((uint32_t)k.size()));
            } else if (piece < 75) {
                for (uint32_t n = 1 + r.below(12); n > 0; --n)
                    cells += f.alphabet[r.below((uint32_t)f.alphabet.size())];
            } else if (piece < 90) {
                cells.append(1 + r.below(8), ' ');
            } else {
                for (uint32_t n = 1 + r.below(4); n > 0; --n)
                    cells += (char)r.below(256);
            }
        }
    }
    for (uint32_t i = 0; i < page_cells; ++i) {
        p[2 * i] = (uint8_t)cells[i];
        p[2 * i + 1] = one_attr ? attr : (uint8_t)r.bits();
    }
    return p;
}

// The foreground program writes a few places between ticks.
void scribble(Rng &r, const KeywordFile &f, Page &p)
{
    Page fresh = random_screen(r, f);
    for (uint32_t n = 1 + r.below(20); n > 0; --n) {
        uint32_t at = 2 * r.below(page_cells), length = 2 * (1 + r.below(30));
        for (uint32_t i = at; i < at + length && i < page_bytes; ++i)
            p[i] = fresh[i];
    }
}

// Distinctive values everywhere, DF either way, SS:ESP on a stack of the
// foreground's own with a non-zero upper half.
Registers random_foreground(Rng &r)
{
    Registers f;
    f.eax = r.bits(); f.ebx = r.bits(); f.ecx = r.bits(); f.edx = r.bits();
    f.esi = r.bits(); f.edi = r.bits(); f.ebp = r.bits();
    f.ss = 0x2000 + r.below(0x6F01);                               // below 9F000h with SP
    f.esp = ((1 + r.below(0xFFFF)) << 16) | (0x0100 + 2 * r.below(0x7F80));
    f.cs = 0x2000 + r.below(0x7000);
    f.eip = r.below(0x10000);
    f.ds = r.below(0x10000); f.es = r.below(0x10000);
    f.fs = r.below(0x10000); f.gs = r.below(0x10000);
    const uint32_t arithmetic[] = {0x001, 0x004, 0x010, 0x040, 0x080, 0x800};   // CF PF AF ZF SF OF
    f.eflags = 0x0002 | flag_if | (r.chance(0.5) ? (uint32_t)flag_df : 0u);
    for (uint32_t bit : arithmetic)
        if (r.chance(0.5))
            f.eflags |= bit;
    return f;
}

// ---------------------------------------------------------------- the test bed

void load_test_bed(const KeywordFile &f)
{
    std::memset(&keyword_table, 0, sizeof keyword_table);
    for (size_t i = 0; i < f.groups.size(); ++i) {
        const Group &g = f.groups[i];
        std::memcpy(keyword_table[i].keyword_text, g.keyword.c_str(), g.keyword.size() + 1);
        keyword_table[i].fore_attr = g.fore < 0 ? 0 : color_value(g.fore);
        keyword_table[i].back_attr = g.back < 0 ? 0 : color_value(g.back);
    }
    keyword_count = (uint8_t)f.groups.size();
    screen_end = far_ptr{0x0F9F, 0xB800};
}

// The next case starts again at entry 0, as a fresh copy of the program does.
void rewind_test_bed(uint64_t)
{
    scan_state.current_keyword = 0;
}

// ---------------------------------------------------------------- the emulator

bool inhibits_interrupts(const uint8_t *code)
{
    size_t i = 0;
    while (i < 4 && (code[i] == 0x66 || code[i] == 0x67 || code[i] == 0x26 || code[i] == 0x2E ||
                     code[i] == 0x36 || code[i] == 0x3E || code[i] == 0x64 || code[i] == 0x65))
        ++i;
    return code[i] == 0xFB                                        // sti
           || code[i] == 0x17                                     // pop %ss
           || (code[i] == 0x8E && ((code[i + 1] >> 3) & 7) == 2);  // mov to %ss
}

// Runs `count` instructions. After a counted run unicorn 2.0 reports EIP
// as the linear address, as it does inside a hook; it is put back.
bool step(Machine &m, uint64_t count = 1)
{
    bool ok = uc_emu_start(m.uc, m.pc(), (uint64_t)-1, 0, count) == UC_ERR_OK;
    m.set(UC_X86_REG_EIP, m.get(UC_X86_REG_EIP) - m.get(UC_X86_REG_CS) * 16u);
    return ok;
}

// Where a tick could be interrupted: the instructions that start with IF
// set and not in the shadow of an STI or a load of SS, found by
// single-stepping one tick from a foreign stack. There must be none.
std::vector<uint32_t> interruptible_points()
{
    Machine m(" KW.TXT");
    m.files["KW.TXT"] = "ab red blue\r\n";
    m.untrace();
    m.run();
    EXPECT_GT(m.kept_paragraphs, 0);
    const uint8_t page[] = {'a', 7, 'b', 7, 'a', 7};
    uc_mem_write(m.uc, page_start, page, sizeof page);
    Registers f{};
    f.cs = 0x3000; f.ss = 0x4000; f.esp = foreign_sp; f.eflags = 0x0202;
    m.load(f);
    m.interrupt(0x1C);
    std::vector<uint32_t> points;
    bool shadow = false;
    for (int n = 0;; ++n) {
        uint32_t at = m.pc();
        if (at == linear(0x3000, 0))
            break;
        const bool own = at >= linear(load_segment, 0) && at < linear(load_segment, 0) + 0x10000;
        if ((!own && at != old_vector) || n == max_tick_instructions) {
            ADD_FAILURE() << "the calibration tick ran at " << std::hex << at << " after " << std::dec << n
                          << " instructions";
            break;
        }
        uint8_t code[8] = {};
        uc_mem_read(m.uc, at, code, sizeof code);
        if ((m.get(UC_X86_REG_EFLAGS) & flag_if) && !shadow && at != old_vector &&
            std::find(points.begin(), points.end(), at) == points.end())
            points.push_back(at);
        shadow = inhibits_interrupts(code);
        if (!step(m)) {
            ADD_FAILURE() << "calibration tick failed at " << std::hex << at;
            break;
        }
    }
    return points;
}

struct Stats {
    uint64_t cases = 0, ticks = 0, startup_ticks = 0, passes = 0, other_mode_ticks = 0;
    uint32_t most_stack = 0, most_reads = 0;
};

std::string hex(uint32_t v)
{
    std::ostringstream s;
    s << std::hex << std::uppercase << v << 'h';
    return s.str();
}

// Bytes outside printable ASCII as \xNN, for messages.
std::string printable(const char *text)
{
    std::string out;
    for (; *text != '\0'; ++text) {
        uint8_t c = (uint8_t)*text;
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += (char)c;
        } else {
            char hex_byte[8];
            std::snprintf(hex_byte, sizeof hex_byte, "\\x%02X", c);
            out += hex_byte;
        }
    }
    return out;
}

std::string differences(const Registers &want, const Registers &got)
{
    static const char *const names[] = {"EAX", "EBX", "ECX", "EDX", "ESI", "EDI", "EBP", "ESP",
                                        "EFLAGS", "CS", "SS", "DS", "ES", "FS", "GS", "EIP"};
    std::string out;
    for (size_t i = 0; i < std::size(register_ids); ++i) {
        auto field = register_ids[i].second;
        if (want.*field != got.*field)
            out += std::string(" ") + names[i] + " " + hex(want.*field) + " -> " + hex(got.*field);
    }
    return out;
}

// One installed copy of the program, the literal pass beside it, and the
// hooks that watch every tick.
struct Bed {
    Machine m{" KW.TXT"};
    Rng &rng;
    Stats &stats;
    std::string failure;

    uint32_t block_start = linear(load_segment, 0), block_end;
    enum class Mode { off, startup, resident } mode = Mode::off;
    uint32_t stack_low = 0, stack_top = 0, lowest_stack_write = 0;
    bool released = false;      // after 31h: above the block is DOS's again
    uint32_t reads = 0;         // of the page, in the current stretch
    uint64_t passes = 0;        // in this case, for the turn of the literal pass
    std::vector<Registers> chain_expected;
    std::vector<int> chains;
    uc_hook hooks[3];

    uc_hook if_hook;
    uint32_t start_end_code = m.image("critical_error_entry"), start_end_code_end = m.image("stay_resident_end");

    Bed(Rng &r, Stats &s, const std::string &file, int kept)
        : rng(r), stats(s), block_end(linear(load_segment, 0) + (uint32_t)kept * 16)
    {
        m.files["KW.TXT"] = file;
        m.resize_writes_block_header = true;
        sim_video_mode = 3;   // as the Machine's BIOS data area has it
        m.untrace();
        // Every instruction of the resident part, with IF checked: the
        // hook covers its code only, so the rest runs at full speed.
        const uint32_t code = std::min(m.image("tick_handler_body"), m.image("tick_entry"));
        uc_hook_add(m.uc, &if_hook, UC_HOOK_CODE, (void *)on_resident_code, this, code, m.image("resident_data") - 1);
        // The previous owner of INT 1Ch: it writes AX where the write hook
        // sees it, then returns. Hooks on code would slow every instruction.
        const uint8_t previous_owner[] = {0x2E, 0xA3, chain_marker & 0xFF, chain_marker >> 8, 0xCF};
        uc_mem_write(m.uc, old_vector, previous_owner, sizeof previous_owner);
        uc_hook_add(m.uc, &hooks[0], UC_HOOK_MEM_READ, (void *)on_page_read, this, page_start, page_start + page_bytes - 1);
        uc_hook_add(m.uc, &hooks[1], UC_HOOK_MEM_WRITE, (void *)on_write, this, 1, 0);
        uint32_t segment_end = linear(load_segment, 0) + 0x10000;
        uc_hook_add(m.uc, &hooks[2], UC_HOOK_MEM_READ, (void *)on_released, this, block_end, segment_end - 1);
    }

    void fail(const std::string &what)
    {
        if (failure.empty())
            failure = what;
        uc_emu_stop(m.uc);
    }

    void chained()
    {
        if (mode == Mode::off || chain_expected.empty())
            return;
        Registers r = m.registers();
        r.eip = 0;   // not reliable inside a hook; CS:0 is all that runs
        ++chains.back();
        if (!(r == chain_expected.back()))
            fail("chained to the old vector with" + differences(chain_expected.back(), r));
    }
    static void on_page_read(uc_engine *, uc_mem_type, uint64_t, int, int64_t, Bed *b) { ++b->reads; }
    static void on_resident_code(uc_engine *, uint64_t address, uint32_t, Bed *b)
    {
        // The end of the start is resident too, and runs with IF set.
        if (address >= b->start_end_code && address < b->start_end_code_end)
            return;
        if (b->m.get(UC_X86_REG_EFLAGS) & flag_if)
            b->fail("interrupts on at " + hex((uint32_t)address) + " in the resident part");
    }
    static void on_released(uc_engine *, uc_mem_type, uint64_t address, int, int64_t, Bed *b)
    {
        if (b->released && b->mode == Mode::resident)
            b->fail("read " + hex((uint32_t)address) + ", above the kept block");
    }
    static void on_write(uc_engine *, uc_mem_type, uint64_t address, int size, int64_t, Bed *b)
    {
        b->written((uint32_t)address, (uint32_t)size);
    }

    void written(uint32_t at, uint32_t size)
    {
        if (at == linear(old_vector_segment, chain_marker))
            return chained();
        if (mode == Mode::off)
            return;
        if (at >= block_start && at + size <= block_end)
            return;
        if (at >= page_start && at < page_start + page_bytes && size == 1 && (at - page_start) % 2 == 1)
            return;
        if (at >= stack_low && at + size <= stack_top) {
            lowest_stack_write = std::min(lowest_stack_write, at);
            return;
        }
        fail("wrote " + std::to_string(size) + " bytes at " + hex(at) +
             (at >= block_end && at < block_start + 0x10000 ? ", above the kept block" : ""));
    }

    void show_screen(const Page &p)
    {
        m.write_page(p);
        std::memcpy(sim_text_page, p.data(), p.size());
    }

    // A pass ran in the emulator: the literal pass makes its own and the
    // pages must agree.
    bool check_pass()
    {
        ++passes;
        ++stats.passes;
        stats.most_reads = std::max(stats.most_reads, reads);
        reference_page page;
        std::memcpy(page.bytes, sim_text_page, sizeof page.bytes);
        uint8_t current = scan_state.current_keyword;
        if (text_mode)
            reference_pass(page, current);
        else if (++current >= keyword_count)   // no pass, but the turn moves on
            current = 0;
        scan_state.current_keyword = current;
        std::memcpy(sim_text_page, page.bytes, sizeof page.bytes);
        return same_page();
    }

    bool same_page()
    {
        const uint8_t k = keyword_count == 0 ? 0 : (uint8_t)((passes + keyword_count - 1) % keyword_count);
        Page got = m.read_page();
        for (uint32_t i = 0; i < page_bytes; ++i) {
            if (got[i] != sim_text_page[i]) {
                failure = "after pass " + std::to_string(passes) + " (keyword " + std::to_string(k) + " \"" +
                          printable(keyword_table[k].keyword_text) + "\"): page byte " + std::to_string(i) + " (cell " +
                          std::to_string(i / 2) + ") is " + hex(got[i]) + ", the literal pass has " +
                          hex(sim_text_page[i]);
                return false;
            }
        }
        return true;
    }

    // Runs until `at` is about to run on the stack `ss:esp` (any stack if
    // `any`), stepping over the times it is reached on another one.
    bool run_to(uint32_t at, bool any, uint32_t ss, uint32_t esp)
    {
        for (int n = 0; n < 100; ++n) {
            // A block translated in an earlier run would carry `at` past.
            uc_ctl_remove_cache(m.uc, (uint64_t)at, (uint64_t)at + 1);
            uc_err e = uc_emu_start(m.uc, m.pc(), at, 0, max_tick_instructions);
            if (!failure.empty())
                return false;
            if (e != UC_ERR_OK || m.pc() != at) {
                failure = "the tick stopped at " + hex(m.pc()) + ": " + uc_strerror(e);
                return false;
            }
            if (any || (m.get(UC_X86_REG_SS) == ss && m.get(UC_X86_REG_ESP) == esp))
                return true;
            if (!step(m) || !failure.empty()) {
                if (failure.empty())
                    failure = "a step at " + hex(at) + " failed";
                return false;
            }
        }
        failure = "never came back to " + hex(at);
        return false;
    }

    // One tick on the present CPU state: its pass checked, and everything
    // as before when it is over.
    bool tick()
    {
        const Registers before = m.registers();
        const uint32_t back = linear((uint16_t)before.cs, (uint16_t)before.eip);
        Registers chained = before;
        chained.esp = (before.esp & 0xFFFF0000u) | (uint16_t)(before.esp - 6);
        chained.eflags = before.eflags & ~(flag_if | flag_tf);
        chained.cs = old_vector_segment;
        chained.eip = 0;
        chain_expected.push_back(chained);
        chains.push_back(0);

        bool passed = false;
        m.interrupt(0x1C);
        reads = 0;
        if (!run_to(back, false, before.ss, before.esp))
            return false;
        if (reads > 0 && !text_mode) {
            failure = "read the page in video mode " + hex(video_mode);
            return false;
        }
        // The literal pass follows the passes it is shown, so a pass skipped
        // must be caught here: every entry makes one, unless the table is
        // empty or the mode is no text mode.
        if (reads > 0 || (!text_mode && keyword_count > 0)) {
            if (!check_pass())
                return false;
            passed = true;
        }
        if (passed != (keyword_count > 0)) {
            failure = std::string("the entry ") + (passed ? "made a pass" : "made no pass");
            return false;
        }

        if (chains.back() != 1) {
            failure = "chained " + std::to_string(chains.back()) + " times";
            return false;
        }
        chain_expected.pop_back();
        chains.pop_back();
        if (!same_page())
            return false;
        Registers after = m.registers();
        if (!(after == before)) {
            failure = "came back with" + differences(before, after);
            return false;
        }
        return true;
    }

    // Now and then a mode in which B800h is no text: the pass must leave
    // the page alone, and the test bed is told the same.
    uint8_t video_mode = 3;
    bool text_mode = true;
    void choose_video_mode()
    {
        static const uint8_t modes[] = {0x00, 0x01, 0x02, 0x03, 0x07, 0x04, 0x06, 0x0D, 0x12, 0x13};
        video_mode = rng.chance(0.9) ? 3 : modes[rng.below((uint32_t)std::size(modes))];
        text_mode = video_mode <= 3;
        uc_mem_write(m.uc, bios_video_mode_byte, &video_mode, 1);
        sim_video_mode = video_mode;
        stats.other_mode_ticks += !text_mode;
    }

    // A tick on the foreground program's behalf, from its own stack.
    bool foreground_tick()
    {
        const Registers f = random_foreground(rng);
        m.load(f);
        mode = Mode::resident;
        stack_top = linear((uint16_t)f.ss, (uint16_t)f.esp);
        stack_low = stack_top - stack_limit;
        lowest_stack_write = stack_top - 6;   // the interrupt's own frame
        ++stats.ticks;
        choose_video_mode();
        bool ok = tick();
        mode = Mode::off;
        const uint32_t used = stack_top - lowest_stack_write;
        stats.most_stack = std::max(stats.most_stack, used);
        return ok;
    }

    // A tick between 25h and 31h, on the start-up's own stack.
    bool startup_tick()
    {
        mode = Mode::startup;
        stack_top = linear((uint16_t)m.get(UC_X86_REG_SS), (uint16_t)m.get(UC_X86_REG_ESP));
        stack_low = stack_top - startup_stack_room;
        lowest_stack_write = stack_top;
        ++stats.ticks;
        ++stats.startup_ticks;
        bool ok = tick();
        mode = Mode::off;
        return ok;
    }
};

struct StartUp {
    int kept = -1;
    std::vector<uint64_t> open_steps;   // steps after 25h that end with IF set
};

// A first run of the same start-up: the kept size, and where between 25h
// and 31h a tick may arrive.
StartUp rehearse(const std::string &file)
{
    StartUp s;
    Machine m(" KW.TXT");
    m.files["KW.TXT"] = file;
    m.untrace();
    m.stop_after_set_vector = true;
    m.run();
    if (m.calls.empty() || m.calls.back() != 0x25)
        return s;
    m.stop_after_set_vector = false;
    bool shadow = false;
    for (uint64_t n = 0; n < 100'000 && m.kept_paragraphs < 0 && m.exit_status < 0; ++n) {
        uint8_t code[8] = {};
        uc_mem_read(m.uc, m.pc(), code, sizeof code);
        if ((m.get(UC_X86_REG_EFLAGS) & flag_if) && !shadow)
            s.open_steps.push_back(n);
        shadow = inhibits_interrupts(code);
        if (!step(m))
            break;
    }
    s.kept = m.kept_paragraphs;
    return s;
}

TEST(Stress, RandomTicksMatchTheLiteralPassAndRestoreEverything)
{
    std::printf("seed %llu, %llu ticks (make stress STRESS_TICKS=%llu SEED=%llu)\n",
                (unsigned long long)option_seed, (unsigned long long)option_ticks,
                (unsigned long long)option_ticks, (unsigned long long)option_seed);
    const std::vector<uint32_t> points = interruptible_points();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(points.empty()) << "interrupts on in a tick at " << hex(points[0]);
    Rng rng(option_seed);
    Stats stats;

    while (stats.ticks < option_ticks) {
        const uint64_t case_number = ++stats.cases;
        const KeywordFile file = random_keyword_file(rng);
        const StartUp start = rehearse(file.text);
        ASSERT_GT(start.kept, 0) << "case " << case_number << ": the start-up did not go resident";
        load_test_bed(file);

        Bed bed(rng, stats, file.text, start.kept);
        auto where = [&](const std::string &what) {
            std::ostringstream s;
            s << "seed " << option_seed << ", case " << case_number << " (" << file.groups.size()
              << " keywords), tick " << stats.ticks << ": " << what;
            return s.str();
        };
        Page screen = random_screen(rng, file);
        bed.show_screen(screen);

        bed.m.stop_after_set_vector = true;
        bed.m.run();
        ASSERT_EQ(bed.m.calls.back(), 0x25);
        bed.m.stop_after_set_vector = false;
        if (!start.open_steps.empty() && rng.chance(0.5)) {
            uint64_t n = start.open_steps[rng.below((uint32_t)start.open_steps.size())];
            if (n > 0) {
                ASSERT_TRUE(step(bed.m, n));
            }
            ASSERT_TRUE(bed.m.get(UC_X86_REG_EFLAGS) & flag_if) << where("start-up step " + std::to_string(n));
            ASSERT_TRUE(bed.startup_tick()) << where(bed.failure);
        }
        bed.m.run();
        ASSERT_EQ(bed.m.kept_paragraphs, start.kept) << where("the keep call");

        // What DOS got back may be anyone's now. INT 3 everywhere: a jump
        // there stops at once, and the hooks see reads and writes.
        std::vector<uint8_t> garbage(linear(load_segment, 0) + 0x10000 - bed.block_end, 0xCC);
        uc_mem_write(bed.m.uc, bed.block_end, garbage.data(), garbage.size());
        bed.released = true;

        for (uint32_t n = 1 + rng.below(60); n > 0 && stats.ticks < option_ticks; --n) {
            if (rng.chance(0.35))
                screen = random_screen(rng, file);
            else if (rng.chance(0.5))
                scribble(rng, file, screen);
            else
                screen = bed.m.read_page();
            bed.show_screen(screen);
            ASSERT_TRUE(bed.foreground_tick()) << where(bed.failure);
            ASSERT_LE(stats.most_stack, (uint32_t)stack_limit) << where("stack use");
        }
        rewind_test_bed(bed.passes);
    }

    std::printf("%llu ticks in %llu cases: %llu during the start-up, %llu in a mode that is no text "
                "mode; %llu passes\n",
                (unsigned long long)stats.ticks, (unsigned long long)stats.cases,
                (unsigned long long)stats.startup_ticks, (unsigned long long)stats.other_mode_ticks,
                (unsigned long long)stats.passes);
    std::printf("no instruction of the resident part with interrupts on; at most %u bytes used on "
                "the interrupted stack; at most %u page reads in a pass\n",
                stats.most_stack, stats.most_reads);
}

}  // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    bool seeded = false;
    for (int i = 1; i + 1 < argc; ++i) {
        std::string a = argv[i];
        if (a == "--ticks" && argv[i + 1][0] != '\0')
            option_ticks = std::stoull(argv[++i]);
        else if (a == "--seed" && argv[i + 1][0] != '\0')
            option_seed = std::stoull(argv[++i]), seeded = true;
    }
    if (!seeded)
        option_seed = std::random_device{}() % 1000000;
    return RUN_ALL_TESTS();
}
