// The remover on the host test bed: memory chains laid out byte by byte,
// with copies, look-alikes and damage, and what the remover says, sets and
// frees in each.
#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/bed/memory_sim.h"
#include "tests/shared/remover_cases.h"
#include "remover/remover.h"

namespace {

const far_ptr bios_tick = {0xFF53, 0xF000};
const uint16_t entry_offset = 0x0111;
const uint16_t copy_paragraphs = 0x00EB;
const uint16_t self = 0xFFFF;   // owner: the block's own PSP

// Where the header's fields lie in a copy's segment.
const uint16_t at_version = resident_header_offset + offsetof(resident_header, layout_version);
const uint16_t at_entry = resident_header_offset + offsetof(resident_header, entry_offset);
const uint16_t at_vector = resident_header_offset + offsetof(resident_header, old_tick_vector);

class Remover : public ::testing::Test {
protected:
    memory_sim_config config;
    uint16_t next_mcb = 0, last_mcb = 0;

    void SetUp() override
    {
        sim_memory_clear();
        sim_set_memory_vector(timer_tick_vector, bios_tick);
        next_mcb = config.first_mcb;
    }

    // A block after the last one; returns its first paragraph.
    uint16_t add_block(uint16_t owner, uint16_t paragraphs)
    {
        const uint16_t mcb = next_mcb, segment = (uint16_t)(mcb + 1);
        sim_poke8(mcb, mcb_type, mcb_middle);
        sim_poke16(mcb, mcb_owner, owner == self ? segment : owner);
        sim_poke16(mcb, mcb_paragraphs, paragraphs);
        last_mcb = mcb;
        next_mcb = (uint16_t)(segment + paragraphs);
        return segment;
    }

    void end_chain() { sim_poke8(last_mcb, mcb_type, mcb_last); }

    // What a start of KROMALT leaves: a PSP, the header after the jump.
    static void put_copy_image(uint16_t psp, far_ptr saved, uint16_t environment = 0,
                               uint16_t entry = entry_offset)
    {
        sim_poke8(psp, 0, 0xCD);
        sim_poke8(psp, 1, 0x20);
        sim_poke16(psp, psp_environment_offset, environment);
        sim_poke8(psp, 0x100, 0xE9);
        for (uint16_t i = 0; i < sizeof resident_signature; ++i)
            sim_poke8(psp, (uint16_t)(resident_header_offset + i), (uint8_t)resident_signature[i]);
        sim_poke8(psp, at_version, resident_layout_version);
        sim_poke16(psp, at_entry, entry);
        sim_poke16(psp, at_vector, saved.offset);
        sim_poke16(psp, at_vector + 2, saved.segment);
    }

    // A copy with its environment block in front, as DOS lays them out;
    // hooks the tick as the start-up does. Returns the copy's PSP.
    uint16_t start_copy(uint16_t environment_paragraphs = 8)
    {
        uint16_t env = 0;
        if (environment_paragraphs != 0)
            env = add_block((uint16_t)(next_mcb + environment_paragraphs + 2), environment_paragraphs);
        const uint16_t psp = add_block(self, copy_paragraphs);
        put_copy_image(psp, sim_memory_vector(timer_tick_vector), env);
        sim_set_memory_vector(timer_tick_vector, entry(psp));
        return psp;
    }

    static far_ptr entry(uint16_t psp) { return far_ptr{entry_offset, psp}; }

    // The chain as DOS has it at the prompt: DOS's own block, the shell,
    // then what the test adds, and the free rest.
    void dos_blocks()
    {
        add_block(0x0008, 0x0010);
        add_block(self, 0x0100);
    }
    // A block up to `end`, where the next header then lies.
    void fill_to(uint16_t end, uint16_t owner = 0) { add_block(owner, (uint16_t)(end - next_mcb - 1)); }
    void free_rest()
    {
        fill_to(0xA000);
        end_chain();
    }

    memory_sim_result run(const std::string &tail = "") {
        config.command_tail = tail;
        return sim_remover_run(config);
    }
};

std::vector<std::string> changes(const memory_sim_result &r)
{
    std::vector<std::string> out;
    for (const std::string &call : r.calls)
        if (call.rfind("25", 0) == 0 || call.rfind("49", 0) == 0)
            out.push_back(call);
    return out;
}

std::string hex4(uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

std::string vector_text(far_ptr p)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", p.segment, p.offset);
    return text;
}

const std::string not_resident = "KROMALT is not resident\r\n";

// Two copies, newest first: each run puts back the vector the copy saved,
// frees the block and its environment, and says how much came back.
TEST_F(Remover, RemovesTheNewestCopyEachRunThenFindsNone)
{
    dos_blocks();
    const uint16_t first = start_copy();
    const uint16_t second = start_copy(12);
    free_rest();
    const uint16_t second_env = (uint16_t)(second - 12 - 1);

    memory_sim_result r = run();
    EXPECT_EQ(r.status, remover_removed);
    EXPECT_EQ(r.output, "KROMALT removed, " + std::to_string((copy_paragraphs + 12) * 16) + " bytes freed\r\n");
    EXPECT_EQ(changes(r), (std::vector<std::string>{"25 1C " + vector_text(entry(first)),
                                                   "49 " + hex4(second),
                                                   "49 " + hex4(second_env)}));
    EXPECT_EQ(sim_peek16((uint16_t)(second - 1), mcb_owner), 0);
    EXPECT_EQ(sim_peek16((uint16_t)(first - 1), mcb_owner), first) << "the older copy stays";

    // Checked and set with interrupts off, and only then freed.
    auto at = [&](const std::string &call) {
        return std::find(r.calls.begin(), r.calls.end(), call) - r.calls.begin();
    };
    const auto cli = at("cli"), set = at("25 1C " + vector_text(entry(first))), sti = at("sti");
    ASSERT_LT(cli, (long)r.calls.size());
    EXPECT_EQ(r.calls[cli + 1], "35 1C");
    EXPECT_EQ(set, cli + 2);
    EXPECT_EQ(sti, set + 1);
    EXPECT_LT(sti, at("49 " + hex4(second)));
    EXPECT_TRUE(r.interrupts_on);

    r = run();
    EXPECT_EQ(r.status, remover_removed);
    EXPECT_EQ(r.output, "KROMALT removed, " + std::to_string((copy_paragraphs + 8) * 16) + " bytes freed\r\n");
    EXPECT_EQ(sim_memory_vector(timer_tick_vector).segment, bios_tick.segment);
    EXPECT_EQ(sim_memory_vector(timer_tick_vector).offset, bios_tick.offset);

    r = run();
    EXPECT_EQ(r.status, remover_not_resident);
    EXPECT_EQ(r.output, not_resident);
    EXPECT_TRUE(changes(r).empty());
}

// The vector must enter the copy exactly where its header says: another
// program on top, the same linear address written otherwise, or a
// neighbouring offset all leave everything as it was. The refusal names
// the program whose memory the vector points into when the block's header
// names it (DOS 4 and later), and only with a name of printable characters.
TEST_F(Remover, RefusesWhenTheTickIsNotExactlyTheCopysEntry)
{
    const struct {
        const char *name;   // written into the other program's block header
        const char *said;   // the refusal's name for it
    } names[] = {{"", "the program"}, {"TICKS", "TICKS"}, {"EIGHTCHR", "EIGHTCHR"}, {"BAD\x07", "the program"}};
    dos_blocks();
    const uint16_t psp = start_copy();
    const uint16_t other = add_block(self, 0x0020);
    free_rest();
    for (const auto &n : names) {
        for (uint16_t i = 0; i < 8; ++i)
            sim_poke8((uint16_t)(other - 1), (uint16_t)(mcb_name + i), i < std::strlen(n.name) ? (uint8_t)n.name[i] : 0);
        const struct { far_ptr v; std::string owner; } cases[] = {
            {{0x0104, other}, n.said},                                         // hooked after KROMALT
            {{(uint16_t)(entry_offset + 0x10), (uint16_t)(psp - 1)}, "the program"},   // same address, other segment
            {{(uint16_t)(entry_offset + 1), psp}, "the program"},
            {{0x0000, 0x0000}, "the program"},
        };
        for (const auto &c : cases) {
            sim_set_memory_vector(timer_tick_vector, c.v);
            memory_sim_result r = run();
            EXPECT_EQ(r.status, remover_hooked_after) << vector_text(c.v);
            EXPECT_EQ(r.output, "KROMALT not removed: " + c.owner + " at " + vector_text(c.v) +
                                    " hooked the timer tick after it\r\n");
            EXPECT_TRUE(changes(r).empty()) << vector_text(c.v);
            EXPECT_EQ(sim_peek16((uint16_t)(psp - 1), mcb_owner), psp);
        }
    }
}

// The look-alikes (tests/shared/remover_cases.h), each laid out byte by
// byte after DOS's own blocks.
TEST_F(Remover, LookAlikesAreNeverTakenForACopy)
{
    const far_ptr saved = bios_tick;
    for (const look_alike_case &c : look_alike_cases) {
        SetUp();
        dos_blocks();
        const uint16_t owner = c.kind == look_alike::another_owner ? 0x0200
                               : c.kind == look_alike::free_block  ? 0
                                                                   : self;
        const uint16_t psp = add_block(owner, copy_paragraphs);
        put_copy_image(psp, saved);
        switch (c.kind) {
        case look_alike::another_owner:
        case look_alike::free_block:
            break;
        case look_alike::not_after_the_jump:
            for (uint16_t i = 0; i < sizeof(resident_header); ++i) {
                sim_poke8(psp, (uint16_t)(0x803 + i), sim_peek8(psp, (uint16_t)(0x103 + i)));
                sim_poke8(psp, (uint16_t)(0x103 + i), 0x90);
            }
            break;
        case look_alike::no_int_20h:
            sim_poke8(psp, 0, 0x90);
            break;
        case look_alike::another_layout_version:
            sim_poke8(psp, at_version, resident_layout_version + 1);
            break;
        case look_alike::a_signature_byte_differs:
            sim_poke8(psp, resident_header_offset + 5, 'Z');
            break;
        case look_alike::entry_outside_the_block:
            sim_poke16(psp, at_entry, copy_paragraphs * 16);
            break;
        case look_alike::saved_vector_into_the_block:
            sim_poke16(psp, at_vector, 0x0200);
            sim_poke16(psp, at_vector + 2, psp);
            break;
        }
        free_rest();
        const far_ptr entry_like = {sim_peek16(psp, at_entry), psp};
        sim_set_memory_vector(timer_tick_vector, entry_like);
        std::vector<uint8_t> before(sim_memory, sim_memory + 0xA0000);

        memory_sim_result r = run();
        EXPECT_EQ(r.status, remover_not_resident) << c.name;
        EXPECT_EQ(r.output, not_resident) << c.name;
        EXPECT_TRUE(changes(r).empty()) << c.name;
        EXPECT_TRUE(std::equal(before.begin(), before.end(), sim_memory)) << c.name << ": memory changed";
    }
}

// A look-alike beside a real copy that another program has hooked over:
// the copy is counted, the look-alike is not taken, nothing changes.
TEST_F(Remover, ALookAlikeTheTickEntersBesideARealCopyIsRefused)
{
    dos_blocks();
    start_copy();
    const uint16_t free_copy = add_block(0, copy_paragraphs);
    put_copy_image(free_copy, bios_tick);
    free_rest();
    sim_set_memory_vector(timer_tick_vector, entry(free_copy));
    memory_sim_result r = run();
    EXPECT_EQ(r.status, remover_hooked_after);
    EXPECT_TRUE(changes(r).empty());
}

// The environment goes with the copy only if the PSP names a block of the
// chain that the copy owns; otherwise only the copy's own block is freed.
TEST_F(Remover, FreesTheEnvironmentOnlyWhenItIsTheCopys)
{
    const struct {
        const char *name;
        uint16_t env_owner;     // of the block the PSP names; self: the copy
        bool name_a_block;      // the PSP names a block's first paragraph
        bool released;          // PSP:2Ch is 0, as a copy that gave it back
        bool freed;
    } cases[] = {
        {"its own", self, true, false, true},
        {"released before going resident", self, true, true, false},
        {"owned by another program since", 0x0300, true, false, false},
        {"free since", 0, true, false, false},
        {"inside a block, not at its start", self, false, false, false},
    };
    for (const auto &c : cases) {
        SetUp();
        dos_blocks();
        const uint16_t env_mcb = next_mcb;
        const uint16_t env = add_block(0, 8);
        const uint16_t psp = add_block(self, copy_paragraphs);
        free_rest();
        sim_poke16(env_mcb, mcb_owner, c.env_owner == self ? psp : c.env_owner);
        put_copy_image(psp, bios_tick, c.released ? 0 : (uint16_t)(c.name_a_block ? env : env + 2));
        sim_set_memory_vector(timer_tick_vector, entry(psp));

        memory_sim_result r = run();
        EXPECT_EQ(r.status, remover_removed) << c.name;
        std::vector<std::string> want = {"25 1C F000:FF53", "49 " + hex4(psp)};
        if (c.freed)
            want.push_back("49 " + hex4(env));
        EXPECT_EQ(changes(r), want) << c.name;
        const unsigned bytes = (copy_paragraphs + (c.freed ? 8 : 0)) * 16;
        EXPECT_EQ(r.output, "KROMALT removed, " + std::to_string(bytes) + " bytes freed\r\n") << c.name;
    }
}

// A copy loaded high lies past the joint that upper memory is linked in
// at: the walk links it in, and the link goes back to what it was.
TEST_F(Remover, FindsACopyInUpperMemoryAndPutsTheLinkBack)
{
    for (uint8_t linked : {0, 1}) {
        SetUp();
        dos_blocks();
        fill_to(0x9FFF);                 // conventional memory, free
        config.upper_memory_joint = next_mcb;
        fill_to(0xD000, 0x0008);         // the hole up to upper memory
        const uint16_t psp = start_copy();
        fill_to(0xE000);
        end_chain();
        config.upper_memory_linked = linked;

        memory_sim_result r = run();
        EXPECT_EQ(r.status, remover_removed) << "linked before: " << (int)linked;
        EXPECT_GE(psp, 0xD000);
        EXPECT_EQ(r.upper_memory_linked, linked);
        EXPECT_EQ(sim_peek8(config.upper_memory_joint, mcb_type), linked ? mcb_middle : mcb_last);
    }

    // A DOS without the link calls has no upper memory in the chain to
    // walk: what is past the joint stays out of sight.
    SetUp();
    config = memory_sim_config{};
    dos_blocks();
    fill_to(0x9FFF);
    const uint16_t joint = next_mcb;
    fill_to(0xD000, 0x0008);
    start_copy();
    fill_to(0xE000);
    end_chain();
    sim_poke8(joint, mcb_type, mcb_last);
    config.has_upper_memory_link = false;
    memory_sim_result r = run();
    EXPECT_EQ(r.status, remover_not_resident);
    EXPECT_TRUE(changes(r).empty());
}

// A header that is neither 'M' nor 'Z', or a chain that runs off the end
// of memory: stop there, say where, change nothing, and still put the
// link back.
TEST_F(Remover, ADamagedChainStopsTheWalkAndChangesNothing)
{
    for (int kind = 0; kind < 2; ++kind) {
        SetUp();
        dos_blocks();
        const uint16_t psp = start_copy();
        uint16_t damaged;
        if (kind == 0) {
            damaged = next_mcb;
            add_block(0, 0x0100);
            sim_poke8(damaged, mcb_type, 'X');
            free_rest();
        } else {
            damaged = next_mcb;
            add_block(0, 0xFFF0);   // past FFFFh
        }
        config.upper_memory_linked = 0;
        config.upper_memory_joint = 0;
        memory_sim_result r = run();
        char where[8];
        std::snprintf(where, sizeof where, "%04X", damaged);
        EXPECT_EQ(r.status, remover_failed) << kind;
        EXPECT_EQ(r.output, "DOS memory chain damaged at " + std::string(where) + ", nothing removed\r\n");
        EXPECT_TRUE(changes(r).empty());
        EXPECT_EQ(r.upper_memory_linked, 0);
        EXPECT_EQ(sim_memory_vector(timer_tick_vector).segment, psp);
    }
}

TEST_F(Remover, AWordOnTheCommandLineShowsTheUsageAndTouchesNothing)
{
    dos_blocks();
    start_copy();
    free_rest();
    for (const char *tail : {" /?", " X", "\tKEYWORDS.TXT", " a b"}) {
        memory_sim_result r = run(tail);
        EXPECT_EQ(r.status, remover_usage) << tail;
        EXPECT_EQ(r.output.rfind("Syntax:  KROMOFF\r\n", 0), 0u) << tail;
        EXPECT_EQ(r.calls, (std::vector<std::string>{"4400 1", "4C 03"})) << tail;
    }
    // Blanks alone are no word.
    memory_sim_result r = run("   ");
    EXPECT_EQ(r.status, remover_removed);
}

// DOS refuses the free after the vector went back: said, and not as a
// removal; the tick stays with the previous owner all the same.
TEST_F(Remover, AFreeThatDosRefusesIsReported)
{
    dos_blocks();
    start_copy();
    free_rest();
    config.refuse_free = true;
    memory_sim_result r = run();
    EXPECT_EQ(r.status, remover_failed);
    EXPECT_EQ(r.output, "KROMALT unhooked, but DOS did not free its memory\r\n");
    EXPECT_EQ(sim_memory_vector(timer_tick_vector).segment, bios_tick.segment);
}

// Redirected, the message still arrives whole.
TEST_F(Remover, OutputToAFileIsFlushed)
{
    config.stdout_is_console = false;
    dos_blocks();
    free_rest();
    memory_sim_result r = run();
    EXPECT_EQ(r.output, not_resident);
    EXPECT_EQ(r.calls.back(), "4C 01");
}

} // namespace
