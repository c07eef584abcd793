// The DOS program's own pass, differentially: the real KROMALT.COM in the
// CPU emulator (unicorn), entered through its INT 1Ch entry, against the
// pass written out literally, on any page, table and screen_end, a few
// ticks in a row. Each tick must paint exactly what the literal pass
// paints, read no character byte twice and no more than 2,000 in all,
// touch no byte but those of the page, the resident block, the video mode
// and 8 of the interrupted stack, take the keywords in turn, and hand the
// interrupted program back its registers.
//
// The resident part is set up as the start-up leaves it (the image loaded
// at 100h, its resident statics cleared, the table, screen_end and the
// previous tick owner in place) without running the start-up, so that an
// execution costs a few ticks. libFuzzer is led by the emulated code too:
// each edge between the blocks of the resident code counts.
//
// Input: as pass_input.h reads it, with 1 or 2 ticks.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <cctype>
#include <string>
#include <vector>

#include <unicorn/unicorn.h>

#include "fuzz_check.h"
#include "pass_input.h"
#include "resident/resident.h"
#include "resident/scan.h"
#include "tests/shared/reference_tick.h"

namespace {

enum : uint32_t {
    load_segment = 0x1000,
    old_vector_segment = 0x0050,   // the previous owner of INT 1Ch: an IRET
    foreground_segment = 0x3000,
    foreground_stack = 0x4000,
    foreground_sp = 0x0100,
    page_start = text_page_segment * 16u,
    page_bytes = text_page_bytes,
    bios_video_mode = 0x449,
};

uint32_t linear(uint32_t seg, uint32_t off) { return seg * 16u + off; }

// Counters libFuzzer reads beside its own: edges of the emulated pass.
__attribute__((section("__libfuzzer_extra_counters"))) uint8_t emulated_edges[4096];

struct Machine {
    uc_engine *uc = nullptr;
    std::map<std::string, uint32_t> sym;
    std::vector<uint8_t> image;
    uint32_t resident_begin = 0, resident_end = 0, code_end = 0;
    uint32_t previous_block = 0;
    uint16_t char_reads[page_bytes / 2] = {};
    uint32_t page_reads = 0;
    bool outside = false;   // an access beyond what a tick may touch

    uint32_t at(const char *name) const { return linear(load_segment, sym.at(name)); }

    Machine()
    {
        // Symbol lines of the link map: "  0x<address>  <name>", perhaps "= ...".
        std::ifstream map_file(KROMALT_MAP);
        std::string text;
        while (std::getline(map_file, text)) {
            unsigned address = 0;
            char name[64] = {}, rest[2] = {};
            int n = std::sscanf(text.c_str(), " 0x%x %63s %1s", &address, name, rest);
            bool identifier = (name[0] == '_' || std::isalpha((unsigned char)name[0]));
            for (const char *c = name; *c != '\0' && identifier; ++c)
                identifier = *c == '_' || std::isalnum((unsigned char)*c);
            if (text.size() > 0 && std::isspace((unsigned char)text[0]) && identifier &&
                (n == 2 || (n == 3 && rest[0] == '=')))
                sym[name] = address;
        }
        std::ifstream com(KROMALT_COM, std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(com), {});
        FUZZ_CHECK(!image.empty() && sym.count("tick_entry") && sym.count("resident_end"),
                   "no %s or %s", KROMALT_COM, KROMALT_MAP);
        FUZZ_CHECK(uc_open(UC_ARCH_X86, UC_MODE_16, &uc) == UC_ERR_OK, "unicorn");
        resident_begin = linear(load_segment, 0);
        resident_end = at("resident_end");
        code_end = at("resident_data");
        // Unicorn maps whole 4 KiB pages: the ones holding what a tick may
        // touch (the previous owner's IRET, the resident block, the
        // interrupted stack, the text page). Within them every access is
        // held to exactly what a tick may touch (allowed()), so that a stray
        // one into the vector table, the BIOS data area, the transient part
        // or the rest of a page fails the run.
        auto map_pages = [&](uint32_t from, uint32_t to) {
            from &= ~0xFFFu;
            to = (to + 0xFFFu) & ~0xFFFu;
            FUZZ_CHECK(uc_mem_map(uc, from, to - from, UC_PROT_ALL) == UC_ERR_OK, "map %x", from);
        };
        map_pages(0, 0x1000);
        map_pages(resident_begin, resident_end);
        map_pages(linear(foreground_stack, 0), linear(foreground_stack, foreground_sp));
        map_pages(page_start, page_start + page_bytes);
        uc_mem_write(uc, linear(load_segment, 0x100), image.data(), code_end - linear(load_segment, 0x100));
        const uint8_t iret = 0xCF;
        uc_mem_write(uc, linear(old_vector_segment, 0), &iret, 1);
        std::vector<uint8_t> zero(resident_end - at("resident_bss_start"));
        uc_mem_write(uc, at("resident_bss_start"), zero.data(), zero.size());
        uc_hook h;
        // Every block of the resident code, from the jump at 100h to its
        // data: the pass and tick_handler_body lie below tick_entry.
        uc_hook_add(uc, &h, UC_HOOK_BLOCK, (void *)on_block, this, linear(load_segment, 0x100), code_end - 1);
        uc_hook_add(uc, &h, UC_HOOK_MEM_READ, (void *)on_page_read, this, page_start, page_start + page_bytes - 1);
        uc_hook_add(uc, &h, UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE, (void *)on_access, this, 1, 0);
    }
    ~Machine() { uc_close(uc); }

    static void on_block(uc_engine *, uint64_t address, uint32_t, Machine *m)
    {
        uint32_t here = (uint32_t)address;

        ++emulated_edges[(here ^ (m->previous_block << 1)) % sizeof emulated_edges];
        m->previous_block = here;
    }
    static void on_page_read(uc_engine *, uc_mem_type, uint64_t address, int size, int64_t, Machine *m)
    {
        ++m->page_reads;
        for (uint32_t a = (uint32_t)address; a < (uint32_t)address + (uint32_t)size; ++a)
            if (a < page_start + page_bytes && (a - page_start) % 2 == 0)
                ++m->char_reads[(a - page_start) / 2];
    }
    // What a tick may touch: its stack in the PSP (com.ld's tick_stack), the
    // resident code and data (written only from resident_data on), the
    // page, 8 bytes of the interrupted stack (the interrupt's own frame
    // and AX), and it reads the BIOS's video mode at 0040:0049. The jump
    // to the previous owner's IRET is a fetch, no read.
    bool allowed(uint32_t from, uint32_t to, bool write) const
    {
        auto within = [&](uint32_t begin, uint32_t end) { return from >= begin && to <= end; };
        const uint32_t stack = linear(foreground_stack, foreground_sp);
        return within(at("tick_stack_bottom"), write ? at("tick_stack_top") : resident_end) ||
               within(code_end, resident_end) || within(page_start, page_start + page_bytes) ||
               within(stack - 8, stack) || (!write && within(bios_video_mode, bios_video_mode + 1));
    }
    static void on_access(uc_engine *, uc_mem_type type, uint64_t address, int size, int64_t, Machine *m)
    {
        if (!m->allowed((uint32_t)address, (uint32_t)address + (uint32_t)size, type == UC_MEM_WRITE))
            m->outside = true;
    }

    void set(int id, uint32_t v) { uc_reg_write(uc, id, &v); }
    uint32_t get(int id) { uint32_t v = 0; uc_reg_read(uc, id, &v); return v; }

    // The resident part as the start-up leaves it (its statics were
    // cleared once, and a tick leaves them as it found them), with the
    // test bed's table, count and screen_end, which the reference reads too.
    void install()
    {
        uc_mem_write(uc, at("keyword_table"), &keyword_table, sizeof keyword_table);
        uc_mem_write(uc, at("keyword_count"), &keyword_count, sizeof keyword_count);
        uc_mem_write(uc, at("screen_end"), &screen_end, sizeof screen_end);
        uc_mem_write(uc, at("scan_state"), &scan_state, sizeof scan_state);
        const far_ptr previous{0, old_vector_segment};
        uc_mem_write(uc, at("old_tick_vector"), &previous, sizeof previous);
    }

    // One tick interrupting a foreground program; false if it did not
    // come back to it with every register as it was.
    bool tick(uint32_t seed)
    {
        const int ids[] = {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX, UC_X86_REG_ESI,
                           UC_X86_REG_EDI, UC_X86_REG_EBP, UC_X86_REG_DS,  UC_X86_REG_ES,  UC_X86_REG_FS,
                           UC_X86_REG_GS};
        uint32_t before[sizeof ids / sizeof ids[0]];
        for (size_t i = 0; i < sizeof ids / sizeof ids[0]; ++i) {
            before[i] = i < 7 ? seed * 0x9E3779B1u + (uint32_t)i * 0x01010101u : 0x2000 + (seed + (uint32_t)i) % 0x7000;
            set(ids[i], before[i]);
        }
        const uint32_t flags = 0x0202 | (seed & 1 ? 0x0400 : 0) | (seed & 0xC5);   // IF, maybe DF, some arithmetic
        const uint32_t sp = foreground_sp - 6;
        const uint16_t frame[3] = {0, (uint16_t)foreground_segment, (uint16_t)flags};
        uc_mem_write(uc, linear(foreground_stack, sp), frame, sizeof frame);
        set(UC_X86_REG_SS, foreground_stack);
        set(UC_X86_REG_ESP, 0x7F000000u | sp);
        set(UC_X86_REG_EFLAGS, flags & ~0x0200u);
        set(UC_X86_REG_CS, load_segment);
        set(UC_X86_REG_EIP, sym.at("tick_entry"));
        previous_block = 0;
        page_reads = 0;
        std::memset(char_reads, 0, sizeof char_reads);
        const uint32_t back = linear(foreground_segment, 0);
        uc_err e = uc_emu_start(uc, at("tick_entry"), back, 0, 1'000'000);
        // After a counted run unicorn reports EIP as a linear address.
        const uint32_t eip = get(UC_X86_REG_EIP);
        if (e != UC_ERR_OK || (eip != 0 && eip != back) || get(UC_X86_REG_CS) != foreground_segment)
            return false;
        for (size_t i = 0; i < sizeof ids / sizeof ids[0]; ++i)
            if (get(ids[i]) != before[i])
                return false;
        return get(UC_X86_REG_SS) == foreground_stack && get(UC_X86_REG_ESP) == (0x7F000000u | foreground_sp) &&
               (get(UC_X86_REG_EFLAGS) & 0x0FD5) == (flags & 0x0FD5);
    }
};

// The emulator's own caches, which it keeps until the process ends, are
// not the program's to answer for.
extern "C" const char *__lsan_default_suppressions() { return "leak:libunicorn.so\n"; }


} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Machine machine;
    pass_input in{data, size};
    const int ticks = in.read_table(2);
    uint8_t current = scan_state.current_keyword;
    reference_page page;
    in.read_page(page.bytes, page_bytes);
    machine.install();
    uc_mem_write(machine.uc, page_start, page.bytes, page_bytes);
    machine.outside = false;

    for (int tick = 0; tick < ticks; ++tick) {
        const uint8_t k = current;
        reference_pass(page, current);
        FUZZ_CHECK(machine.tick((uint32_t)(size + tick)), "tick %d: did not come back with every register", tick);
        uint8_t got[page_bytes];
        uc_mem_read(machine.uc, page_start, got, page_bytes);
        for (uint32_t i = 0; i < page_bytes; ++i)
            FUZZ_CHECK(got[i] == page.bytes[i], "tick %d (keyword %u): page byte %u is %02X, expected %02X", tick,
                       k, i, got[i], page.bytes[i]);
        uint8_t next = 0xFF;
        uc_mem_read(machine.uc, machine.at("scan_state"), &next, 1);
        FUZZ_CHECK(next == current, "tick %d: current_keyword %u, expected %u", tick, next, current);
        FUZZ_CHECK(machine.page_reads <= text_page_cells, "tick %d: %u reads of the page", tick, machine.page_reads);
        for (uint32_t cell = 0; cell < page_bytes / 2; ++cell)
            FUZZ_CHECK(machine.char_reads[cell] <= 1, "tick %d: cell %u's character read %u times", tick, cell,
                       machine.char_reads[cell]);
        FUZZ_CHECK(!machine.outside, "tick %d: an access beyond the PSP's stack area, the resident block, the page, "
                   "8 bytes of the interrupted stack and the video mode", tick);
    }
    return 0;
}
