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

    .arch i8086
cpu_too_old:
    // KROMALT itself needs a 386: ERRORLEVEL 1, as it gives.
    mov $cpu_message, %dx
    mov $0x09, %ah
    int $0x21
    mov $0x4c01, %ax
    int $0x21

memory_too_small:
    mov $not_enough_memory_text, %dx
    mov $0x09, %ah
    int $0x21
    mov $0x4cfe, %ax            // status 254, as KROMALT's
    int $0x21
    .arch i386

    .section .rodata.entry, "a"
cpu_message:
    .ascii "KROMCHK needs a 386 or later.\r\n$"
not_enough_memory_text:
    .ascii NOT_ENOUGH_MEMORY_TEXT, "$"
