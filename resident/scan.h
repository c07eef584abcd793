// The resident part: one pass over the text page per timer tick.
#pragma once

#include <stdint.h>

// All else a pass needs lives in registers for the pass.
struct scan_statics {
    uint8_t current_keyword;   // the entry the next pass looks for
};

extern scan_statics scan_state;

// The body of the timer-tick interrupt routine; the platform's interrupt
// entry calls it with DS = ES = SS = the program's segment and DF clear.
extern "C" void tick_handler_body();
