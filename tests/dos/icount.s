# ICOUNT.COM: counts what the INT 1Ch hooks between its two own hooks
# execute, on a QEMU whose time stands for instructions (-icount shift=0
# makes RDTSC read one per instruction). Needs a CPU with RDTSC.
#
#   ICOUNT I               stays resident with the inner hook: hooked
#                          first, it is the one the others chain to
#   ICOUNT O               stays resident with the outer hook: hooked
#                          last, it gets each tick first
#   ICOUNT T screen out    writes screen (up to 4000 bytes) to B800:0000
#                          with interrupts off, then waits for the next
#                          TICKS ticks to pass both hooks and writes to
#                          out their counts: a word, how many were
#                          recorded, then a dword per tick, RDTSC at the
#                          inner hook less RDTSC at the outer one
#
# The outer hook reads RDTSC as the last thing before its own chain jump,
# the inner one as the first thing it does: the difference is whatever
# ran between the two plus a constant of the hooks' own, which a run with
# nothing between them measures. Both hooks keep interrupts off.
# The inner copy's segment is at 0040:00F0 (the BIOS's intra-application
# area), for the outer hook and for T.
#
# Status 0 on success, 1 for a bad command line, 2 for a file error, 3
# when the inner hook is not resident, 4 when the ticks did not come.
#
# Built with `as --32` and `ld --oformat binary -Ttext 0x100`.

        .code16
        .text
        .globl  _start
_start:
        jmp     main

        .set    inner_segment, 0xF0     # in segment 40h
        .set    TICKS, 32

inner_tick:
        pushl   %eax
        pushl   %edx
        rdtsc
        push    %ds
        push    %bx
        push    %cs
        pop     %ds
        cmpb    $0, armed
        je      1f
        movb    $0, armed
        sub     outer_tsc, %eax
        mov     recorded, %bx
        cmp     $TICKS, %bx
        jae     1f
        shl     $2, %bx
        mov     %eax, records(%bx)
        incw    recorded
1:      pop     %bx
        pop     %ds
        popl    %edx
        popl    %eax
        ljmp    *%cs:old_vector

outer_tick:
        pushl   %eax
        pushl   %edx
        push    %ds
        mov     %cs:inner, %ax
        mov     %ax, %ds
        movb    $1, armed
        rdtsc
        mov     %eax, outer_tsc
        pop     %ds
        popl    %edx
        popl    %eax
        ljmp    *%cs:old_vector

        .balign 4
old_vector:     .long 0
outer_tsc:      .long 0
inner:          .word 0         # the outer copy's: the inner copy's segment
armed:          .byte 0         # the inner copy's: set by the outer hook
        .balign 2
recorded:       .word 0
records:        .fill TICKS, 4, 0

        .balign 16
resident_end:

main:
        mov     $stack_top, %sp
        cld
        call    first_word
        jc      bad_usage
        movb    (%di), %al
        or      $0x20, %al
        cmp     $'i', %al
        je      mode_inner
        cmp     $'o', %al
        je      mode_outer
        cmp     $'t', %al
        je      mode_test
bad_usage:
        mov     $1, %al
        jmp     quit
io_error:
        mov     $2, %al
quit:
        mov     $0x4C, %ah
        int     $0x21

mode_inner:
        mov     $0x40, %ax
        mov     %ax, %fs
        mov     %cs, %fs:inner_segment
        mov     $inner_tick, %bx
        jmp     hook

mode_outer:
        call    find_inner
        mov     %ax, inner
        mov     $outer_tick, %bx
hook:
        xor     %ax, %ax
        mov     %ax, %es
        cli
        mov     %es:0x1C*4, %eax
        mov     %eax, old_vector
        mov     %bx, %es:0x1C*4
        mov     %cs, %es:0x1C*4+2
        sti
        mov     $0x3100, %ax
        mov     $(resident_end - _start + 0x100 + 15) / 16, %dx
        int     $0x21

# AX = the inner copy's segment, or the end with status 3.
find_inner:
        mov     $0x40, %ax
        mov     %ax, %fs
        mov     %fs:inner_segment, %ax
        test    %ax, %ax
        jz      1f
        ret
1:      mov     $3, %al
        jmp     quit

mode_test:
        call    next_word
        jc      bad_usage
        mov     %di, %dx
        call    next_word
        jc      bad_usage
        mov     %di, out_name
        mov     $0x3D00, %ax            # the screen -> buf
        int     $0x21
        jc      io_error
        mov     %ax, %bx
        mov     $0x3F, %ah
        mov     $4000, %cx
        mov     $buf, %dx
        int     $0x21
        jc      io_error
        mov     %ax, %bp
        mov     $0x3E, %ah
        int     $0x21
        call    find_inner
        mov     %ax, %gs
        mov     $0xB800, %ax
        mov     %ax, %es
        xor     %di, %di
        mov     $buf, %si
        mov     %bp, %cx
        cli                             # no tick sees half a screen
        rep movsb
        movb    $0, %gs:armed
        movw    $0, %gs:recorded
        sti
        mov     $0x40, %ax
        mov     %ax, %fs
        mov     %fs:0x6C, %edx
1:      sti
        hlt
        cmpw    $TICKS, %gs:recorded
        jae     2f
        mov     %fs:0x6C, %eax
        sub     %edx, %eax
        cmp     $TICKS + 18, %eax       # a second to spare
        jb      1b
        mov     $4, %al
        jmp     quit
2:      push    %ds                     # the counts -> out
        push    %gs
        pop     %ds
        mov     $recorded, %si
        push    %cs
        pop     %es
        mov     $buf, %di
        mov     $(2 + 4 * TICKS), %cx
        rep movsb
        pop     %ds
        mov     $0x3C, %ah
        xor     %cx, %cx
        mov     out_name, %dx
        int     $0x21
        jc      io_error
        mov     %ax, %bx
        mov     $0x40, %ah
        mov     $(2 + 4 * TICKS), %cx
        mov     $buf, %dx
        int     $0x21
        jc      io_error
        mov     $0x3E, %ah
        int     $0x21
        xor     %al, %al
        jmp     quit

        .include "next_word.inc"

tail_end:       .word 0
out_name:       .word 0

        .balign 16
image_end:
        .set    buf, image_end
        .set    stack_top, buf + 4096 + 1024
