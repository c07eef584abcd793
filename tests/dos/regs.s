# REGS.COM: a foreground program that keeps distinctive values in every
# register a tick could disturb while many ticks pass, then checks them.
#
# The spin loop touches only memory (through CS) and the arithmetic flags,
# so any change it finds was made by an interrupt. ERRORLEVEL:
#   0 all kept      1 EAX  2 EBX  3 ECX  4 EDX  5 ESI  6 EDI  7 EBP
#   8 ESP (upper half included)  9 DS  10 ES  11 FS  12 GS
#   13 direction flag cleared  14 interrupt flag cleared
#   15 too few ticks passed (the test proves nothing)
# On success it writes "ticks T stack D", D being the deepest use of its
# own stack by interrupts (the BIOS's pushes included).

        .code16
        .text
        .globl  _start
        .include "registers.inc"

        .set    fill_bytes, 512
        .set    fill_byte, 0xA5
        .set    spin_high, 0x28         # about 2.6 million rounds, ~19 ticks
        .set    min_ticks, 8

_start:
        mov     $stack_top, %sp
        cld
        mov     $0x40, %ax
        mov     %ax, %es
        mov     %es:0x6C, %eax
        mov     %eax, ticks_at_start
        push    %cs
        pop     %es

        # mark the stack below SP, to see later how deep interrupts went
        cli
        mov     %sp, %di
        sub     $fill_bytes, %di
        mov     $fill_bytes, %cx
        mov     $fill_byte, %al
        rep stosb
        sti
        mov     %sp, sp_at_start

        load_registers

spin:
        addw    $1, %cs:rounds
        adcw    $0, %cs:rounds+2
        cmpw    $spin_high, %cs:rounds+2
        jb      spin

        check_registers

        cld
        push    %cs
        pop     %ds
        mov     $0x40, %ax
        mov     %ax, %es
        mov     %es:0x6C, %eax
        push    %cs
        pop     %es
        sub     ticks_at_start, %eax
        cmp     $min_ticks, %eax
        jb      bad_ticks
        mov     %ax, ticks_seen

        mov     sp_at_start, %si
        sub     $fill_bytes, %si
        mov     $fill_bytes, %cx
1:      cmpb    $fill_byte, (%si)
        jne     2f
        inc     %si
        loop    1b
2:      mov     sp_at_start, %ax
        sub     %si, %ax
        mov     %ax, stack_used

        mov     $report, %di
        mov     $text_ticks, %si
        call    put_text
        movzwl  ticks_seen, %eax
        call    put_decimal
        mov     $text_stack, %si
        call    put_text
        movzwl  stack_used, %eax
        call    put_decimal
        write_report

        register_failures
bad_ticks:
        mov     $15, %al
fail:
        cld
        push    %cs
        pop     %ds
quit:
        mov     $0x4C, %ah
        int     $0x21

        text_routines

text_ticks:     .asciz "ticks "
text_stack:     .asciz " stack "
        .balign 4
ticks_at_start: .long 0
esp_kept:       .long 0
rounds:         .long 0
sp_at_start:    .word 0
ticks_seen:     .word 0
stack_used:     .word 0

        .balign 16
image_end:
        .set    report, image_end
        .set    stack_top, report + 64 + 2048
