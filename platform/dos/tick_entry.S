// The INT 1Ch entry and exit around tick_handler_body (resident/scan.cpp).
//
// The interrupted program gets everything back: the 32-bit general
// registers, ESP's upper half, DS ES FS GS and the flags. On its stack the
// entry uses 8 bytes: the interrupt's frame and AX.
//
// A first entry from a foreign stack runs on the lower 1024 bytes of our
// stack region. An entry that finds itself already on our stack (the
// start-up between hooking the vector and going resident, or a nested
// tick) stays there, below the current top. A third nested entry skips its
// pass. Every entry ends by passing the tick on to the previous owner.
//
// The stack region is part of the kept block, and the start-up runs in its
// upper half: a tick between hooking the vector and the keep call, the 4Ah
// included, stays on a stack that DOS never gets back.

    .code16
    .text
    .globl tick_entry
tick_entry:
    // Interrupts stay off until the interrupted SS:ESP is off the scratch
    // words and on our stack, so a nested entry cannot overwrite them.
    // Only AX changes before pushal saves the rest, EAX's upper half
    // included, so AX alone goes on the interrupted stack.
    pushw %ax
    movw %ss, %cs:entry_ss
    movl %esp, %cs:entry_esp
    movw %cs, %ax
    cmpw %ax, %cs:entry_ss
    jne 1f
    cmpw $stack_bottom, %sp
    jb 1f
    cmpw $stack_top, %sp
    jb 2f
1:  movw %ax, %ss               // no interrupt until the next instruction
    movl $stack_bottom + 1024, %esp
2:  movzwl %sp, %esp
    pushw %cs:entry_ss          // popped together by lssl on the way out
    pushl %cs:entry_esp
    pushfw                      // replaced by the flags to chain with
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs

    // What the previous owner would have seen had the interrupt come to it:
    // the interrupted flags with IF and TF cleared by the INT.
    movw %cs:entry_ss, %ds
    movw %cs:entry_esp, %bx
    movw 6(%bx), %dx            // above AX: IP, CS, then FLAGS
    andw $0xfcff, %dx
    movw %dx, 40(%esp)          // the pushfw slot, above 8 + 32 bytes

    movw %ax, %ds
    movw %ax, %es
    cld
    incb tick_depth
    cmpb $2, tick_depth
    ja 3f
    sti
    calll tick_handler_body
    cli
3:  decb %cs:tick_depth

    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    popfw                       // IF stays clear: lssl and the jump follow
    lssl (%esp), %esp
    popw %ax
    ljmpw *%cs:old_tick_vector

    .bss
    // Valid only while interrupts are off at the start of an entry.
entry_esp:
    .long 0
entry_ss:
    .word 0
tick_depth:
    .byte 0
