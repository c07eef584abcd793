// What a tick would take on two reference PCs: a 386SX-16 and a
// 486DX2-66, each with a 16-bit ISA VGA card. Each instruction the
// emulator runs is decoded (Debian's libcapstone-dev) and costs its
// real-mode clock count from Intel's 80386 and i486 programmer's reference
// timings, a taken branch 7+1 clocks on the 386 (m, the next
// instruction's components, taken as 1) and 3 on the 486; each access to
// the text page adds the card's bus cycle. The model leaves out the
// prefetch queue (a 386 may wait for code after a jump, a 486's cache may
// hold it), the 386SX's 16-bit bus (its dword accesses to main memory take
// two cycles, priced here as one) and wait states of main memory: it is
// for comparing builds, not for promising a figure.
#pragma once

#include <capstone/capstone.h>

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace emu {

// A read or write of B8000h-B8F9Fh: one 16-bit ISA cycle at 8 MHz with the
// card's wait states, whatever the CPU (12 clocks of a 386SX-16, 50 of a
// 486DX2-66). A dword is two.
constexpr double text_page_access_us = 0.75;
constexpr double mhz_386sx = 16.0;
constexpr double mhz_486dx2 = 200.0 / 3.0;

struct Clocks { int i386, i486; };
// A branch: its clocks when taken and when not.
struct BranchClocks { Clocks taken, not_taken; };

class ClockModel {
public:
    ClockModel()
    {
        cs_open(CS_ARCH_X86, CS_MODE_16, &handle);
        cs_option(handle, CS_OPT_DETAIL, CS_OPT_ON);
    }
    ~ClockModel() { cs_close(&handle); }
    ClockModel(const ClockModel &) = delete;
    ClockModel &operator=(const ClockModel &) = delete;

    // Called for each instruction as it runs, with its code bytes.
    void step(uint64_t address, const uint8_t *code, size_t size)
    {
        settle(address);
        const Decoded &d = decode(address, code, size);
        pending = &d;
        pending_next = address + d.size;
        // Unicorn reports a repeated string instruction once per element
        // (and once more as CX runs out) at the same address: its setup
        // once, each element after that.
        bool repeat = d.repeated && address == last_address;
        last_address = address;
        if (d.branch)
            return;   // its cost waits for where it went
        pending = nullptr;
        add(repeat ? d.each : d.clocks);
    }
    // Where execution ends: settles the last branch.
    void finish(uint64_t address) { settle(address); }
    void text_page_access(int size) { page_accesses += size > 2 ? 2 : 1; }

    double us_386() const { return clocks_386 / mhz_386sx + page_accesses * text_page_access_us; }
    double us_486() const { return clocks_486 / mhz_486dx2 + page_accesses * text_page_access_us; }
    // The bus alone: the accesses to the text page, no instruction's clocks.
    double us_bus() const { return page_accesses * text_page_access_us; }
    const std::set<std::string> &unknown() const { return unknown_forms; }

private:
    struct Decoded {
        size_t size = 0;
        Clocks clocks{0, 0}, each{0, 0};
        bool branch = false, repeated = false;
        BranchClocks branch_clocks{};
    };

    void add(Clocks c)
    {
        clocks_386 += c.i386;
        clocks_486 += c.i486;
    }
    void settle(uint64_t address)
    {
        if (pending)
            add(address != pending_next ? pending->branch_clocks.taken : pending->branch_clocks.not_taken);
        pending = nullptr;
    }

    const Decoded &decode(uint64_t address, const uint8_t *code, size_t size)
    {
        auto found = cache.find(address);
        if (found != cache.end() && found->second.bytes == std::string((const char *)code, size))
            return found->second.decoded;
        Entry &e = cache[address];
        e.bytes.assign((const char *)code, size);
        e.decoded = Decoded{};
        // Capstone's x86 tables are not safe to read from two threads at
        // once, whatever the handles: the bench measures in several.
        static std::mutex capstone;
        std::lock_guard<std::mutex> hold(capstone);
        cs_insn *insn = nullptr;
        if (cs_disasm(handle, code, size, address & 0xFFFF, 1, &insn) != 1) {
            unknown_forms.insert("undecodable");
            e.decoded.size = size;
            return e.decoded;
        }
        e.decoded = price(insn[0]);
        cs_free(insn, 1);
        return e.decoded;
    }

    // The operand forms, Intel's order: r a register, s a segment
    // register, m memory, i an immediate.
    static std::string forms(const cs_x86 &x)
    {
        std::string f;
        for (int i = 0; i < x.op_count; ++i) {
            const cs_x86_op &op = x.operands[i];
            if (i)
                f += ',';
            if (op.type == X86_OP_REG)
                f += is_segment(op.reg) ? 's' : 'r';
            else if (op.type == X86_OP_MEM)
                f += 'm';
            else
                f += 'i';
        }
        return f;
    }
    static bool is_segment(x86_reg r)
    {
        return r == X86_REG_CS || r == X86_REG_DS || r == X86_REG_ES || r == X86_REG_FS || r == X86_REG_GS ||
               r == X86_REG_SS;
    }

    Decoded price(const cs_insn &insn)
    {
        const cs_x86 &x = insn.detail->x86;
        Decoded d;
        d.size = insn.size;
        std::string name = insn.mnemonic;
        // capstone spells a prefix into the mnemonic ("rep stosw")
        bool rep = false;
        for (const char *p : {"rep ", "repe ", "repne ", "repz ", "repnz "})
            if (name.rfind(p, 0) == 0) {
                rep = true;
                name = name.substr(std::strlen(p));
            }
        const std::string key = name + " " + forms(x);

        // Prefixes other than REP: none on a 386, one clock each on a 486.
        int prefixes = 0;
        for (int i = 1; i < 4; ++i)
            if (x.prefix[i])
                ++prefixes;
        // Base and index both: one more clock to form the address.
        int index = 0;
        for (int i = 0; i < x.op_count; ++i)
            if (x.operands[i].type == X86_OP_MEM && x.operands[i].mem.base != X86_REG_INVALID &&
                x.operands[i].mem.index != X86_REG_INVALID)
                index = 1;
        const Clocks extra{index, prefixes + index};

        if (const auto *b = lookup(branches(), name, key)) {
            d.branch = true;
            d.branch_clocks = {{b->taken.i386 + extra.i386, b->taken.i486 + extra.i486},
                               {b->not_taken.i386 + extra.i386, b->not_taken.i486 + extra.i486}};
            return d;
        }
        if (rep) {
            if (const auto *r = lookup(repeated(), name, key)) {
                d.repeated = true;
                d.clocks = {r->taken.i386 + extra.i386, r->taken.i486 + extra.i486};   // setup and the first
                d.each = r->not_taken;
                return d;
            }
            unknown_forms.insert("rep " + key);
            return d;
        }
        if (const auto *c = lookup(plain(), name, key)) {
            d.clocks = {c->i386 + extra.i386, c->i486 + extra.i486};
            return d;
        }
        unknown_forms.insert(key);
        return d;
    }

    // A form's entry, or else the mnemonic's whatever its operands.
    template <class T>
    static const T *lookup(const std::map<std::string, T> &table, const std::string &name, const std::string &key)
    {
        auto f = table.find(key);
        if (f == table.end())
            f = table.find(name);
        return f == table.end() ? nullptr : &f->second;
    }

    // Real mode, 386 then 486; Intel's programmer's reference tables.
    static const std::map<std::string, Clocks> &plain()
    {
        static const std::map<std::string, Clocks> t = [] {
            std::map<std::string, Clocks> c = {
            {"mov r,r", {2, 1}}, {"mov m,r", {2, 1}}, {"mov r,m", {4, 1}}, {"mov r,i", {2, 1}},
            {"mov m,i", {2, 1}}, {"mov s,r", {2, 3}}, {"mov s,m", {5, 3}}, {"mov r,s", {2, 3}},
            {"mov m,s", {2, 3}},
            {"movzx r,r", {3, 3}}, {"movzx r,m", {6, 3}}, {"movsx r,r", {3, 3}}, {"movsx r,m", {6, 3}},
            {"lea", {2, 1}},
            {"xchg r,r", {3, 3}}, {"xchg m,r", {5, 5}}, {"xchg r,m", {5, 5}},
            {"cmp r,r", {2, 1}}, {"cmp r,m", {6, 2}}, {"cmp m,r", {5, 2}}, {"cmp r,i", {2, 1}},
            {"cmp m,i", {5, 2}},
            {"test r,r", {2, 1}}, {"test m,r", {5, 2}}, {"test r,i", {2, 1}}, {"test m,i", {5, 2}},
            {"inc r", {2, 1}}, {"inc m", {6, 3}}, {"dec r", {2, 1}}, {"dec m", {6, 3}},
            {"neg r", {2, 1}}, {"neg m", {6, 3}}, {"not r", {2, 1}}, {"not m", {6, 3}},
            {"shl r,i", {3, 2}}, {"shr r,i", {3, 2}}, {"sar r,i", {3, 2}}, {"shl r,r", {3, 3}},
            {"shr r,r", {3, 3}}, {"shl m,i", {7, 4}}, {"shr m,i", {7, 4}},
            {"bt r,r", {3, 3}}, {"bt m,r", {12, 8}}, {"bt r,i", {3, 3}}, {"bt m,i", {6, 3}},
            {"bts r,r", {6, 6}}, {"bts m,r", {13, 13}}, {"bts r,i", {6, 6}}, {"bts m,i", {8, 8}},
            {"push r", {2, 1}}, {"push s", {2, 3}}, {"push m", {5, 4}}, {"push i", {2, 1}},
            {"pop r", {4, 1}}, {"pop s", {7, 3}}, {"pop m", {5, 6}},
            {"pushal", {18, 11}}, {"pushaw", {18, 11}}, {"popal", {24, 9}}, {"popaw", {24, 9}},
            {"pushf", {4, 4}}, {"pushfd", {4, 4}}, {"popf", {5, 9}}, {"popfd", {5, 9}},
            {"lss", {7, 6}}, {"lds", {7, 6}}, {"les", {7, 6}}, {"lfs", {7, 6}}, {"lgs", {7, 6}},
            {"lodsb", {5, 5}}, {"lodsw", {5, 5}}, {"stosb", {4, 5}}, {"stosw", {4, 5}},
            {"stosd", {4, 5}}, {"scasb", {7, 6}}, {"scasw", {7, 6}}, {"movsb", {7, 7}},
            {"movsw", {7, 7}}, {"cmpsb", {10, 8}},
            {"cld", {2, 2}}, {"std", {2, 2}}, {"cli", {3, 5}}, {"sti", {3, 5}}, {"nop", {3, 1}},
            {"cbw", {3, 3}}, {"cwd", {2, 3}}, {"cwde", {3, 3}}, {"cdq", {2, 3}}, {"xlatb", {5, 4}},
            {"setne", {4, 4}}, {"sete", {4, 4}},
            {"imul r,r,i", {12, 13}},   // 9-22 and 13-26 by the multiplier: 24 here
        };
            // the arithmetic and logic group: one row for all seven
            for (const std::string op : {"add", "sub", "and", "or", "xor", "adc", "sbb"}) {
                c[op + " r,r"] = {2, 1};
                c[op + " r,m"] = {6, 2};
                c[op + " m,r"] = {7, 3};
                c[op + " r,i"] = {2, 1};
                c[op + " m,i"] = {7, 3};
            }
            return c;
        }();
        return t;
    }
    // Taken (7+m on a 386, the next instruction's m taken as 1) and not.
    static const std::map<std::string, BranchClocks> &branches()
    {
        static const std::map<std::string, BranchClocks> t = [] {
            std::map<std::string, BranchClocks> b;
            for (const char *j : {"jo", "jno", "jb", "jae", "je", "jne", "jbe", "ja", "js", "jns", "jp", "jnp",
                                  "jl", "jge", "jle", "jg"})
                b[j] = {{8, 3}, {3, 1}};
            b["jmp i"] = {{8, 3}, {8, 3}};
            b["jmp r"] = {{8, 5}, {8, 5}};
            b["ljmp m"] = {{18, 13}, {18, 13}};   // through a far pointer in memory
            b["ljmp i,i"] = {{13, 17}, {13, 17}};
            b["loop"] = {{12, 7}, {11, 6}};
            b["jcxz"] = {{10, 8}, {5, 5}};
            b["jecxz"] = {{10, 8}, {5, 5}};
            b["call i"] = {{8, 3}, {8, 3}};
            b["ret"] = {{11, 5}, {11, 5}};
            b["retf"] = {{19, 13}, {19, 13}};
            b["iret"] = {{22, 15}, {22, 15}};
            return b;
        }();
        return t;
    }
    // REP string instructions: "taken" the setup with the first element,
    // "not taken" each further element.
    static const std::map<std::string, BranchClocks> &repeated()
    {
        static const std::map<std::string, BranchClocks> t = {
            {"stosw", {{10, 11}, {5, 4}}}, {"stosb", {{10, 11}, {5, 4}}}, {"stosd", {{10, 11}, {5, 4}}},
            {"movsw", {{11, 15}, {4, 3}}}, {"movsb", {{11, 15}, {4, 3}}},
            {"scasb", {{13, 12}, {8, 5}}}, {"scasw", {{13, 12}, {8, 5}}},
        };
        return t;
    }

    struct Entry { std::string bytes; Decoded decoded; };
    csh handle = 0;
    std::map<uint64_t, Entry> cache;
    std::set<std::string> unknown_forms;
    const Decoded *pending = nullptr;
    uint64_t pending_next = 0, last_address = ~0ull;
    uint64_t clocks_386 = 0, clocks_486 = 0, page_accesses = 0;
};

}  // namespace emu
