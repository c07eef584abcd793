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

    movw %cs, %ax
    movw %ax, %ss               // no interrupt until the next instruction
    movl $stack_top, %esp
    movw %ax, %ds
    movw %ax, %es
    cld
    xorb %al, %al
    movw $bss_start, %di
    movw $bss_end, %cx
    subw %di, %cx
    rep stosb
    calll checker_main
    movw $0x4c04, %ax           // checker_main does not return
    int $0x21

    entry_refusals KROMCHK, .rodata.entry
