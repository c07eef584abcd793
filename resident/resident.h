// What stays in memory after the program goes resident: the table the
// pass reads and the few values the interrupt entry needs.
#pragma once

#include <stdint.h>
#include "platform/platform.h"

enum : uint8_t {
    // 24 resident bytes an entry; with one keyword a tick, 32 keywords
    // bring each back every 1.8 seconds.
    keyword_capacity = 32,
    keyword_text_size = 22,   // 21 characters and the NUL
};

// One entry of the table. Written only before the vector is set, read by
// every pass.
struct keyword_entry {
    char keyword_text[keyword_text_size];
    uint8_t fore_attr;
    uint8_t back_attr;
};
static_assert(sizeof(keyword_entry) == 24, "24 resident bytes an entry");

// The attribute byte an entry paints: its background in the high nibble,
// its foreground in the low one, a bright background (blink on some
// adapters) left as the colour asked for.
inline uint8_t painted_attribute(uint8_t fore_attr, uint8_t back_attr)
{
    return (uint8_t)((uint16_t)(back_attr << 4) | fore_attr);
}

// The last thing in the resident part, so that only the first
// keyword_count entries need be kept: the rest is given back with the
// transient part, and no pass reads it.
extern keyword_entry keyword_table[keyword_capacity];
extern uint8_t keyword_count;

extern far_ptr screen_end;          // last byte of the scanned page, or null
extern far_ptr old_tick_vector;     // where every tick is passed on
