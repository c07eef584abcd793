// KROMCHK's entry, as KROMOFF's: a 386, a block that reaches the static
// storage and stack, both set up, and the checker run where it lies.

#undef i386   // the preprocessor's, not the CPU name .arch wants
#include "entry_checks.inc"

    .code16
    .section .entry, "ax"
    .globl checker_entry
checker_entry:
    require_386 cpu_too_old
    require_block image_paragraphs, memory_too_small

    run_where_loaded checker_main

    entry_refusals KROMCHK, .rodata.entry
