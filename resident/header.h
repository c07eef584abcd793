// What another program can find of a resident copy: a few bytes at a fixed
// place, right after the 3-byte jump at 100h of the copy's PSP segment, so
// that a copy is recognised and its saved vector found whatever the rest
// of its layout. The DOS build lays them out in
// resident/dos/resident_header.S: keep the two in step.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include "platform/platform.h"

enum : uint16_t { resident_header_offset = 0x103 };

// A copy whose header differs in its version is not one this program
// knows how to take apart.
enum : uint8_t { resident_layout_version = 1 };

// Six letters: a seventh would cost the copy a paragraph with the example
// keyword file (com.ld's budget).
inline constexpr char resident_signature[6] = {'K', 'R', 'O', 'M', 'A', 'L'};

// Byte by byte, as it lies in memory: the fields are not aligned.
struct __attribute__((packed)) resident_header {
    char signature[6];          // resident_signature, no NUL
    uint8_t layout_version;
    uint16_t entry_offset;      // the interrupt entry, in the copy's segment
    far_ptr old_tick_vector;    // where the copy passes every tick on
};

static_assert(sizeof(resident_header) == 13, "the header is a fixed layout");
static_assert(offsetof(resident_header, layout_version) == 6, "the header is a fixed layout");
static_assert(offsetof(resident_header, entry_offset) == 7, "the header is a fixed layout");
static_assert(offsetof(resident_header, old_tick_vector) == 9, "the header is a fixed layout");
