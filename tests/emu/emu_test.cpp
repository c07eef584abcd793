// The real KROMALT.COM on an emulated CPU, for what DOSBox cannot show:
// a CPU below the 386, a short memory block checked before anything is
// written, and timer ticks with interrupts off throughout, during the
// start-up too, and in every video mode.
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
// which would lie beyond it, is written. The file reaches that end, so
// the least block a DOS loads the file into (its PSP and the file) is
// enough; only a block short of the file itself is refused.
TEST(StartUp, MemoryCheckAgainstTheBlockEnd)
{
    const uint16_t need = (uint16_t)read_map().at("image_paragraphs");
    std::ifstream com(KROMALT_COM, std::ios::binary | std::ios::ate);
    const uint16_t file = (uint16_t)((0x100 + com.tellg() + 15) / 16);
    ASSERT_GE(file, need) << "a block that holds the file would not hold the image";
    struct Case { uint16_t top; bool enough; } cases[] = {
        {(uint16_t)(load_segment + need - 1), false},
        {(uint16_t)(load_segment + need), true},
        {(uint16_t)(load_segment + file), true},    // the file and its PSP, no more
        {(uint16_t)(load_segment + need - 16), false},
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

// A block that holds the file and its PSP and nothing more, as a DOS
// gives it (FreeDOS's LH into an upper block that size): the start loads
// its keywords and goes resident, its block shrunk to what stays.
TEST(StartUp, ABlockThatHoldsTheFileIsEnoughToGoResident)
{
    std::ifstream com(KROMALT_COM, std::ios::binary | std::ios::ate);
    const uint16_t file = (uint16_t)((0x100 + com.tellg() + 15) / 16);
    Machine m(" K.TXT", (uint16_t)(load_segment + file));
    m.files["K.TXT"] = "ab red white\r\n";
    m.run();
    EXPECT_EQ(m.first_write_beyond_block, 0u) << std::hex << m.first_write_beyond_block;
    EXPECT_EQ(m.output, dos_text(banner_text) + "ab red white\r\n");
    EXPECT_EQ(m.kept_paragraphs, m.kept_for(1));
    EXPECT_EQ(m.resized_to, m.kept_paragraphs);
    EXPECT_EQ(m.read16(0x1C * 4), m.sym.at("tick_entry"));
}

// ---------------------------------------------------------------- the tick

// Installs, keeping the fixed part and `entries` entries.
void install(Machine &m, unsigned entries)
{
    m.run();
    ASSERT_EQ(m.kept_paragraphs, m.kept_for(entries));
    EXPECT_EQ(m.resized_to, m.kept_paragraphs);
    EXPECT_EQ(m.read16(0x1C * 4), m.sym.at("tick_entry"));
    EXPECT_EQ(m.read16(0x1C * 4 + 2), load_segment);
}

// From the INT to the chain jump interrupts stay off, the body runs on the
// tick stack with the program's segments, and the interrupted program gets
// everything back; the previous owner sees what the INT would have shown.
TEST(Tick, InterruptsStayOffFromEntryToChainAndEverythingIsRestored)
{
    Machine m(" K.TXT");
    m.files["K.TXT"] = "ab red white\r\n";
    install(m, 1);
    const Registers before = foreground_registers();
    m.write_page(Page(page_bytes, 0));
    m.check_writes = true;
    m.lowest_tick_stack_write = 0xFFFFFFFF;   // the start-up cleared it
    const uint32_t back = linear(foreground_segment, 0);
    for (int tick = 0; tick < 3; ++tick) {
        m.load(before);
        m.interrupt(0x1C);
        m.run(back);
        EXPECT_TRUE(m.registers() == before) << "registers, flags or stack pointer changed by tick " << tick;
    }
    EXPECT_TRUE(m.resident_code_with_if.empty())
        << "IF set at " << std::hex << m.resident_code_with_if[0];
    const uint32_t used = linear(foreign_stack_segment, foreign_sp) - m.lowest_foreign_write;
    EXPECT_LE(used, entry_stack_bytes);
    std::printf("bytes used on the interrupted stack: %u\n", used);
    EXPECT_TRUE(m.stray_writes.empty()) << "first stray write at " << std::hex << m.stray_writes[0];

    // The build's stack check allows a tick all of the tick stack, 32
    // bytes of it for an NMI; no NMI came here, so those stay unused.
    const uint32_t tick_stack = m.image("tick_stack_top") - m.lowest_tick_stack_write;
    const uint32_t tick_stack_size = m.sym.at("tick_stack_top") - m.sym.at("tick_stack_bottom");
    std::printf("bytes used on the tick stack: %u of %u\n", tick_stack, tick_stack_size);
    EXPECT_LE(tick_stack, tick_stack_size - 32u);

    ASSERT_EQ(m.at_body.size(), 3u);
    for (const Registers &r : m.at_body) {
        EXPECT_TRUE(r.ds == load_segment && r.es == load_segment && r.cs == load_segment && r.ss == load_segment);
        EXPECT_FALSE(r.eflags & (flag_df | flag_if));
        EXPECT_EQ(r.esp >> 16, 0u);
        EXPECT_LT(r.esp, m.sym.at("tick_stack_top"));
        EXPECT_GT(r.esp, m.sym.at("tick_stack_bottom"));
    }
    ASSERT_EQ(m.at_old_vector.size(), 3u);
    Registers chained = before;
    chained.esp = before.esp - 6;
    chained.eflags = before.eflags & ~(flag_if | flag_tf);
    chained.cs = old_vector_segment;
    chained.eip = 0;
    for (const Registers &r : m.at_old_vector)
        EXPECT_TRUE(r == chained);
}

// Only in the colour text modes is B800h the text on the screen (in mode 7
// it is at B000h). In any other mode the BIOS has set, a tick neither
// reads nor writes anything there, and the keywords still take their turns.
TEST(Tick, NothingAtB800OutsideTheTextModes)
{
    Machine m(" K.TXT");
    m.files["K.TXT"] = "ab red white\r\ncd +cyan magenta\r\n";
    install(m, 2);
    m.untrace();
    struct Watch {
        uint32_t reads = 0, writes = 0;
    } watch;
    uc_hook hook;
    uc_hook_add(m.uc, &hook, UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE,
                (void *)+[](uc_engine *, uc_mem_type type, uint64_t, int, int64_t, Watch *w) {
                    ++(type == UC_MEM_WRITE ? w->writes : w->reads);
                },
                &watch, 0xB8000, 0xBFFFF);
    const uint32_t scan_state = m.image("scan_state");
    const std::vector<uint8_t> modes = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x0D, 0x0E,
                                        0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x54, 0x6A, 0x83, 0xFF};
    for (uint8_t mode : modes) {
        const bool text = mode <= 3;
        uc_mem_write(m.uc, bios_video_mode_byte, &mode, 1);
        Page page(page_bytes);
        for (size_t i = 0; i < page.size(); i += 4) {
            page[i] = 'a', page[i + 1] = 0x07;
            page[i + 2] = 'b', page[i + 3] = 0x07;
        }
        m.write_page(page);
        for (int pass = 0; pass < 2; ++pass) {
            uint8_t turn = 0xEE;
            uc_mem_read(m.uc, scan_state, &turn, 1);
            watch = Watch{};
            m.tick(foreground_registers());
            uint8_t next = 0xEE;
            uc_mem_read(m.uc, scan_state, &next, 1);
            EXPECT_EQ(next, (turn + 1) % 2) << "mode " << std::hex << (int)mode;
            if (text) {
                EXPECT_GT(watch.reads, 0u) << "mode " << std::hex << (int)mode;
            } else {
                EXPECT_EQ(watch.reads, 0u) << "mode " << std::hex << (int)mode;
                EXPECT_EQ(watch.writes, 0u) << "mode " << std::hex << (int)mode;
            }
        }
        const Page after = m.read_page();
        EXPECT_EQ(after[1] == 0x74, text) << "mode " << std::hex << (int)mode;
    }
}

}  // namespace
