// The end of the start, in the resident part because from the 4Ah on
// everything above the kept block is DOS's again: the code that makes the
// last two calls, the handlers DOS may call meanwhile, and (com.ld) the
// stack it all runs on lie in what stays.

    .code16
    .text
    // Set from before the handles are closed until the process ends, and
    // put back by DOS from the PSP at the keep call or any other end: a
    // critical error fails the call, and a Ctrl-C is ignored (by IRET DOS
    // makes the call it interrupted again), so nothing ends the start
    // between hooking the tick and staying resident.
    .globl critical_error_entry, break_entry
critical_error_entry:
    movb $3, %al                // Fail
break_entry:
    iret

    // Entered by a jump from dos_shrink_and_keep (dos_services.cpp), on the
    // stack below keep_stack_top, with BX = the paragraphs to keep, CX = the
    // block's whole size, DX = the segment past it, and DI = where to go on
    // should DOS not keep the program. DOS keeps CX, SI, DI and BP.
    .globl shrink_and_keep_entry, keep_whole_entry
shrink_and_keep_entry:
    movb $0x4a, %ah
    int $0x21                   // ES = the PSP: -m16 code keeps ES = DS = CS
    jnc 1f
    movw %dx, %cs:2             // refused: the block and PSP:02h as they were
keep_whole_entry:
    movw %cx, %bx
1:  movw %bx, %dx
    movw $0x3100, %ax
    int $0x21
    // Not kept: the block whole again before the start-up's code runs on.
    movw %cx, %bx
    movb $0x4a, %ah
    int $0x21
    jmpw *%di
    .globl stay_resident_end
stay_resident_end:

    .section .note.GNU-stack, "", @progbits   // no executable stack wanted
