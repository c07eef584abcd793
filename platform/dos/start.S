// The program's entry. DOS starts a .COM with CS = DS = ES = SS = PSP and
// a stack of its own choosing; nothing of ours is set up yet.

#undef i386   // the preprocessor's, not the CPU name .arch wants

    .code16
    // The resident part lies at 100h, where DOS enters: three bytes of it
    // jump up to the start-up.
    .section .entry, "ax"
    jmp program_entry

    .text
    .globl program_entry
program_entry:
    // Until the CPU is known, 8086 instructions only: the assembler holds
    // us to that.
    .arch i8086
    // On an 8086 or 186 FLAGS bits 12-15 always read as ones; in real mode
    // on a 286 they always read as zeros. Only a 386 keeps what is written.
    pushf
    pop %bx                     // the flags DOS gave us, put back below
    mov %bx, %ax
    and $0x0fff, %ax
    push %ax
    popf
    pushf
    pop %ax
    and $0xf000, %ax
    cmp $0xf000, %ax
    je cpu_too_old
    mov %bx, %ax
    or $0x7000, %ax
    push %ax
    popf
    pushf
    pop %ax
    push %bx
    popf
    test $0x7000, %ax
    jz cpu_too_old

    .arch i386
    // The block must reach the end of the transient part before either
    // the stack or static storage is touched: in a short block both lie
    // outside it.
    movw %cs:2, %ax             // PSP: first segment past the block
    movw %cs, %bx
    subw %bx, %ax
    cmpw $image_paragraphs, %ax
    jb memory_too_small

    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ax, %ss               // no interrupt until the next instruction
    movl $stack_top, %esp

    // DOS does not clear a .COM's static storage. The resident part's is
    // in the file, as zeros.
    cld
    movw $bss_start, %di
    movw $bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb

    calll program_main
    movw $0x4c01, %ax           // program_main does not return
    int $0x21

    .arch i8086
cpu_too_old:
    mov $cpu_message, %dx
    mov $0x09, %ah
    int $0x21
    mov $0x4c01, %ax
    int $0x21

memory_too_small:
    mov $not_enough_memory_text, %dx
    mov $0x09, %ah
    int $0x21
    mov $0x4cfe, %ax            // status 254
    int $0x21
    .arch i386

    .section .rodata
cpu_message:
    .ascii "KROMALT needs a 386 or later.\r\n$"
not_enough_memory_text:
    .ascii "Not enough memory$"
