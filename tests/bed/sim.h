// The host test bed: a simulated DOS machine for the portable program.
// Host-only code, so the C++ library is fair game here.
#pragma once

#include <stdint.h>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

// The PSP's handle table where DOS starts it: 20 entries at PSP:18h, by
// default the five standard handles open (CON, CON, CON, AUX, PRN).
enum : uint16_t { sim_handle_table = 0x18, sim_handle_count = 20, handle_unused = 0xFF };

struct sim_file {
    std::vector<uint8_t> bytes;
    bool char_device = false;   // answers 4400h with bit 7 set, not raw
    bool console = false;       // with char_device: also bits 0 and 1, as CON
};

struct sim_config {
    std::string command_tail;           // as DOS stores it, without the CR
    std::map<std::string, sim_file> files;
    std::string host_directory;         // files not in the table are looked up here
    bool stdout_is_console = true;
    uint16_t psp = 0x1000;
    uint16_t block_paragraphs = 0x9000; // the block DOS gave the program
    uint16_t image_paragraphs = 0x0280; // PSP to the transient part's end
    // The PSP and the file: DOS loads a .COM only into a block that holds
    // them (0: into any block).
    uint16_t file_paragraphs = 0;
    // PSP to the keyword table, the resident part's last: on the test bed
    // the part before it ends on a paragraph boundary.
    uint16_t resident_fixed_paragraphs = 0x0200;
    uint16_t environment = 0;           // PSP:2Ch; 0: none
    bool refuse_resize = false;
    bool refuse_free = false;           // 49h fails
    bool keep_returns = false;
    uint16_t read_limit = 0;            // largest 3Fh result; 0: no limit
    // The handle table's first entries as the parent left them (FFh:
    // free), and the size at PSP:32h; the rest of the 20 are free.
    std::vector<uint8_t> handles = {1, 1, 1, 0, 2};
    uint16_t handle_count = sim_handle_count;
    // DOS sees a Ctrl-C at the entry of the call numbered so (1: the
    // first call in `calls`), or a critical error in it if it is a 3Eh;
    // 0: never. Unless the program has pointed INT 23h or 24h at its own
    // handler, DOS then ends it (the shell's Ctrl-C handler, or the
    // person's Abort).
    unsigned break_at_call = 0;
    unsigned critical_error_at_call = 0;
};

// not_loaded: DOS refused to load the file into the block; nothing ran.
enum class sim_end { none, terminated, kept, ended_by_dos, not_loaded };

struct sim_result {
    sim_end end = sim_end::none;
    uint8_t status = 0;
    uint16_t kept_paragraphs = 0;
    std::string output;                 // every byte that reached standard output
    std::string console;                // every byte written to a handle opened on CON
    std::vector<std::string> calls;     // one entry per service call, in order
};

// Loads the program afresh (static storage zero, as DOS leaves a .COM's
// after the entry cleared it) and runs it from its entry until it
// terminates or goes resident.
sim_result sim_run(const sim_config &config);

// Delivers timer ticks through the vector table, as the BIOS would.
// Returns how many reached the program's handler.
unsigned sim_ticks(unsigned count);

// The state the test bed keeps between a run and its ticks.
far_ptr sim_vector(uint8_t vector);
uint16_t sim_block_paragraphs();
bool sim_interrupts_enabled();
unsigned sim_open_handles();
extern uint8_t sim_psp_bytes[256];

// Whether an object lies in the static storage each run clears.
bool sim_is_program_static(const void *p, size_t size);

// The handler addresses the test bed hands out: the tick's, and the
// program's own INT 23h and INT 24h.
constexpr far_ptr sim_handler_address = {0x0123, 0x1000};
constexpr far_ptr sim_break_address = {0x0120, 0x1000};
constexpr far_ptr sim_critical_error_address = {0x011E, 0x1000};
