// The real KROMALT.COM on an emulated CPU, for what DOSBox cannot show:
// a CPU below the 386, a short memory block checked before anything is
// written, and timer ticks that nest or arrive during the start-up.
#include "machine.h"
#include "startup/messages.h"

using namespace emu;

namespace {

// ---------------------------------------------------------------- start-up

// The same check on three CPUs: only the 386 gets past it.
TEST(StartUp, CpuBelow386EndsWithMessageAndStatus1)
{
    for (Cpu cpu : {Cpu::i8086, Cpu::i286, Cpu::i386}) {
        Machine m("");
        m.cpu = cpu;
        m.run();
        if (cpu == Cpu::i386) {
            EXPECT_EQ(m.output, dos_text(banner_text) + dos_text(usage_text));
            EXPECT_EQ(m.exit_status, 0);
            continue;
        }
        EXPECT_EQ(m.output, "KROMALT needs a 386 or later.\r\n");
        EXPECT_EQ(m.exit_status, 1);
        EXPECT_EQ(m.calls, (std::vector<uint8_t>{0x09, 0x4C}));
        EXPECT_FALSE(m.non_8086_opcode_seen) << "an instruction an 8086 lacks ran";
    }
}

// The block must reach the end of the transient part and its static
// storage; a short one is refused before the stack or static storage,
// which would lie beyond it, is written.
TEST(StartUp, MemoryCheckAgainstTheBlockEnd)
{
    const uint16_t need = (uint16_t)read_map().at("image_paragraphs");
    struct Case { uint16_t top; bool enough; } cases[] = {
        {(uint16_t)(load_segment + need - 1), false},
        {(uint16_t)(load_segment + need), true},
        {(uint16_t)(load_segment + 0x180), false},   // room for the file and little else
    };
    for (const Case &c : cases) {
        Machine m("", c.top);
        m.run();
        EXPECT_EQ(m.first_write_beyond_block, 0u) << std::hex << c.top << ": " << m.first_write_beyond_block;
        if (c.enough) {
            EXPECT_EQ(m.exit_status, 0) << std::hex << c.top;
            EXPECT_EQ(m.output, dos_text(banner_text) + dos_text(usage_text));
            continue;
        }
        EXPECT_EQ(m.output, "Not enough memory") << std::hex << c.top;
        EXPECT_EQ(m.exit_status, 254);
        EXPECT_EQ(m.calls, (std::vector<uint8_t>{0x09, 0x4C}));
    }
}

// ---------------------------------------------------------------- the tick

// Installs with an empty table (two words: no file is read).
void install(Machine &m)
{
    m.run();
    ASSERT_EQ(m.kept_paragraphs, (int)m.sym.at("resident_image_paragraphs"));
    EXPECT_EQ(m.resized_to, m.kept_paragraphs);
    EXPECT_EQ(m.read16(0x1C * 4), m.sym.at("tick_entry"));
    EXPECT_EQ(m.read16(0x1C * 4 + 2), load_segment);
}

TEST(Tick, NestedEntriesRestoreEverythingAndChain)
{
    Machine m(" A B");
    install(m);
    const Registers before = foreground_registers();
    m.load(before);
    m.check_writes = true;
    const uint32_t body = m.image("tick_handler_body");
    const uint32_t back = linear(foreground_segment, 0);

    m.interrupt(0x1C);
    m.run(body);                  // the outer entry, just after its STI
    const Registers outer = m.registers();
    m.interrupt(0x1C);
    m.run(body);                  // the nested one, likewise
    const Registers nested = m.registers();
    m.interrupt(0x1C);            // a third: skips its pass
    m.run(back);
    const Registers after = m.registers();

    EXPECT_TRUE(after == before) << "registers, flags or stack pointer changed by the tick";
    const uint32_t used = linear(foreign_stack_segment, foreign_sp) - m.lowest_foreign_write;
    EXPECT_LE(used, entry_stack_bytes);
    std::printf("bytes used on the interrupted stack: %u\n", used);
    EXPECT_TRUE(m.stray_writes.empty()) << "first stray write at " << std::hex << m.stray_writes[0];

    const uint32_t bottom = m.sym.at("stack_bottom");
    EXPECT_EQ(outer.ss, load_segment);
    EXPECT_LT(outer.esp, bottom + 1024);
    EXPECT_GT(outer.esp, bottom);
    EXPECT_EQ(nested.ss, load_segment);
    EXPECT_LT(nested.esp, outer.esp) << "the nested entry stays below the outer one";
    EXPECT_GT(nested.esp, bottom);
    EXPECT_EQ(m.at_body.size(), 2u) << "two passes for three entries";
    for (const Registers &r : m.at_body) {
        EXPECT_TRUE(r.ds == load_segment && r.es == load_segment && r.cs == load_segment);
        EXPECT_FALSE(r.eflags & flag_df);
        EXPECT_EQ(r.esp >> 16, 0u);
    }

    // Each entry passed the tick on; the outermost, last, with the
    // interrupted registers and the flags the INT would have given it.
    ASSERT_EQ(m.at_old_vector.size(), 3u);
    Registers chained = before;
    chained.esp = before.esp - 6;
    chained.eflags = before.eflags & ~(flag_if | flag_tf);
    chained.cs = old_vector_segment;
    chained.eip = 0;
    EXPECT_TRUE(m.at_old_vector[2] == chained);

    // The depth count is back at zero: the next tick makes its pass.
    m.interrupt(0x1C);
    m.run(back);
    EXPECT_EQ(m.at_body.size(), 3u);
    EXPECT_TRUE(m.registers() == before);
}

// Between hooking the vector and going resident the start-up runs on its
// own stack; a tick then stays on that stack, below its current top.
TEST(Tick, DuringStartUpStaysOnItsStack)
{
    Machine m(" A B");
    m.stop_after_set_vector = true;
    m.run();
    ASSERT_EQ(m.calls.back(), 0x25);
    const Registers before = m.registers();
    ASSERT_EQ(before.ss, load_segment);
    ASSERT_GT(before.esp, m.sym.at("stack_bottom") + 1024) << "start-up runs in the upper half";

    m.interrupt(0x1C);
    m.run(linear(before.cs, (uint16_t)before.eip));
    EXPECT_TRUE(m.registers() == before);
    ASSERT_EQ(m.at_body.size(), 1u);
    EXPECT_EQ(m.at_body[0].ss, load_segment);
    EXPECT_LT(m.at_body[0].esp, before.esp);
    EXPECT_GT(m.at_body[0].esp, before.esp - 256) << "switched stacks";
    EXPECT_EQ(m.at_old_vector.size(), 1u);

    m.stop_after_set_vector = false;
    m.run();
    EXPECT_EQ(m.kept_paragraphs, (int)m.sym.at("resident_image_paragraphs"));
}

}  // namespace
