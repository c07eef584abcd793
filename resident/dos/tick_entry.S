// The INT 1Ch entry and exit around tick_handler_body (resident/scan.cpp).
//
// The interrupted program gets everything back: the 32-bit general
// registers, ESP's upper half, DS ES FS GS and the flags. On its stack the
// entry uses 8 bytes: the interrupt's frame and AX.
//
// Interrupts stay off from the INT to the jump to the previous owner: the
// INT turned them off, nothing here turns them on, and the chain gives the
// interrupted flags back. So no tick nests inside another, and one small
// stack serves every entry. Turning them on would admit nothing anyway:
// while INT 1Ch runs the timer's IRQ 0 is still in service at the PIC,
// and it outranks every other IRQ.
//
// Every entry runs on tick_stack, even one that comes while the start-up
// ends, between hooking the vector and the keep call: the start-up's stack
// is then either the transient one, which the tick stack leaves alone, or
// the keep area right below the tick stack (com.ld).

    .code16
    .text
    .globl tick_entry
tick_entry:
    // Only AX changes before pushal saves the rest, EAX's upper half
    // included, so AX alone goes on the interrupted stack.
    pushw %ax
    movw %ss, %cs:entry_ss
    movl %esp, %cs:entry_esp
    movw %cs, %ax
    movw %ax, %ss               // no interrupt until the next instruction
    movl $tick_stack_top, %esp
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
    calll tick_handler_body

    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    popfw                       // IF still clear: lssl and the jump follow
    lssl (%esp), %esp
    popw %ax
    ljmpw *%cs:old_tick_vector

    .bss
    // Valid only at the start of an entry.
entry_esp:
    .long 0
entry_ss:
    .word 0

    .section .note.GNU-stack, "", @progbits   // no executable stack wanted
