// The real KROMOFF.COM on the emulated PC, after the real KROMALT.COM
// went resident in it: a memory chain with look-alikes of the copy, and a
// tick that arrives between the vector going back and the free.
#include "machine.h"

#include <memory>

#include <algorithm>
#include <cstring>

#include "resident/header.h"
#include "tests/shared/remover_cases.h"

using namespace emu;

namespace {

const uint16_t remover_psp = 0x7000, memory_top = 0x9FFF;
const uint16_t copy_mcb = load_segment - 1;
const uint16_t editor_psp = 0x2001;      // a program with KROMALT.COM open
const uint16_t other_program = 0x2001;

void put_block(Machine &m, uint16_t mcb, char type, uint16_t owner, uint16_t paragraphs)
{
    const uint8_t header[16] = {(uint8_t)type, (uint8_t)owner, (uint8_t)(owner >> 8),
                                (uint8_t)paragraphs, (uint8_t)(paragraphs >> 8)};
    uc_mem_write(m.uc, linear(mcb, 0), header, sizeof header);
}

// KROMALT started with two words, so resident with an empty table, at
// 1000h; INT 1Ch enters it.
void start_kromalt(Machine &m)
{
    m.run();
    ASSERT_GT(m.kept_paragraphs, 0);
    m.untrace();   // the per-instruction hook comes back below, where it counts
}

// The chain around it, as DOS would have it while KROMOFF runs:
//   0100  DOS's own, up to the copy's environment
//   0EFF  the copy's environment, still its own (as when DOS refused
//         it back at the start)
//   0FFF  the copy, owned as given
//   then  an editor's block holding KROMALT.COM as data, from offset 200h
//   then  free, up to KROMOFF's block, the last
uint16_t lay_chain(Machine &m, uint16_t copy_owner)
{
    const uint16_t kept = (uint16_t)m.kept_paragraphs;
    const uint16_t env = 0x0F00;
    put_block(m, 0x0100, 'M', 0x0008, (uint16_t)(env - 1 - 0x0101));
    put_block(m, (uint16_t)(env - 1), 'M', load_segment, (uint16_t)(copy_mcb - env));
    m.write16(linear(load_segment, 0x2C), env);
    put_block(m, copy_mcb, 'M', copy_owner, kept);
    const uint16_t editor_mcb = (uint16_t)(load_segment + kept);
    EXPECT_LT(editor_mcb, editor_psp - 1);
    put_block(m, editor_mcb, 'M', 0x0008, (uint16_t)(editor_psp - 2 - editor_mcb));
    put_block(m, (uint16_t)(editor_psp - 1), 'M', editor_psp, 0x0200);
    const uint8_t psp_start[2] = {0xCD, 0x20};
    uc_mem_write(m.uc, linear(editor_psp, 0), psp_start, 2);
    std::ifstream com(KROMALT_COM, std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(com)), {});
    uc_mem_write(m.uc, linear(editor_psp, 0x200), file.data(), file.size());
    const uint16_t free_mcb = (uint16_t)(editor_psp + 0x200);
    put_block(m, free_mcb, 'M', 0, (uint16_t)(remover_psp - 2 - free_mcb));
    put_block(m, (uint16_t)(remover_psp - 1), 'Z', remover_psp, (uint16_t)(memory_top - remover_psp));
    m.set_first_mcb(0x0100);
    return env;
}

std::vector<uint8_t> memory_below(Machine &m, uint32_t end)
{
    std::vector<uint8_t> bytes(end);
    uc_mem_read(m.uc, 0, bytes.data(), bytes.size());
    return bytes;
}

bool called(const Machine &m, uint8_t function)
{
    return std::find(m.calls.begin(), m.calls.end(), function) != m.calls.end();
}

// Below a 386, or in a block that does not reach its static storage and
// stack, it says so and ends before any of its C++ code runs.
TEST(Remover, BelowA386OrInAShortBlockItStopsAtOnce)
{
    for (Cpu cpu : {Cpu::i8086, Cpu::i286}) {
        Machine m("");
        m.cpu = cpu;
        m.start_program(KROMOFF_COM, remover_psp, memory_top, "");
        m.run();
        EXPECT_EQ(m.output, "KROMOFF needs a 386 or later.\r\n");
        EXPECT_EQ(m.exit_status, 1) << "no copy can be resident on it";
        EXPECT_EQ(m.calls, (std::vector<uint8_t>{0x09, 0x4C}));
        EXPECT_FALSE(m.non_8086_opcode_seen) << "an instruction an 8086 lacks ran";
    }
    const uint16_t need = (uint16_t)read_map(KROMOFF_MAP).at("image_paragraphs");
    for (bool enough : {false, true}) {
        Machine m("");
        m.start_program(KROMOFF_COM, remover_psp, (uint16_t)(remover_psp + need - (enough ? 0 : 1)), "");
        m.run();
        if (enough) {
            EXPECT_EQ(m.output, "KROMALT is not resident\r\n");   // an empty chain
            EXPECT_EQ(m.exit_status, 1);
            continue;
        }
        EXPECT_EQ(m.output, "Not enough memory");
        EXPECT_EQ(m.exit_status, 254);
        EXPECT_EQ(m.calls, (std::vector<uint8_t>{0x09, 0x4C}));
    }
}

// The header the remover reads is where resident/header.h says, as the
// real start-up leaves it: the assembly that lays it out and the struct
// the remover reads it by agree.
TEST(Remover, TheResidentHeaderIsWhereTheRemoverLooks)
{
    Machine m(" A B");
    start_kromalt(m);
    resident_header h;
    uc_mem_read(m.uc, linear(load_segment, resident_header_offset), &h, sizeof h);
    EXPECT_EQ(std::memcmp(h.signature, resident_signature, sizeof h.signature), 0);
    EXPECT_EQ(h.layout_version, resident_layout_version);
    EXPECT_EQ(h.entry_offset, m.sym.at("tick_entry"));
    EXPECT_EQ(h.old_tick_vector.segment, old_vector_segment) << "the vector found at the start";
    EXPECT_EQ(h.old_tick_vector.offset, 0);
    EXPECT_EQ(m.read16(0x1C * 4), h.entry_offset);
    EXPECT_EQ(m.read16(0x1C * 4 + 2), load_segment);
}

// The look-alikes (tests/shared/remover_cases.h) around the real resident
// image: each time the vector enters something that holds the copy's bytes
// but is no copy.
TEST(Remover, LookAlikesAreNeitherFreedNorUnhooked)
{
    const uint16_t at_version = resident_header_offset + offsetof(resident_header, layout_version);
    const uint16_t at_entry = resident_header_offset + offsetof(resident_header, entry_offset);
    const uint16_t at_vector = resident_header_offset + offsetof(resident_header, old_tick_vector);
    for (const look_alike_case &c : look_alike_cases) {
        Machine m(" A B");
        start_kromalt(m);
        const uint16_t owner = c.kind == look_alike::another_owner || c.kind == look_alike::not_after_the_jump
                                   ? other_program
                                   : c.kind == look_alike::free_block ? 0 : load_segment;
        lay_chain(m, owner);
        uint16_t vector_segment = load_segment;
        const uint32_t copy = linear(load_segment, 0);
        switch (c.kind) {
        case look_alike::another_owner:
        case look_alike::free_block:
            break;
        case look_alike::not_after_the_jump:
            vector_segment = editor_psp;   // KROMALT.COM as data in an editor's block
            break;
        case look_alike::no_int_20h:
            m.write16(copy, 0x9090);
            break;
        case look_alike::another_layout_version: {
            const uint8_t other = resident_layout_version + 1;
            uc_mem_write(m.uc, copy + at_version, &other, 1);
            break;
        }
        case look_alike::a_signature_byte_differs: {
            const uint8_t z = 'Z';
            uc_mem_write(m.uc, copy + resident_header_offset + 5, &z, 1);
            break;
        }
        case look_alike::entry_outside_the_block:
            m.write16(copy + at_entry, (uint16_t)(m.kept_paragraphs * 16));
            break;
        case look_alike::saved_vector_into_the_block:
            m.write16(copy + at_vector, 0x0200);
            m.write16(copy + at_vector + 2, load_segment);
            break;
        }
        m.write16(0x1C * 4, m.read16(copy + at_entry));   // the header's entry, spoiled or not
        m.write16(0x1C * 4 + 2, vector_segment);
        const std::vector<uint8_t> before = memory_below(m, linear(remover_psp - 1, 0));
        m.calls.clear();
        m.interrupts_at_call.clear();
        m.output.clear();

        m.start_program(KROMOFF_COM, remover_psp, memory_top, "");
        m.run();
        EXPECT_EQ(m.exit_status, 1) << c.name;
        EXPECT_EQ(m.output, "KROMALT is not resident\r\n") << c.name;
        EXPECT_TRUE(m.freed.empty()) << c.name;
        EXPECT_FALSE(called(m, 0x25)) << c.name;
        EXPECT_TRUE(called(m, 0x52)) << c.name << ": the chain was not walked";
        EXPECT_TRUE(memory_below(m, linear(remover_psp - 1, 0)) == before) << c.name << ": memory changed";
    }
}

// The vector goes back with interrupts off, in the vector table itself,
// then the blocks are freed. A tick in between goes to the previous
// owner, and neither it nor a tick after the end runs a byte of the freed
// copy (which the emulated DOS fills with INT 3 as it frees it).
TEST(Remover, ATickBetweenTheVectorAndTheFreeDoesNotEnterTheCopy)
{
    Machine m(" A B");
    start_kromalt(m);
    const uint16_t kept = (uint16_t)m.kept_paragraphs;
    const uint16_t env = lay_chain(m, load_segment);
    const uint16_t env_paragraphs = (uint16_t)(copy_mcb - env);
    m.calls.clear();
    m.interrupts_at_call.clear();
    m.output.clear();
    m.fill_freed = true;

    m.start_program(KROMOFF_COM, remover_psp, memory_top, "");
    uc_hook trace;
    uc_hook_add(m.uc, &trace, UC_HOOK_CODE, (void *)Machine::on_code, &m, 1, 0);
    // Up to the instruction that puts the vector back.
    for (int steps = 0; !(m.read16(0x1C * 4) == 0 && m.read16(0x1C * 4 + 2) == old_vector_segment); ++steps) {
        ASSERT_LT(steps, 200000) << "the vector never went back";
        ASSERT_EQ(m.exit_status, -1) << "ended before the vector went back";
        ASSERT_EQ(uc_emu_start(m.uc, m.pc(), 0xFFFFFFFF, 0, 1), UC_ERR_OK);
    }
    EXPECT_FALSE(m.get(UC_X86_REG_EFLAGS) & flag_if) << "changed with interrupts on";
    EXPECT_FALSE(called(m, 0x25)) << "changed through DOS";
    EXPECT_TRUE(m.freed.empty());

    // On to where interrupts are open again, one instruction past the sti.
    m.stop_after_set_vector = false;
    m.forbidden_begin = linear(load_segment, 0);
    m.forbidden_end = linear((uint16_t)(load_segment + kept), 0);
    int steps = 0;
    while (!(m.get(UC_X86_REG_EFLAGS) & flag_if) && steps++ < 64)
        ASSERT_EQ(uc_emu_start(m.uc, m.pc(), 0xFFFFFFFF, 0, 1), UC_ERR_OK);
    ASSERT_TRUE(m.get(UC_X86_REG_EFLAGS) & flag_if) << "interrupts stay off after the vector";
    ASSERT_EQ(uc_emu_start(m.uc, m.pc(), 0xFFFFFFFF, 0, 1), UC_ERR_OK);
    ASSERT_TRUE(m.freed.empty()) << "the tick is to come before the free";

    // The tick, and on to the end from where it came back.
    const size_t at_old = m.at_old_vector.size();
    m.interrupt(0x1C);
    m.run();
    EXPECT_EQ(m.at_old_vector.size(), at_old + 1) << "the tick reached the previous owner";
    EXPECT_EQ(m.exit_status, 0);
    EXPECT_EQ(m.freed, (std::vector<uint16_t>{load_segment, env}));
    EXPECT_EQ(m.output, "KROMALT removed, " + std::to_string((kept + env_paragraphs) * 16) + " bytes freed\r\n");
    EXPECT_EQ(m.upper_memory_linked, 0) << "the link state put back";

    m.tick(foreground_registers());
    EXPECT_EQ(m.at_old_vector.size(), at_old + 2);
    EXPECT_TRUE(m.forbidden_runs.empty()) << m.forbidden_runs.size() << " instructions run in the copy";
    uc_hook_del(m.uc, trace);
}

// Another program may hook the tick while KROMOFF runs: on a DOS that
// turns interrupts on inside its calls, a tick there could. Whichever of
// KROMOFF's calls it comes in, the copy is freed only if the vector it
// took back was the copy's own, and the other program's hook stays.
TEST(Remover, AHookThatComesMeanwhileIsNeverUndone)
{
    auto remove = [](unsigned hook_at) {
        auto m = std::make_unique<Machine>(" A B");
        start_kromalt(*m);
        lay_chain(*m, load_segment);
        m->calls.clear();
        m->output.clear();
        m->foreign_hook_at_call = hook_at;
        m->start_program(KROMOFF_COM, remover_psp, memory_top, "");
        m->run();
        return m;
    };
    const size_t calls = remove(0)->calls.size();
    ASSERT_GT(calls, 3u);
    bool refused = false, removed = false;
    for (unsigned at = 1; at <= calls; ++at) {
        auto m = remove(at);
        const bool took_the_copy = m->foreign_hook_found.segment == load_segment;
        EXPECT_EQ(m->read16(0x1C * 4 + 2), foreign_hook_segment) << "call " << at << ": the other hook undone";
        if (took_the_copy) {
            EXPECT_TRUE(m->freed.empty()) << "call " << at << ": freed a copy the other hook passes ticks to";
            EXPECT_NE(m->exit_status, 0) << "call " << at;
        }
        refused |= took_the_copy;
        removed |= !took_the_copy && !m->freed.empty();
    }
    EXPECT_TRUE(refused && removed) << "the hook came neither before the change nor after it";
}

} // namespace
