/*
 * Runs the remover on the host: its DOS calls are answered from a byte array holding the vector
 * table and the memory chain, and noted in a log. sim_remover_run points config and result at the
 * run's settings and record, sets the upper memory link, lays out the command tail and enters
 * remover_main. The services work through those two pointers until dos_terminate jumps back out. A
 * run does not clear sim_memory, so the vectors and block headers one run changes are what the
 * next one finds.
 */
#include "memory_sim.h"
#include "command_tail.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "remover/remover.h"

uint8_t sim_memory[sim_memory_bytes];

namespace {

const memory_sim_config *config;
memory_sim_result *result;
std::jmp_buf run_end;
uint8_t psp_bytes[256];
uint8_t link_state;
bool interrupts_enabled;

// The sum is not wrapped at 1 MiB. The largest pair, FFFF:FFFF, gives 10FFEFh, still inside the
// 110000h bytes of sim_memory, so no segment and offset can index past its end.
uint32_t linear(uint16_t segment, uint16_t offset)
{
    return (uint32_t)segment * 16u + offset;
}

std::string hex(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

void log_call(const std::string &entry)
{
    result->calls.push_back(entry);
}

// As DOS does it: the joint's type byte says whether the chain goes on.
void set_link(uint8_t linked)
{
    link_state = linked;
    if (config->upper_memory_joint != 0)
        sim_poke8(config->upper_memory_joint, mcb_type, linked ? mcb_middle : mcb_last);
}

} // namespace

void sim_memory_clear() { std::memset(sim_memory, 0, sizeof sim_memory); }

void sim_poke8(uint16_t segment, uint16_t offset, uint8_t value)
{
    sim_memory[linear(segment, offset)] = value;
}

void sim_poke16(uint16_t segment, uint16_t offset, uint16_t value)
{
    sim_poke8(segment, offset, (uint8_t)value);
    // The cast keeps the second byte in the same segment: a word at offset FFFFh has its high byte
    // at offset 0.
    sim_poke8(segment, (uint16_t)(offset + 1), (uint8_t)(value >> 8));
}

uint8_t sim_peek8(uint16_t segment, uint16_t offset) { return sim_memory[linear(segment, offset)]; }

uint16_t sim_peek16(uint16_t segment, uint16_t offset)
{
    return (uint16_t)(sim_peek8(segment, offset) | sim_peek8(segment, (uint16_t)(offset + 1)) << 8);
}

far_ptr sim_memory_vector(uint8_t vector)
{
    // A vector is four bytes, offset before segment: 1Ch has its offset at 0000:0070 and its
    // segment at 0000:0072.
    return far_ptr{sim_peek16(0, (uint16_t)(vector * 4)), sim_peek16(0, (uint16_t)(vector * 4 + 2))};
}

void sim_set_memory_vector(uint8_t vector, far_ptr handler)
{
    sim_poke16(0, (uint16_t)(vector * 4), handler.offset);
    sim_poke16(0, (uint16_t)(vector * 4 + 2), handler.segment);
}

// ---------------------------------------------------------------- platform.h

bool dos_device_info(uint16_t handle, uint16_t *info)
{
    log_call("4400 " + std::to_string(handle));
    if (handle != stdout_handle)
        return false;
    *info = config->stdout_is_console ? 0x80D3 : 0x0002;
    return true;
}

void dos_display_char(char c)
{
    result->output.push_back(c);
}

uint16_t dos_write(uint16_t handle, const char *data, uint16_t count)
{
    log_call("40 " + std::to_string(handle) + " " + std::to_string(count));
    if (handle == stdout_handle)
        result->output.append(data, count);
    return count;
}

far_ptr dos_get_vector(uint8_t vector)
{
    log_call("35 " + hex(vector, 2));
    return sim_memory_vector(vector);
}

void dos_set_vector(uint8_t vector, far_ptr handler)
{
    log_call("25 " + hex(vector, 2) + " " + hex(handler.segment, 4) + ":" + hex(handler.offset, 4));
    sim_set_memory_vector(vector, handler);
}

void dos_terminate(uint8_t status)
{
    log_call("4C " + hex(status, 2));
    result->terminated = true;
    result->status = status;
    // Lands in sim_remover_run's setjmp, so no remover code after the call runs. That function's
    // frame must still be live.
    std::longjmp(run_end, 1);
}

uint8_t *psp_command_tail() { return psp_bytes + 0x80; }

// ---------------------------------------------------------------- memory.h

uint16_t dos_first_memory_block()
{
    log_call("52");
    return config->first_mcb;
}

bool dos_get_upper_memory_link(uint8_t *linked)
{
    log_call("5802");
    if (!config->has_upper_memory_link)
        return false;
    *linked = link_state;
    return true;
}

bool dos_set_upper_memory_link(uint8_t linked)
{
    log_call("5803 " + hex(linked, 2));
    if (!config->has_upper_memory_link)
        return false;
    set_link(linked);
    return true;
}

bool dos_free_block(uint16_t segment)
{
    log_call("49 " + hex(segment, 4));
    // The header is the paragraph just below the block: freeing 0200h looks at 01FFh. A type byte
    // that is neither of the two chain marks means there is no block here. Owner 0 marks it free;
    // neighbouring free blocks are not joined.
    const uint16_t mcb = (uint16_t)(segment - 1);
    const uint8_t type = sim_peek8(mcb, mcb_type);
    if (config->refuse_free || (type != mcb_middle && type != mcb_last))
        return false;
    sim_poke16(mcb, mcb_owner, 0);
    return true;
}

uint8_t far_read8(uint16_t segment, uint16_t offset) { return sim_peek8(segment, offset); }
uint16_t far_read16(uint16_t segment, uint16_t offset) { return sim_peek16(segment, offset); }

far_ptr replace_vector_if(uint8_t vector, far_ptr expected, far_ptr replacement)
{
    // The old interrupt state is kept, so a caller that had interrupts off gets them back off and
    // no "sti" is logged. The found vector is returned either way: the caller compares it with the
    // expected one to learn whether the replacement was made.
    const bool was_on = interrupts_enabled;
    log_call("cli");
    interrupts_enabled = false;
    far_ptr found = dos_get_vector(vector);
    if (found.offset == expected.offset && found.segment == expected.segment)
        dos_set_vector(vector, replacement);
    if (was_on) {
        log_call("sti");
        interrupts_enabled = true;
    }
    return found;
}

// ---------------------------------------------------------------- runs

memory_sim_result sim_remover_run(const memory_sim_config &cfg)
{
    // Static, so that its contents are well defined after the longjmp; the caller gets a copy.
    static memory_sim_result run;
    run = memory_sim_result{};
    config = &cfg;
    result = &run;
    interrupts_enabled = true;
    // Has to follow the config assignment: set_link takes the joint from there and rewrites that
    // header's type byte in sim_memory.
    set_link(cfg.upper_memory_linked);

    std::memset(psp_bytes, 0, sizeof psp_bytes);
    sim_put_command_tail(psp_bytes, cfg.command_tail);

    if (setjmp(run_end) == 0)
        remover_main();
    run.upper_memory_linked = link_state;
    run.interrupts_on = interrupts_enabled;
    return run;
}
