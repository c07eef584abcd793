// The remover's look-alikes: blocks that hold the copy's bytes but are no
// resident copy, the same kinds for the test bed's tests and the real
// KROMOFF.COM's in the emulator (tests/host/remover_test.cpp,
// tests/emu/remover_test.cpp). The tick is pointed at each one's "entry":
// nothing may be freed, no vector set, and the answer is that KROMALT is
// not resident.
#pragma once

enum class look_alike {
    another_owner,                 // the image in a block another program owns
    free_block,                    // a free block still holding a removed copy
    not_after_the_jump,            // the bytes as data (an editor with the file open)
    no_int_20h,                    // its own block, not starting as a PSP
    another_layout_version,
    a_signature_byte_differs,
    entry_outside_the_block,
    saved_vector_into_the_block,
};

struct look_alike_case {
    const char *name;
    look_alike kind;
};

const look_alike_case look_alike_cases[] = {
    {"the resident image, in a block another program owns", look_alike::another_owner},
    {"the resident image, in a free block", look_alike::free_block},
    {"the bytes as data, not after the jump (an editor with the file open)", look_alike::not_after_the_jump},
    {"the resident image, in its own block that does not start as a PSP", look_alike::no_int_20h},
    {"another layout version", look_alike::another_layout_version},
    {"a signature byte differs", look_alike::a_signature_byte_differs},
    {"its entry lies outside the block", look_alike::entry_outside_the_block},
    {"its saved vector points into the block itself", look_alike::saved_vector_into_the_block},
};
