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

        mov     $0x2345, %ax
        mov     %ax, %es
        mov     $0x3456, %ax
        mov     %ax, %fs
        mov     $0x4567, %ax
        mov     %ax, %gs
        mov     $0x5678, %ax
        mov     %ax, %ds
        # real-mode stack operations use SP alone, so the upper half of
        # ESP lives through them unless an interrupt routine clears it
        andl    $0x0000FFFF, %esp
        orl     $0x9E370000, %esp
        mov     %esp, %cs:esp_kept
        mov     $0x11223344, %eax
        mov     $0x55667788, %ebx
        mov     $0x99AABBCC, %ecx
        mov     $0xDDEEFF01, %edx
        mov     $0x13579BDF, %esi
        mov     $0x2468ACE0, %edi
        mov     $0xF0E1D2C3, %ebp
        std

spin:
        addw    $1, %cs:rounds
        adcw    $0, %cs:rounds+2
        cmpw    $spin_high, %cs:rounds+2
        jb      spin

        cmp     $0x11223344, %eax
        jne     bad_eax
        cmp     $0x55667788, %ebx
        jne     bad_ebx
        cmp     $0x99AABBCC, %ecx
        jne     bad_ecx
        cmp     $0xDDEEFF01, %edx
        jne     bad_edx
        cmp     $0x13579BDF, %esi
        jne     bad_esi
        cmp     $0x2468ACE0, %edi
        jne     bad_edi
        cmp     $0xF0E1D2C3, %ebp
        jne     bad_ebp
        cmp     %cs:esp_kept, %esp
        jne     bad_esp
        mov     %ds, %ax
        cmp     $0x5678, %ax
        jne     bad_ds
        mov     %es, %ax
        cmp     $0x2345, %ax
        jne     bad_es
        mov     %fs, %ax
        cmp     $0x3456, %ax
        jne     bad_fs
        mov     %gs, %ax
        cmp     $0x4567, %ax
        jne     bad_gs
        pushfw
        pop     %ax
        test    $0x0400, %ax
        jz      bad_df
        test    $0x0200, %ax
        jz      bad_if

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
        mov     ticks_seen, %ax
        call    put_decimal
        mov     $text_stack, %si
        call    put_text
        mov     stack_used, %ax
        call    put_decimal
        mov     $0x0A0D, %ax
        stosw
        mov     %di, %cx
        sub     $report, %cx
        mov     $0x40, %ah
        mov     $1, %bx
        mov     $report, %dx
        int     $0x21
        xor     %al, %al
        jmp     quit

bad_eax: mov    $1, %al
        jmp     fail
bad_ebx: mov    $2, %al
        jmp     fail
bad_ecx: mov    $3, %al
        jmp     fail
bad_edx: mov    $4, %al
        jmp     fail
bad_esi: mov    $5, %al
        jmp     fail
bad_edi: mov    $6, %al
        jmp     fail
bad_ebp: mov    $7, %al
        jmp     fail
bad_esp: mov    $8, %al
        jmp     fail
bad_ds: mov     $9, %al
        jmp     fail
bad_es: mov     $10, %al
        jmp     fail
bad_fs: mov     $11, %al
        jmp     fail
bad_gs: mov     $12, %al
        jmp     fail
bad_df: mov     $13, %al
        jmp     fail
bad_if: mov     $14, %al
        jmp     fail
bad_ticks:
        mov     $15, %al
fail:
        cld
        push    %cs
        pop     %ds
quit:
        mov     $0x4C, %ah
        int     $0x21

# NUL-terminated text at SI -> ES:DI.
put_text:
        lodsb
        test    %al, %al
        jz      1f
        stosb
        jmp     put_text
1:      ret

# AX in decimal -> ES:DI.
put_decimal:
        mov     $10, %bx
        xor     %cx, %cx
1:      xor     %dx, %dx
        div     %bx
        push    %dx
        inc     %cx
        test    %ax, %ax
        jnz     1b
2:      pop     %ax
        add     $'0', %al
        stosb
        loop    2b
        ret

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
