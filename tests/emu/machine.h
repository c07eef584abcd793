// The emulated PC the real KROMALT.COM runs on (unicorn): memory, a fake
// DOS at INT 21h, interrupts delivered by hand as the CPU would (FLAGS,
// CS, IP pushed, IF and TF cleared, CS:IP from the vector), and hooks
// that record what the program wrote and where it ran.
#pragma once

#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include "platform/page_geometry.h"

#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/shared/link_map.h"

namespace emu {

enum : uint32_t {
    flag_cf = 0x001, flag_tf = 0x100, flag_if = 0x200, flag_df = 0x400,
};
enum : uint16_t {
    load_segment = 0x1000,
    old_vector_segment = 0x0050,   // an IRET: the previous owner of INT 1Ch
    foreground_segment = 0x3000,   // where an interrupted program resumes
    foreign_stack_segment = 0x4000,
    foreign_sp = 0x0100,
    environment_segment = 0x0F00,  // PSP:2Ch as DOS leaves it
    // DOS's own code: where the shell's Ctrl-C handler and the person's
    // answer to a critical error are, and where DOS's call of either
    // returns to. Reaching the first two ends the program.
    shell_break_segment = 0xF100,
    shell_critical_error_segment = 0xF200,
    dos_return_segment = 0xF300,
    dos_stack_segment = 0xF400,    // DOS's own stack, inside a call
    foreign_hook_segment = 0x6000, // another program that hooks INT 1Ch
};
struct far_ptr_words { uint16_t offset, segment; };
// What DOS pushes on the caller's stack at an INT 21h before it switches
// to its own: the INT's frame and the nine registers it saves.
enum : uint16_t { dos_frame_bytes = 24 };
// What a tick entry may use of the interrupted program's stack, its
// interrupt frame included: the 6-byte frame and one 16-bit register.
enum : uint32_t { entry_stack_bytes = 8 };

// The BIOS data area's video mode byte, 0040:0049.
enum : uint32_t { bios_video_mode_byte = 0x449 };

// The colour text page at B800:0000 (platform/page_geometry.h).
enum : uint32_t {
    page_start = text_page_segment * 16u, page_bytes = text_page_bytes, page_cells = text_page_cells,
};
using Page = std::vector<uint8_t>;

inline uint32_t linear(uint16_t seg, uint16_t off) { return seg * 16u + off; }

// A text of startup/messages.h as DOS gets it: each LF as CR LF.
inline std::string dos_text(const char *text)
{
    std::string out;
    for (; *text; ++text)
        out += *text == '\n' ? std::string("\r\n") : std::string(1, *text);
    return out;
}

// Symbols of the link map, such as tick_entry and tick_stack_bottom.
inline std::map<std::string, uint32_t> read_map(const char *path = KROMALT_MAP)
{
    return link_map_symbols(path);
}

struct Registers {
    uint32_t eax, ebx, ecx, edx, esi, edi, ebp, esp, eflags;
    uint32_t cs, ss, ds, es, fs, gs, eip;   // EIP: the offset in CS
    bool operator==(const Registers &) const = default;
};

inline const std::pair<int, uint32_t Registers::*> register_ids[] = {
    {UC_X86_REG_EAX, &Registers::eax}, {UC_X86_REG_EBX, &Registers::ebx},
    {UC_X86_REG_ECX, &Registers::ecx}, {UC_X86_REG_EDX, &Registers::edx},
    {UC_X86_REG_ESI, &Registers::esi}, {UC_X86_REG_EDI, &Registers::edi},
    {UC_X86_REG_EBP, &Registers::ebp}, {UC_X86_REG_ESP, &Registers::esp},
    {UC_X86_REG_EFLAGS, &Registers::eflags}, {UC_X86_REG_CS, &Registers::cs},
    {UC_X86_REG_SS, &Registers::ss}, {UC_X86_REG_DS, &Registers::ds},
    {UC_X86_REG_ES, &Registers::es}, {UC_X86_REG_FS, &Registers::fs},
    {UC_X86_REG_GS, &Registers::gs}, {UC_X86_REG_EIP, &Registers::eip},
};

// A foreground program with distinctive values everywhere, DF set, on a
// small stack of its own whose ESP has a non-zero upper half.
inline Registers foreground_registers()
{
    return {0xA1A2A3A4, 0xB1B2B3B4, 0xC1C2C3C4, 0xD1D2D3D4, 0x51525354, 0x61626364,
            0x71727374, 0x5A5A0000u | foreign_sp, 0x0ED7,   // OF DF IF SF ZF AF PF CF
            foreground_segment, foreign_stack_segment, 0x2111, 0x2222, 0x2333, 0x2444, 0};
}

enum class Cpu { i8086, i286, i386 };

struct Machine {
    uc_engine *uc = nullptr;
    std::map<std::string, uint32_t> sym = read_map();
    std::string output;           // all that reached standard output
    std::vector<uint8_t> calls;   // INT 21h functions, in order
    int exit_status = -1;         // 4Ch's AL, or -1
    int kept_paragraphs = -1;     // 31h's DX, or -1
    int resized_to = -1;          // 4Ah's BX
    bool stop_after_set_vector = false;   // once INT 1Ch is set
    bool stop_after_resize = false;
    bool refuse_free = false;     // 49h fails
    int freed_segment = -1;       // 49h's ES, or -1
    // Instructions of the resident part that ran with IF set: none may.
    std::vector<uint32_t> resident_code_with_if;
    Cpu cpu = Cpu::i386;
    bool patch_flags_next = false;
    bool non_8086_opcode_seen = false;
    uint32_t lowest_foreign_write = 0xFFFFFFFF;
    uint32_t lowest_tick_stack_write = 0xFFFFFFFF;
    std::vector<uint32_t> stray_writes;   // outside what the program may write
    bool check_writes = false;
    uint32_t block_end;                 // linear, from the PSP's memory top
    uint32_t first_write_beyond_block = 0;
    bool refuse_resize = false;   // 4Ah fails as for too little memory
    bool keep_returns = false;    // 31h comes back, as a DOS that refuses it
    uint64_t instructions = 0;    // every instruction run, for the tests to reset
    std::vector<Registers> at_body, at_old_vector;
    uc_hook hooks[3];
    // Files the fake DOS opens (3Dh), reads (3Fh) and closes (3Eh), by
    // the name the program asks for; any other name is not found.
    std::map<std::string, std::string> files;
    // As DOS does, a shrinking 4Ah writes the freed block's header into
    // the paragraph past the kept block.
    bool resize_writes_block_header = false;
    // 4400h's answer for a file opened by this name; a file without one
    // answers as a disk file.
    std::map<std::string, uint16_t> device_info;
    std::vector<std::pair<uint16_t, uint16_t>> device_info_set;   // 4401h: BX, DX
    std::string console;                // written to a handle opened on CON (3D01h)
    // Every 3Eh, with the handle table entry it found (FFh: a free handle).
    std::vector<std::pair<uint16_t, uint8_t>> closes;
    // DOS's memory chain, for KROMOFF: 52h leads to the list of lists at
    // 0070:0026, which set_first_mcb fills in; 5802h and
    // 5803h read and set the upper-memory link, 49h frees a block (owner
    // 0; with fill_freed its bytes become INT 3, so that anything run from
    // freed memory shows).
    bool memory_chain = false;
    uint8_t upper_memory_linked = 0;
    std::vector<uint16_t> freed;
    bool fill_freed = false;
    std::vector<bool> interrupts_at_call;     // IF at each INT 21h
    // Code run in [forbidden_begin, forbidden_end) is recorded.
    uint32_t forbidden_begin = 0, forbidden_end = 0;
    std::vector<uint32_t> forbidden_runs;
    // Code run in the program's segment past the block's end, which the
    // 4Ah moves down: the first address, or 0.
    uint32_t first_run_beyond_block = 0;
    // As DOS with BREAK ON: a Ctrl-C seen at the entry of INT 21h call
    // number `break_at_call` (1: the first), or a critical error in call
    // `critical_error_at_call` if it is a 3Eh; 0: never. DOS then calls
    // INT 23h or INT 24h on the caller's stack; the shell's handler, or
    // the person's Abort, ends the program as DOS does.
    unsigned break_at_call = 0, critical_error_at_call = 0;
    // Another program hooks INT 1Ch during INT 21h call number so (its
    // handler passes the tick on to what it found), as a tick handled
    // inside a DOS that turns interrupts on in its calls could: 0, never.
    unsigned foreign_hook_at_call = 0;
    far_ptr_words foreign_hook_found{0, 0};
    unsigned dos_calls = 0;
    bool ended_by_dos = false;
    std::vector<std::string> dos_events;   // what each break or error came to
    enum class Pending { none, ctrl_c, critical_error, returned } pending = Pending::none;
    Registers at_pending_call;              // the caller's at the INT 21h

    explicit Machine(const std::string &tail, uint16_t memory_top = 0x9FFF)
        : block_end(linear(memory_top, 0))
    {
        EXPECT_EQ(uc_open(UC_ARCH_X86, UC_MODE_16, &uc), UC_ERR_OK);
        uc_mem_map(uc, 0, 0x100000, UC_PROT_ALL);
        std::ifstream com(KROMALT_COM, std::ios::binary);
        std::vector<char> image((std::istreambuf_iterator<char>(com)), {});
        EXPECT_FALSE(image.empty());
        uc_mem_write(uc, linear(load_segment, 0x100), image.data(), image.size());
        // Junk where DOS leaves static storage and the stack uncleared.
        std::vector<uint8_t> junk(0x10000 - 0x100 - image.size(), 0xCC);
        uc_mem_write(uc, linear(load_segment, 0x100) + image.size(), junk.data(), junk.size());

        uint8_t psp[256] = {0xCD, 0x20};
        psp[2] = (uint8_t)memory_top;
        psp[3] = (uint8_t)(memory_top >> 8);
        psp[0x10] = (uint8_t)shell_break_segment;
        psp[0x11] = (uint8_t)(shell_break_segment >> 8);
        psp[0x14] = (uint8_t)shell_critical_error_segment;
        psp[0x15] = (uint8_t)(shell_critical_error_segment >> 8);
        psp[0x2C] = (uint8_t)environment_segment;
        psp[0x2D] = (uint8_t)(environment_segment >> 8);
        psp[0x80] = (uint8_t)tail.size();
        tail.copy((char *)psp + 0x81, tail.size());
        psp[0x81 + tail.size()] = '\r';
        standard_handles(psp, load_segment);
        uc_mem_write(uc, linear(load_segment, 0), psp, sizeof psp);

        const uint8_t mode = 3;   // 80 x 25 colour text
        uc_mem_write(uc, bios_video_mode_byte, &mode, 1);

        uint8_t iret = 0xCF;
        uc_mem_write(uc, linear(old_vector_segment, 0), &iret, 1);
        write16(0x1C * 4, 0);
        write16(0x1C * 4 + 2, old_vector_segment);
        // The parent's INT 23h and 24h, in the vectors and, as DOS keeps
        // them for the program's end, at PSP:0Eh and PSP:12h.
        for (auto [vector, segment] : {std::pair{0x23, shell_break_segment}, {0x24, shell_critical_error_segment}}) {
            write16(vector * 4, 0);
            write16(vector * 4 + 2, segment);
            uc_mem_write(uc, linear(segment, 0), &iret, 1);
        }
        uc_mem_write(uc, linear(dos_return_segment, 0), &iret, 1);

        // As DOS starts a .COM: all segments the PSP, SP at the block's top.
        for (int id : {UC_X86_REG_CS, UC_X86_REG_SS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_FS, UC_X86_REG_GS})
            set(id, load_segment);
        uint32_t block = (uint32_t)(memory_top - load_segment) * 16u;
        set(UC_X86_REG_ESP, block >= 0x10000 ? 0xFFFE : block - 2);
        set(UC_X86_REG_EFLAGS, 0x0202);
        set(UC_X86_REG_EIP, 0x100);

        uc_hook_add(uc, &hooks[0], UC_HOOK_INTR, (void *)on_interrupt, this, 1, 0);
        uc_hook_add(uc, &hooks[1], UC_HOOK_CODE, (void *)on_code, this, 1, 0);
        uc_hook_add(uc, &hooks[2], UC_HOOK_MEM_WRITE, (void *)on_write, this, 1, 0);
    }
    ~Machine() { uc_close(uc); }

    // A second program started as DOS starts a .COM, its PSP at `psp`
    // and its block up to `memory_top`; the emulated machine keeps
    // everything else as it is.
    void start_program(const char *com_path, uint16_t psp, uint16_t memory_top, const std::string &tail)
    {
        std::ifstream com(com_path, std::ios::binary);
        std::vector<char> image((std::istreambuf_iterator<char>(com)), {});
        EXPECT_FALSE(image.empty()) << com_path;
        uc_mem_write(uc, linear(psp, 0x100), image.data(), image.size());
        uint8_t prefix[256] = {0xCD, 0x20};
        prefix[2] = (uint8_t)memory_top;
        prefix[3] = (uint8_t)(memory_top >> 8);
        prefix[0x80] = (uint8_t)tail.size();
        tail.copy((char *)prefix + 0x81, tail.size());
        prefix[0x81 + tail.size()] = '\r';
        standard_handles(prefix, psp);
        uc_mem_write(uc, linear(psp, 0), prefix, sizeof prefix);
        for (int id : {UC_X86_REG_CS, UC_X86_REG_SS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_FS, UC_X86_REG_GS})
            set(id, psp);
        set(UC_X86_REG_ESP, 0xFFFE);
        set(UC_X86_REG_EFLAGS, 0x0202);
        set(UC_X86_REG_EIP, 0x100);
        exit_status = -1;
        dos_calls = 0;
    }

    // Long runs go ten times faster without the hook on every instruction;
    // at_body, at_old_vector and the CPUs below the 386 go with it.
    void untrace() { uc_hook_del(uc, hooks[1]); }

    uint32_t get(int id) { uint32_t v = 0; uc_reg_read(uc, id, &v); return v; }
    void set(int id, uint32_t v) { uc_reg_write(uc, id, &v); }
    uint16_t read16(uint32_t at) { uint16_t v = 0; uc_mem_read(uc, at, &v, 2); return v; }
    void write16(uint32_t at, uint16_t v) { uc_mem_write(uc, at, &v, 2); }
    uint32_t image(const char *name) { return linear(load_segment, (uint16_t)sym.at(name)); }
    // What the keep call keeps with `entries` loaded: the table is the
    // resident part's last, and only its loaded entries stay.
    int kept_for(unsigned entries) { return (int)((sym.at("keyword_table") + 24 * entries + 15) / 16); }
    uint32_t pc() { return linear((uint16_t)get(UC_X86_REG_CS), (uint16_t)get(UC_X86_REG_EIP)); }

    Page read_page()
    {
        Page page(page_bytes);
        uc_mem_read(uc, page_start, page.data(), page.size());
        return page;
    }
    void write_page(const Page &page) { uc_mem_write(uc, page_start, page.data(), page.size()); }

    Registers registers()
    {
        Registers r;
        for (auto [id, field] : register_ids)
            r.*field = get(id);
        r.eip &= 0xFFFF;
        return r;
    }
    void load(const Registers &r)
    {
        for (auto [id, field] : register_ids)
            set(id, r.*field);
    }

    // Runs from CS:IP until `until` (a linear address) is about to run, or
    // the program stops at 31h, 4Ch or a stop request.
    void run(uint32_t until = 0xFFFFFFFF)
    {
        const uint64_t limit = 50'000'000, start = instructions;
        // unicorn looks for `until` only in code it translates afresh.
        if (until != 0xFFFFFFFF)
            uc_ctl_remove_cache(uc, until, until + 1);
        ASSERT_EQ(uc_emu_start(uc, pc(), until, 0, limit), UC_ERR_OK);
        // unicorn reports a run cut off by the limit as a normal end
        EXPECT_LT(instructions - start, limit) << "still running after " << limit << " instructions";
    }

    // Runs as run() does, and carries out what DOS does for a Ctrl-C or a
    // critical error on the way: calls the handler on the caller's stack,
    // then makes the call again, fails it or ends the program.
    void run_as_dos()
    {
        for (;;) {
            run();
            if (pending == Pending::none || ended_by_dos)
                return;
            if (pending == Pending::returned)
                handler_returned();
            else
                call_handler();
        }
    }

    Pending asked = Pending::none;

    void call_handler()
    {
        asked = pending;
        pending = Pending::none;
        const uint8_t vector = asked == Pending::ctrl_c ? 0x23 : 0x24;
        Registers r = at_pending_call;
        const uint16_t sp = (uint16_t)(r.esp - 6);
        const uint16_t frame[] = {0, dos_return_segment, (uint16_t)(r.eflags & ~flag_cf)};
        for (int i = 0; i < 3; ++i)
            write16(linear((uint16_t)r.ss, (uint16_t)(sp + 2 * i)), frame[i]);
        r.esp = (r.esp & 0xFFFF0000u) | sp;
        r.eflags &= ~(flag_if | flag_tf);
        if (asked == Pending::critical_error)
            r.eax = (r.eax & 0xFFFF0000u) | 0x0000;   // AH: a read on a disk, AL: drive A
        r.cs = read16(vector * 4 + 2);
        r.eip = read16(vector * 4);
        load(r);
    }

    void handler_returned()
    {
        pending = Pending::none;
        Registers r = registers();
        const Registers &call = at_pending_call;
        const bool by_iret = (uint16_t)r.esp == (uint16_t)call.esp;
        const bool cf = !by_iret && (read16(linear((uint16_t)r.ss, (uint16_t)r.esp)) & flag_cf);
        Registers next = call;
        if (asked == Pending::ctrl_c) {
            if (cf) {
                end_by_dos("^C: ended by the program's handler");
                return;
            }
            dos_events.push_back("^C: ignored");
            next.eip -= 2;   // the INT 21h again
        } else {
            const uint8_t answer = (uint8_t)r.eax;
            if (answer != 3) {
                end_by_dos("critical error answered " + std::to_string(answer));
                return;
            }
            dos_events.push_back("critical error: Fail");
            next.eflags |= flag_cf;
            next.eax = (next.eax & 0xFFFF0000u) | 0x0053;   // fail on INT 24h
        }
        load(next);
    }

    // As DOS ends a program: its INT 22h to 24h back from the PSP, every
    // block it owns freed.
    void end_by_dos(const std::string &why)
    {
        dos_events.push_back(why);
        ended_by_dos = true;
        for (auto [vector, at] : {std::pair{0x23, 0x0E}, {0x24, 0x12}}) {
            write16(vector * 4, read16(linear(load_segment, (uint16_t)at)));
            write16(vector * 4 + 2, read16(linear(load_segment, (uint16_t)(at + 2))));
        }
        uc_emu_stop(uc);
    }

    void hook_tick_from_elsewhere()
    {
        foreign_hook_found = {read16(0x1C * 4), read16(0x1C * 4 + 2)};
        const uint8_t jump[] = {0xEA, (uint8_t)foreign_hook_found.offset, (uint8_t)(foreign_hook_found.offset >> 8),
                                (uint8_t)foreign_hook_found.segment, (uint8_t)(foreign_hook_found.segment >> 8)};
        uc_mem_write(uc, linear(foreign_hook_segment, 0), jump, sizeof jump);
        write16(0x1C * 4, 0);
        write16(0x1C * 4 + 2, foreign_hook_segment);
    }

    // What the CPU does for a maskable interrupt. Only legal with IF set.
    void interrupt(uint8_t vector)
    {
        uint32_t flags = get(UC_X86_REG_EFLAGS);
        ASSERT_TRUE(flags & flag_if) << "an interrupt arrives only with IF set";
        uint16_t ss = (uint16_t)get(UC_X86_REG_SS);
        uint16_t sp = (uint16_t)get(UC_X86_REG_ESP);
        const uint16_t frame[] = {(uint16_t)get(UC_X86_REG_EIP), (uint16_t)get(UC_X86_REG_CS), (uint16_t)flags};
        for (int i = 0; i < 3; ++i)
            write16(linear(ss, (uint16_t)(sp - 6 + 2 * i)), frame[i]);
        if (ss == foreign_stack_segment)
            lowest_foreign_write = std::min(lowest_foreign_write, linear(ss, (uint16_t)(sp - 6)));
        set(UC_X86_REG_ESP, (get(UC_X86_REG_ESP) & 0xFFFF0000u) | (uint16_t)(sp - 6));
        set(UC_X86_REG_EFLAGS, flags & ~(flag_if | flag_tf));
        set(UC_X86_REG_CS, read16(vector * 4 + 2));
        set(UC_X86_REG_EIP, read16(vector * 4));
    }

    // One timer tick that interrupts the foreground program `f`, run until
    // `f` would go on.
    void tick(const Registers &f)
    {
        load(f);
        interrupt(0x1C);
        run(linear((uint16_t)f.cs, (uint16_t)f.eip));
    }

    // The bytes at seg:off up to `end`, which is left out.
    std::string text_at(uint16_t seg, uint16_t off, char end)
    {
        std::string text;
        for (;; ++off) {
            char c = 0;
            uc_mem_read(uc, linear(seg, off), &c, 1);
            if (c == end)
                return text;
            text += c;
        }
    }

    static void on_interrupt(uc_engine *, uint32_t n, Machine *m) { m->dos(n); }

    void dos(uint32_t n)
    {
        if (n != 0x21) {
            ADD_FAILURE() << "unexpected INT " << n;
            uc_emu_stop(uc);
            return;
        }
        uint32_t ax = get(UC_X86_REG_EAX) & 0xFFFF, bx = get(UC_X86_REG_EBX) & 0xFFFF;
        uint32_t cx = get(UC_X86_REG_ECX) & 0xFFFF, dx = get(UC_X86_REG_EDX) & 0xFFFF;
        uint16_t ds = (uint16_t)get(UC_X86_REG_DS);
        uint32_t flags = get(UC_X86_REG_EFLAGS) & ~flag_cf;
        uint8_t ah = (uint8_t)(ax >> 8), al = (uint8_t)ax;
        // DOS saves the caller's registers on the caller's stack before it
        // switches to its own, so that stack must be the program's still.
        const uint16_t ss = (uint16_t)get(UC_X86_REG_SS), sp = (uint16_t)get(UC_X86_REG_ESP);
        std::vector<uint8_t> saved(dos_frame_bytes, 0xD5);
        uc_mem_write(uc, linear(ss, (uint16_t)(sp - dos_frame_bytes)), saved.data(), saved.size());
        written(linear(ss, (uint16_t)(sp - dos_frame_bytes)), dos_frame_bytes);
        ++dos_calls;
        if (dos_calls == foreign_hook_at_call)
            hook_tick_from_elsewhere();
        const bool break_here = dos_calls == break_at_call;
        const bool error_here = dos_calls == critical_error_at_call && ah == 0x3E;
        if (break_here || error_here) {
            at_pending_call = registers();
            pending = break_here ? Pending::ctrl_c : Pending::critical_error;
            dos_events.push_back(break_here ? "^C" : "critical error");
            uc_emu_stop(uc);
            return;
        }
        calls.push_back(ah);
        interrupts_at_call.push_back((flags & flag_if) != 0);
        if (memory_chain_service(ah, al, bx, flags)) {
            set(UC_X86_REG_EFLAGS, flags);
            return;
        }
        if (file_service(ah, bx, cx, dx, ds, flags)) {
            set(UC_X86_REG_EFLAGS, flags);
            return;
        }
        if (ah == 0x4A && resize_writes_block_header && !refuse_resize) {
            const uint8_t header[16] = {'Z', 0, 0, 0x10, 0, 'D', 'O', 'S', 0, 0, 0, 0, 0, 0, 0, 0};
            uc_mem_write(uc, linear((uint16_t)(load_segment + bx), 0), header, sizeof header);
        }
        switch (ah) {
        case 0x02:   // through handle 1
            if (console_handle == 1)
                console += (char)dx;
            else if (handle_entry(1) != 0xFF)
                output += (char)dx;
            break;
        case 0x09: output += text_at(ds, (uint16_t)dx, '$'); break;
        case 0x40: {
            if (handle_entry((uint16_t)bx) == 0xFF) {
                set(UC_X86_REG_EAX, 6);   // invalid handle
                flags |= flag_cf;
                break;
            }
            std::string data(cx, '\0');
            uc_mem_read(uc, linear(ds, (uint16_t)dx), data.data(), cx);
            ((int)bx == console_handle ? console : output) += data;
            set(UC_X86_REG_EAX, cx);
            break;
        }
        case 0x44:
            if (al == 1)
                device_info_set.push_back({(uint16_t)bx, (uint16_t)dx});
            else
                set(UC_X86_REG_EDX, bx == 1 ? 0x80D3 : 0);   // the console
            break;
        case 0x3E:   // a standard handle, or one that is not open
            closes.push_back({(uint16_t)bx, handle_entry((uint16_t)bx)});
            if (handle_entry((uint16_t)bx) == 0xFF) {
                set(UC_X86_REG_EAX, 6);
                flags |= flag_cf;
            } else {
                set_handle_entry((uint16_t)bx, 0xFF);
            }
            break;
        case 0x3D: set(UC_X86_REG_EAX, 2); flags |= flag_cf; break;   // no such file
        case 0x3F: set(UC_X86_REG_EAX, 0); break;
        case 0x35:
            set(UC_X86_REG_EBX, read16(al * 4));
            set(UC_X86_REG_ES, read16(al * 4 + 2));
            break;
        case 0x25:
            write16(al * 4, (uint16_t)dx);
            write16(al * 4 + 2, ds);
            if (stop_after_set_vector && al == 0x1C)
                uc_emu_stop(uc);
            break;
        case 0x49:
            freed_segment = (int)get(UC_X86_REG_ES);
            if (refuse_free || freed_segment != environment_segment) {
                set(UC_X86_REG_EAX, 9);   // invalid memory block
                flags |= flag_cf;
            }
            break;
        case 0x4A:
            EXPECT_EQ(get(UC_X86_REG_ES), load_segment);
            resized_to = (int)bx;
            if (refuse_resize) {
                set(UC_X86_REG_EAX, 8);   // insufficient memory; BX: the most there is
                set(UC_X86_REG_EBX, block_end / 16 - load_segment);
                flags |= flag_cf;
            } else {
                block_end = linear((uint16_t)(load_segment + bx), 0);
            }
            if (stop_after_resize)
                uc_emu_stop(uc);
            break;
        case 0x31:
            kept_paragraphs = (int)dx;
            if (!keep_returns)
                uc_emu_stop(uc);
            break;
        case 0x4C: exit_status = al; uc_emu_stop(uc); break;
        default: break;
        }
        set(UC_X86_REG_EFLAGS, flags);
    }

    // From here on 49h frees by the chain, as for KROMOFF.
    void set_first_mcb(uint16_t segment)
    {
        write16(linear(0x0070, 0x0024), segment);
        memory_chain = true;
    }

    bool memory_chain_service(uint8_t ah, uint8_t al, uint32_t bx, uint32_t &flags)
    {
        if (ah == 0x52) {
            set(UC_X86_REG_ES, 0x0070);
            set(UC_X86_REG_EBX, 0x0026);
            return true;
        }
        if (ah == 0x58 && (al == 0x02 || al == 0x03)) {
            if (al == 0x02)
                set(UC_X86_REG_EAX, (get(UC_X86_REG_EAX) & 0xFF00) | upper_memory_linked);
            else
                upper_memory_linked = (uint8_t)bx;
            return true;
        }
        if (ah != 0x49 || !memory_chain)
            return false;
        const uint16_t segment = (uint16_t)get(UC_X86_REG_ES);
        uint8_t type = 0;
        uc_mem_read(uc, linear((uint16_t)(segment - 1), 0), &type, 1);
        if (type != 'M' && type != 'Z') {
            set(UC_X86_REG_EAX, 9);   // invalid memory block address
            flags |= flag_cf;
            return true;
        }
        freed.push_back(segment);
        write16(linear((uint16_t)(segment - 1), 1), 0);
        if (fill_freed) {
            std::vector<uint8_t> int3(read16(linear((uint16_t)(segment - 1), 3)) * 16u, 0xCC);
            uc_mem_write(uc, linear(segment, 0), int3.data(), int3.size());
        }
        return true;
    }

    struct open_file {
        std::string bytes;
        size_t at = 0;
        uint16_t info = 0x0002;
    };
    std::map<uint16_t, open_file> open_files;
    int console_handle = -1;

    // The handle table as DOS leaves it in a new PSP: 20 entries at
    // PSP:18h, the standard handles open on CON, CON, CON, AUX and PRN.
    void standard_handles(uint8_t *prefix, uint16_t segment)
    {
        const uint8_t standard[20] = {1, 1, 1, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        std::copy(standard, standard + 20, prefix + 0x18);
        prefix[0x32] = 20;
        prefix[0x34] = 0x18;
        prefix[0x36] = (uint8_t)segment;
        prefix[0x37] = (uint8_t)(segment >> 8);
        program_psp = segment;
        console_handle = -1;
    }

    // The running program's handle table through PSP:32h and PSP:34h, as
    // DOS reads it.
    uint16_t program_psp = load_segment;
    uint32_t handle_table() { return linear(read16(linear(program_psp, 0x36)), read16(linear(program_psp, 0x34))); }
    uint8_t handle_entry(uint16_t handle)
    {
        if (handle >= read16(linear(program_psp, 0x32)))
            return 0xFF;
        uint8_t entry = 0;
        uc_mem_read(uc, handle_table() + handle, &entry, 1);
        return entry;
    }
    void set_handle_entry(uint16_t handle, uint8_t entry) { uc_mem_write(uc, handle_table() + handle, &entry, 1); }
    int free_handle()
    {
        for (uint16_t h = 0; h < read16(linear(program_psp, 0x32)); ++h)
            if (handle_entry(h) == 0xFF)
                return h;
        return -1;
    }

    bool file_service(uint8_t ah, uint32_t bx, uint32_t cx, uint32_t dx, uint16_t ds, uint32_t &flags)
    {
        uint8_t al = (uint8_t)get(UC_X86_REG_EAX);
        if (ah == 0x3D) {
            std::string name = text_at(ds, (uint16_t)dx, '\0');
            int handle = free_handle();
            if (al == 1 && name == "CON" && handle >= 0) {
                set_handle_entry((uint16_t)handle, 1);
                console_handle = handle;
                set(UC_X86_REG_EAX, (uint32_t)handle);
                return true;
            }
            auto f = files.find(name);
            if (al != 0 || f == files.end() || handle < 0)
                return false;
            set_handle_entry((uint16_t)handle, 3);
            open_files[(uint16_t)handle] = open_file{f->second, 0, device_info.count(name) ? device_info[name] : (uint16_t)0x0002};
            set(UC_X86_REG_EAX, (uint32_t)handle);
            return true;
        }
        auto h = open_files.find((uint16_t)bx);
        if ((ah != 0x3F && ah != 0x3E && !(ah == 0x44 && al == 0)) || h == open_files.end())
            return false;
        if (ah == 0x44) {
            set(UC_X86_REG_EDX, h->second.info);
            return true;
        }
        if (ah == 0x3E) {
            closes.push_back({(uint16_t)bx, handle_entry((uint16_t)bx)});
            set_handle_entry((uint16_t)bx, 0xFF);
            open_files.erase(h);
            return true;
        }
        open_file &f = h->second;
        size_t n = std::min<size_t>(cx, f.bytes.size() - f.at);
        uc_mem_write(uc, linear(ds, (uint16_t)dx), f.bytes.data() + f.at, n);
        f.at += n;
        set(UC_X86_REG_EAX, (uint32_t)n);
        (void)flags;
        return true;
    }

    static void on_code(uc_engine *, uint64_t address, uint32_t, Machine *m) { m->code((uint32_t)address); }

    void code(uint32_t address)
    {
        ++instructions;
        // A CPU below the 386 reads FLAGS bits 12-15 back as all ones
        // (8086) or, in real mode, as all zeros (286), whatever was written.
        if (patch_flags_next) {
            uint32_t top = linear((uint16_t)get(UC_X86_REG_SS), (uint16_t)get(UC_X86_REG_ESP));
            uint16_t f = read16(top);
            write16(top, cpu == Cpu::i8086 ? (uint16_t)(f | 0xF000) : (uint16_t)(f & 0x0FFF));
            patch_flags_next = false;
        }
        uint8_t op = 0;
        uc_mem_read(uc, address, &op, 1);
        if (cpu != Cpu::i386) {
            patch_flags_next = op == 0x9C;   // pushf
            // Prefixes and opcodes that an 8086 lacks.
            if (op == 0x0F || (op >= 0x60 && op <= 0x6F) || op == 0xC0 || op == 0xC1 || op == 0xC8 || op == 0xC9)
                non_8086_opcode_seen = true;
        }
        // Inside a code hook unicorn reports EIP as a linear address.
        auto here = [&] {
            Registers r = registers();
            r.eip = address - r.cs * 16u;
            return r;
        };
        if (address == image("tick_handler_body"))
            at_body.push_back(here());
        // The end of the start, resident too, runs with interrupts on.
        const bool start_end = address >= image("critical_error_entry") && address < image("stay_resident_end");
        if (address >= std::min(image("tick_handler_body"), image("tick_entry")) && address < image("resident_data") &&
            !start_end && (get(UC_X86_REG_EFLAGS) & flag_if))
            resident_code_with_if.push_back(address);
        if (address >= block_end && address < linear(load_segment, 0) + 0x10000 && first_run_beyond_block == 0)
            first_run_beyond_block = address;
        if (address == linear(dos_return_segment, 0)) {
            pending = Pending::returned;
            uc_emu_stop(uc);
        }
        if (address == linear(shell_break_segment, 0))
            end_by_dos("^C: ended by the shell");
        if (address == linear(shell_critical_error_segment, 0))
            end_by_dos("critical error: Abort");
        if (address == linear(old_vector_segment, 0))
            at_old_vector.push_back(here());
        if (address >= forbidden_begin && address < forbidden_end)
            forbidden_runs.push_back(address);
    }

    static void on_write(uc_engine *, uc_mem_type, uint64_t address, int size, int64_t, Machine *m)
    {
        m->written((uint32_t)address, size);
    }

    void written(uint32_t address, int size)
    {
        uint32_t foreign = linear(foreign_stack_segment, 0);
        if (address >= foreign && address < foreign + 0x10000)
            lowest_foreign_write = std::min(lowest_foreign_write, address);
        if (address >= image("tick_stack_bottom") && address < image("tick_stack_top"))
            lowest_tick_stack_write = std::min(lowest_tick_stack_write, address);
        if (address + size > block_end && address < linear(load_segment, 0) + 0x10000 &&
            first_write_beyond_block == 0)
            first_write_beyond_block = address;
        if (!check_writes)
            return;
        bool own = (address >= image("resident_data") && address + size <= image("keyword_table")) ||
                   (address >= image("tick_stack_bottom") && address + size <= image("tick_stack_top"));
        bool interrupted_stack =
            address >= foreign + foreign_sp - entry_stack_bytes && address + size <= foreign + foreign_sp;
        bool text_page = address >= page_start && address < page_start + page_bytes;
        if (!own && !interrupted_stack && !text_page)
            stray_writes.push_back(address);
    }
};

// What the keep call asks for after a start with `keyword_file`, and the
// keywords it echoed: what the package states about memory, held to the
// link map's figures by emu_figures, and printed by the bench.
struct Kept {
    int paragraphs = -1;
    int keywords = 0;
};

inline Kept kept_with(const std::string &keyword_file)
{
    Machine m(" K.TXT");
    m.files["K.TXT"] = keyword_file;
    m.untrace();
    m.run();
    Kept k;
    k.paragraphs = m.kept_paragraphs;
    for (size_t at = m.output.find('\n'); at != std::string::npos; at = m.output.find('\n', at + 1))
        ++k.keywords;
    --k.keywords;   // the banner's line
    return k;
}

// A table filled to its 32 entries with keywords of the longest length.
inline std::string full_keyword_file()
{
    std::string text;
    for (int i = 0; i < 32; ++i)
        text += "keyword_of_21_chars_" + std::string(1, (char)('A' + i % 26)) + " +white red\r\n";
    return text;
}

inline std::string file_text(const char *path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), {});
}

}  // namespace emu
