// The program's entry. DOS starts a .COM with CS = DS = ES = SS = PSP and
// a stack of its own choosing; nothing of ours is set up yet.
//
// In the file the transient part (this code first) follows the resident
// code directly, where the resident part's static data and stack will lie,
// so until it has moved itself up to its link address this code runs at
// its load address: relative jumps only, and the *_loaded addresses from
// the linker script for the messages.

#undef i386   // the preprocessor's, not the CPU name .arch wants
#include "entry_checks.inc"

    .code16
    // The resident part lies at 100h, where DOS enters: three bytes of it
    // jump up to the start-up.
    .section .entry, "ax"
    jmp program_entry_loaded

    // Placed first in the transient part: it runs before the move.
    .section .text.program_entry, "ax"
    .globl program_entry
program_entry:
    require_386 cpu_too_old
    require_block image_paragraphs, memory_too_small

    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es

    // Up to the link address, backwards since the two ranges overlap. This
    // code lies below where the copy writes (the resident part's static
    // data and stack are far longer than it), so it runs on undisturbed.
    std
    movw $transient_load_last, %si
    movw $transient_last, %di
    movw $transient_size, %cx
    rep movsb
    cld
    movw $moved, %ax
    jmpw *%ax

    .globl moved
moved:
    movw %cs, %ax
    movw %ax, %ss               // no interrupt until the next instruction
    movl $startup_stack_top, %esp

    // DOS does not clear a .COM's static storage, and the move left a copy
    // of the transient part in the resident part's, the whole keyword
    // table included.
    xorb %al, %al
    movw $resident_bss_start, %di
    movw $resident_end, %cx
    subw %di, %cx
    rep stosb
    movw $bss_start, %di
    movw $bss_end, %cx
    subw %di, %cx
    rep stosb

    calll program_main
    movw $0x4c01, %ax           // program_main does not return
    int $0x21

    .arch i8086
cpu_too_old:
    mov $cpu_message_loaded, %dx
    mov $0x09, %ah
    int $0x21
    mov $0x4c01, %ax
    int $0x21

memory_too_small:
    mov $not_enough_memory_loaded, %dx
    mov $0x09, %ah
    int $0x21
    mov $0x4cfe, %ax            // status 254
    int $0x21
    .arch i386

    .section .rodata
    .globl cpu_message, not_enough_memory_text
cpu_message:
    .ascii "KROMALT needs a 386 or later.\r\n$"
not_enough_memory_text:
    .ascii NOT_ENOUGH_MEMORY_TEXT, "$"
