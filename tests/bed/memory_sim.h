// The remover's host test bed: a PC's first megabyte with the vector table
// and DOS's memory chain in it, as the tests lay them out, and a DOS that
// answers the remover's calls from there. Host-only code, so the C++
// library is fair game here. It stands in for platform.h and
// platform/memory.h, so it is linked instead of sim.cpp.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

#include "platform/memory.h"

struct memory_sim_config {
    std::string command_tail;          // as DOS stores it, without the CR
    uint16_t first_mcb = 0x0100;       // what 52h leads to
    bool has_upper_memory_link = true; // 5802h and 5803h answered, as from DOS 5 on
    uint8_t upper_memory_linked = 0;   // the link state the run starts with
    // The header that is the chain's last ('Z') while upper memory is not
    // linked in, and leads on into it ('M') while it is; 0: no upper memory.
    uint16_t upper_memory_joint = 0;
    bool refuse_free = false;          // 49h fails, as for a bad block
    bool stdout_is_console = true;
};

struct memory_sim_result {
    bool terminated = false;
    uint8_t status = 0;
    std::string output;                // every byte that reached standard output
    std::vector<std::string> calls;    // one entry per service call, in order, and "cli"/"sti"
    uint8_t upper_memory_linked = 0;   // the link state it was left in
    bool interrupts_on = true;         // as it was left
};

// The memory the run sees, kept between runs: a test lays it out once and
// runs the remover on it again and again, as a user would.
enum : uint32_t { sim_memory_bytes = 0x110000 };   // 1 MiB, and the 64 KiB past it a segment reaches
extern uint8_t sim_memory[sim_memory_bytes];

void sim_memory_clear();
void sim_poke8(uint16_t segment, uint16_t offset, uint8_t value);
void sim_poke16(uint16_t segment, uint16_t offset, uint16_t value);
uint8_t sim_peek8(uint16_t segment, uint16_t offset);
uint16_t sim_peek16(uint16_t segment, uint16_t offset);
far_ptr sim_memory_vector(uint8_t vector);
void sim_set_memory_vector(uint8_t vector, far_ptr handler);

// Runs the remover from its entry until it terminates.
memory_sim_result sim_remover_run(const memory_sim_config &config);
