// KROMOFF: takes the newest resident copy of KROMALT out of memory, and
// only when the timer tick still leads into it.
#pragma once

#include <stdint.h>
#include "platform/platform.h"
#include "resident/header.h"

// ERRORLEVELs.
enum : uint8_t {
    remover_removed = 0,
    remover_not_resident = 1,     // also: a processor below the 386
    remover_hooked_after = 2,     // copies there, but the tick is another's
    remover_usage = 3,            // a word on the command line
    remover_failed = 4,           // a damaged memory chain, or DOS refused the free
};

// A resident copy as the memory chain shows it.
struct resident_copy {
    uint16_t psp;              // the block's first paragraph
    uint16_t paragraphs;       // the block's size, from its header
    uint16_t environment;      // its environment block, if the copy owns one; 0: none
    uint16_t environment_paragraphs;
    resident_header header;
};

struct chain_survey {
    uint16_t copies;           // every copy found
    bool target_found;
    resident_copy target;    // the copy whose entry the vector points at
    uint16_t damaged_at;       // the header where the chain broke; 0: whole
    // The name DOS gives the program whose memory the vector points into
    // (its block's header, DOS 4 and later); empty when none is known.
    char vector_owner[9];
};

// Walks DOS's memory chain as it stands (upper memory is the caller's to
// link in) and finds the copies, and among them the one `tick_vector`
// enters exactly.
void survey_memory_chain(far_ptr tick_vector, chain_survey *survey);

// Called by the platform's entry once the processor and memory checks
// have passed, static storage is zero and the stack is set up.
extern "C" [[noreturn]] void remover_main();
