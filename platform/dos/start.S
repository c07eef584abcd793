// The program's entry. DOS starts a .COM with CS = DS = ES = SS = PSP and
// a stack of its own choosing; nothing of ours is set up yet.
//
// The program runs where DOS loaded it, and the file reaches the end of
// what it uses there (com.ld): a block DOS loads it into is enough. The
// resident part's static data lie over the code that runs first (this
// entry, the command line, the banner and the usage screen), in memory
// the file needs for that code: the driver clears them once it is done
// with it.

#undef i386   // the preprocessor's, not the CPU name .arch wants
#include "entry_checks.inc"

    .code16
    // The resident part lies at 100h, where DOS enters: three bytes of it
    // jump up to the start-up.
    .section .entry, "ax"
    jmp program_entry

    .section .text.start_only, "ax"
    .globl program_entry
program_entry:
    require_386 cpu_too_old
    require_block image_paragraphs, memory_too_small

    movw %cs, %ax
    movw %ax, %ss               // no interrupt until the next instruction
    movl $startup_stack_top, %esp

    // Static storage and this stack are in the file, as zeros.
    cld
    calll program_main
    movw $0x4c01, %ax           // program_main does not return
    int $0x21

    entry_refusals KROMALT, .rodata.start_only
