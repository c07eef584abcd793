# TICKS.COM: a second resident program on the timer tick. It hooks
# INT 1Ch, counts every tick it is handed and passes it on; SOAK.COM reads
# the counts. They live in the BIOS's intra-application area, where any
# program can find them whoever hooked the vector last:
#   0040:00F0  dword  ticks seen
#   0040:00F4  dword  ticks whose BIOS count was not one more than the
#                     last one seen (a tick lost, or one seen twice)
#
# Built with `as --32` and `ld --oformat binary -Ttext 0x100`.

        .code16
        .text
        .globl  _start
_start:
        jmp     install

        .set    seen, 0xF0
        .set    gaps, 0xF4
        .set    bios_count, 0x6C

tick:
        push    %ds
        pushl   %eax
        mov     $0x40, %ax
        mov     %ax, %ds
        incl    seen
        mov     bios_count, %eax
        sub     %cs:last_count, %eax
        cmp     $1, %eax
        je      1f
        incl    gaps
1:      mov     bios_count, %eax
        mov     %eax, %cs:last_count
        popl    %eax
        pop     %ds
        ljmp    *%cs:old_vector

        .balign 4
old_vector:     .long 0
last_count:     .long 0

        .balign 16
resident_end:

install:
        xor     %ax, %ax
        mov     %ax, %es
        mov     $0x40, %ax
        mov     %ax, %ds
        cli
        movl    $0, seen
        movl    $0, gaps
        mov     bios_count, %eax
        mov     %eax, %cs:last_count
        mov     %es:0x1C*4, %eax
        mov     %eax, %cs:old_vector
        movw    $tick, %es:0x1C*4
        mov     %cs, %es:0x1C*4+2
        sti
        push    %cs
        pop     %ds
        mov     $0x3100, %ax
        mov     $(resident_end - _start + 0x100 + 15) / 16, %dx
        int     $0x21
