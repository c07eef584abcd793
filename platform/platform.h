// The DOS and PC services the program uses. Each build provides them:
// platform/dos/ on the real machine, tests/bed/ on the host test bed.
#pragma once

#include <stdint.h>
#include <stddef.h>

#include "platform/page_geometry.h"

// A real-mode address. Offset first, as DOS stores vectors and as
// `ljmp *mem` expects them.
struct far_ptr {
    uint16_t offset;
    uint16_t segment;
};

inline uint32_t linear_address(far_ptr p)
{
    return (uint32_t)p.segment * 16u + p.offset;
}

enum : uint16_t {
    stdout_handle = 1,
    device_is_char = 0x0080,   // 4400h: DX bit 7
    device_is_raw = 0x0020,    // 4400h: DX bit 5
    device_is_console = 0x0003, // 4400h: DX bit 0 or 1, standard input or output
};

enum : uint8_t { timer_tick_vector = 0x1C };

// Standard output and files (INT 21h).
bool dos_device_info(uint16_t handle, uint16_t *info);        // 4400h
bool dos_set_device_info(uint16_t handle, uint16_t info);     // 4401h
void dos_display_char(char c);                                // 02h
uint16_t dos_write(uint16_t handle, const char *data, uint16_t count);  // 40h
bool dos_open_read(const char *path, uint16_t *handle);       // 3D00h
uint16_t dos_read(uint16_t handle, char *buffer, uint16_t count);       // 3Fh; 0 at end or on error
void dos_close(uint16_t handle);                              // 3Eh
// 3Eh for every handle the PSP's table holds open (DOS closes none at the
// keep call).
void dos_close_every_handle();
// With every handle closed: CON opened twice for writing, which gives
// handles 0 and 1, so that standard output is the console again.
void dos_reopen_console();                                    // 3D01h

// Vectors, memory and process end.
far_ptr dos_get_vector(uint8_t vector);                       // 35h
void dos_set_vector(uint8_t vector, far_ptr handler);         // 25h
bool dos_free_block(uint16_t segment);                        // 49h
[[noreturn]] void dos_terminate(uint8_t status);              // 4Ch
// From here on a Ctrl-C is ignored and a critical error fails the call
// (25h for INT 23h and 24h). DOS puts the parent's handlers back from the
// PSP when the program ends or stays resident.
void dos_ignore_break_and_critical_errors();
// The start's last two calls, made from the resident part on a stack in
// the PSP: from the 4Ah on, what lies above the kept block is DOS's. 4Ah
// to `paragraphs` (the whole block kept if DOS refuses; no 4Ah when
// `paragraphs` is the whole block), with PSP:02h following the size kept,
// then 31h with status 0. Returns only if DOS did not keep the program,
// with the block whole again.
void dos_shrink_and_keep(uint16_t paragraphs);

// What the start needs only before it first writes the resident part's
// static data, which on DOS lie over it: the command line, the banner and
// the usage screen. Code and data so marked are gone from then on.
#define start_only_code __attribute__((section(".text.start_only")))
#define start_only_data __attribute__((section(".rodata.start_only")))
// Zeroes the resident part's static data, once the start-only code and
// data are done with (before the driver first writes any of them).
void clear_resident_statics();

// The program segment prefix and the program's own image.
// Where a program segment prefix keeps its environment's segment.
enum : uint16_t { psp_environment_offset = 0x2C };
uint16_t psp_segment();
uint8_t *psp_command_tail();            // PSP:80h, the length byte
uint16_t psp_memory_top();              // PSP:02h, first segment past the block
void set_psp_memory_top(uint16_t segment);
uint16_t psp_environment();             // PSP:2Ch, the environment's segment or 0
void set_psp_environment(uint16_t segment);
// Paragraphs from the PSP up to `end`, an address in the resident part
// (its last byte kept is the one before `end`).
uint16_t resident_paragraphs_to(const void *end);
far_ptr tick_handler_address();         // the interrupt entry
