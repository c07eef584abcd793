// The entry of KROMOFF and KROMCHK. DOS starts a .COM with CS = DS = ES =
// SS = PSP and a stack of its own choosing; the program runs where it was
// loaded and never stays, so all it needs is a 386, a block that reaches
// its static storage and stack, and both set up. The build names the
// program (COMPANION_NAME, in the refusals) and its main (COMPANION_MAIN).

#undef i386   // the preprocessor's, not the CPU name .arch wants
#include "entry_checks.inc"

    .code16
    .section .entry, "ax"
    .globl companion_entry
companion_entry:
    require_386 cpu_too_old
    require_block image_paragraphs, memory_too_small

    run_where_loaded COMPANION_MAIN

    entry_refusals COMPANION_NAME, .rodata.entry
