# SOAK.COM n: a foreground program that runs for n timer ticks while the
# resident programs take their ticks. Round after round it loads
# distinctive values into every register a tick could disturb, spins on
# memory reached through CS alone, checks the registers, then checks a
# checksum of its own code and of a 16 KiB pattern. At the end it compares
# the ticks that TICKS.COM counted (0040:00F0) with the BIOS's count.
# ERRORLEVEL:
#   0 all kept      1 EAX  2 EBX  3 ECX  4 EDX  5 ESI  6 EDI  7 EBP
#   8 ESP (upper half included)  9 DS  10 ES  11 FS  12 GS
#   13 direction flag cleared  14 interrupt flag cleared
#   15 its memory changed   16 TICKS.COM saw fewer or more ticks than
#   the BIOS counted   17 TICKS.COM saw a tick out of turn   18 bad usage
# On success it writes "ticks T seen S rounds R".
#
# Built with `as --32` and `ld --oformat binary -Ttext 0x100`.

        .code16
        .text
        .globl  _start
        .include "registers.inc"

        .set    pattern_bytes, 16384
        .set    spin_rounds, 20000

_start:
        mov     $stack_top, %sp
        cld
        # the tick count to run for, in decimal
        mov     $0x81, %si
        movzbw  0x80, %cx
        xor     %ebx, %ebx
        xor     %eax, %eax
1:      jcxz    3f
        lodsb
        dec     %cx
        cmp     $' ', %al
        je      1b
        sub     $'0', %al
        cmp     $9, %al
        ja      bad_usage
        imul    $10, %ebx, %ebx
        add     %eax, %ebx
        jmp     1b
3:      test    %ebx, %ebx
        jz      bad_usage
        mov     %ebx, ticks_wanted

        # the pattern, from a small linear congruential generator
        mov     $pattern, %di
        mov     $pattern_bytes / 4, %cx
        mov     $0x2545F491, %eax
4:      imul    $1103515245, %eax, %eax
        add     $12345, %eax
        stosl
        loop    4b
        call    checksum
        mov     %eax, sum_at_start

        mov     $0x40, %ax
        mov     %ax, %es
        cli
        mov     %es:0x6C, %eax
        mov     %eax, bios_at_start
        mov     %es:0xF0, %eax
        mov     %eax, seen_at_start
        sti

round:
        push    %cs
        pop     %es
        load_registers
        movw    $spin_rounds, %cs:spin_count
spin:
        decw    %cs:spin_count
        jnz     spin

        check_registers

        cld
        andl    $0x0000FFFF, %esp
        push    %cs
        pop     %ds
        push    %cs
        pop     %es
        incl    rounds
        call    checksum
        cmp     sum_at_start, %eax
        jne     bad_memory
        mov     $0x40, %ax
        mov     %ax, %es
        mov     %es:0x6C, %eax
        sub     bios_at_start, %eax
        cmp     ticks_wanted, %eax
        jb      round

        cli
        mov     %es:0x6C, %eax
        sub     bios_at_start, %eax
        mov     %eax, ticks_done
        mov     %es:0xF0, %ebx
        sub     seen_at_start, %ebx
        mov     %ebx, ticks_seen
        mov     %es:0xF4, %edx
        sti
        push    %cs
        pop     %es
        cmp     %eax, %ebx
        jne     bad_seen
        test    %edx, %edx
        jnz     bad_gaps

        mov     $report, %di
        mov     $text_ticks, %si
        call    put_text
        mov     ticks_done, %eax
        call    put_decimal
        mov     $text_seen, %si
        call    put_text
        mov     ticks_seen, %eax
        call    put_decimal
        mov     $text_rounds, %si
        call    put_text
        mov     rounds, %eax
        call    put_decimal
        write_report

        register_failures
bad_memory:
        mov     $15, %al
        jmp     fail
bad_seen:
        mov     $16, %al
        jmp     fail
bad_gaps:
        mov     $17, %al
        jmp     fail
bad_usage:
        mov     $18, %al
fail:
        cld
        sti
        push    %cs
        pop     %ds
quit:
        mov     $0x4C, %ah
        int     $0x21

# EAX = a checksum of the code and the pattern, 0100h up to pattern_end.
checksum:
        mov     $_start, %si
        mov     $(pattern_end - _start) / 4, %cx
        xor     %eax, %eax
1:      roll    $5, %eax
        xorl    (%si), %eax
        add     $4, %si
        loop    1b
        ret

        text_routines

text_ticks:     .asciz "ticks "
text_seen:      .asciz " seen "
text_rounds:    .asciz " rounds "

        .balign 16
image_end:
        # the pattern follows the code; what changes lies after it
        .set    pattern, image_end
        .set    pattern_end, pattern + pattern_bytes
        .set    ticks_wanted, pattern_end
        .set    sum_at_start, pattern_end + 4
        .set    bios_at_start, pattern_end + 8
        .set    seen_at_start, pattern_end + 12
        .set    ticks_done, pattern_end + 16
        .set    ticks_seen, pattern_end + 20
        .set    rounds, pattern_end + 24
        .set    esp_kept, pattern_end + 28
        .set    spin_count, pattern_end + 32
        .set    report, pattern_end + 48
        .set    stack_top, report + 128 + 2048
