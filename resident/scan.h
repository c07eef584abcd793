// The resident part: one pass over the text page per timer tick.
#pragma once

#include <stdint.h>
#include "platform/platform.h"

struct scan_state_t {
    uint8_t current_keyword;   // the only value carried from tick to tick
    far_ptr match_start;
    far_ptr scan_pos;
    uint8_t in_match;
    uint8_t match_pos;
    uint8_t paint_index;
    uint8_t keyword_len;
    uint8_t paint_attr;
};

extern scan_state_t scan_state;

// The body of the timer-tick interrupt routine; the platform's interrupt
// entry calls it with DS = ES = SS = the program's segment and DF clear.
extern "C" void tick_handler_body();
