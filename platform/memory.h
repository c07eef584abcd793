// What the remover needs of DOS beyond platform.h: DOS's memory chain,
// the memory of other programs, and a vector changed in one step. It
// frees blocks with platform.h's dos_free_block. Each
// build provides them: platform/dos/ on the real machine, tests/bed/
// on the host test bed.
#pragma once

#include <stdint.h>
#include "platform/platform.h"

// A memory control block: the paragraph in front of each block DOS hands
// out. Fields by offset.
enum : uint16_t {
    mcb_type = 0,           // 'M', or 'Z' for the chain's last block
    mcb_owner = 1,          // the owner's PSP segment; 0 when free
    mcb_paragraphs = 3,     // the block's size, the header left out
    mcb_name = 8,           // DOS 4 and later: the owner's name, 8 bytes
};
enum : uint8_t { mcb_middle = 'M', mcb_last = 'Z' };

uint16_t dos_first_memory_block();                   // 52h: the first MCB's segment
bool dos_get_upper_memory_link(uint8_t *linked);     // 5802h; false on a DOS without it
bool dos_set_upper_memory_link(uint8_t linked);      // 5803h

uint8_t far_read8(uint16_t segment, uint16_t offset);
uint16_t far_read16(uint16_t segment, uint16_t offset);

// In one step with interrupts off, in the vector table itself: reads the
// vector and, only if it is `expected`, sets it to `replacement`. Returns
// what it found, so that the caller knows whether it changed anything and
// who owns it.
far_ptr replace_vector_if(uint8_t vector, far_ptr expected, far_ptr replacement);
