// The program's entry. DOS starts a .COM with CS = DS = ES = SS = PSP and
// a stack of its own choosing; nothing of ours is set up yet.
//
// The program runs where DOS loaded it. The resident part's static data
// lie over the code that runs first (this entry, the command line, the
// banner and the usage screen), in memory the file needs for that code:
// the driver clears them once it is done with it.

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

    // DOS does not clear a .COM's static storage, which is not in the file.
    cld
    xorb %al, %al
    movw $bss_start, %di
    movw $bss_end, %cx
    subw %di, %cx
    rep stosb

    calll program_main
    movw $0x4c01, %ax           // program_main does not return
    int $0x21

    entry_refusals KROMALT, .rodata.start_only
