# CTRLC.COM: a Ctrl-C typed into one chosen DOS call of KROMALT's start.
#
#   CTRLC nn    stay resident on INT 21h. At the first call AH = nn (hex)
#               made by a program named KROMALT from its own block while
#               INT 1Ch or INT 23h already points into that block, put
#               Ctrl-C (scan code 2Eh, ASCII 03h) into the BIOS keyboard
#               buffer (INT 16h AH=05h) and pass the call on. At the next
#               INT 21h call of anyone, note whether the key is still in
#               the buffer (if not, DOS took it during the chosen call).
#   CTRLC R     print what the resident copy saw, one line:
#               "fired=F ah=AA bx=BBBB int1c=C int23=D stuffed=S taken=T
#               now23=SSSS:OOOO now24=SSSS:OOOO"
#               F 1 when the call came; C and D 1 when the vector pointed
#               into the caller's block then; S 1 when the BIOS took the
#               key; T 1 when the buffer was empty at the next call; then
#               INT 23h and 24h as they are now.
#
# The hook runs inside the caller's calls, some of them on a stack of a few
# dozen bytes: it pushes nothing there, works on a stack of its own, and
# chains to the previous handler by a far jump with every register as it
# came.
#
# Status 0 on success, 1 for a bad command line, 3 when R finds no
# resident copy on INT 21h.
#
# Built with `as --32` and `ld --oformat binary -Ttext 0x100`.

        .code16
        .text
        .globl  _start
_start:
        jmp     install

signature:      .ascii  "CTRLC1"
want_ah:        .byte   0
state:          .byte   0       # 0 armed, 1 fired (next call looks), 2 done
fired_ah:       .byte   0
fired_bx:       .word   0
owned:          .byte   0       # bit 0 INT 1Ch, bit 1 INT 23h
stuffed:        .byte   0
taken:          .byte   0
        .balign 2
self_seg:       .word   0
saved_ss:       .word   0
saved_sp:       .word   0
old_vector:     .long   0

caller_name:    .ascii  "KROMALT\0"

hook:
        cmpb    $0, %cs:state
        je      1f
        cmpb    $1, %cs:state
        je      2f
pass:
        ljmp    *%cs:old_vector
1:      cmp     %cs:want_ah, %ah
        jne     pass
2:      # interrupts are off (INT cleared IF): onto our own stack
        mov     %ss, %cs:saved_ss
        mov     %sp, %cs:saved_sp
        mov     %cs:self_seg, %ss
        mov     $stack_top, %sp
        pusha
        push    %ds
        push    %es
        push    %cs
        pop     %ds
        cld
        cmpb    $1, state
        je      next_call

        # the caller's CS, from the frame INT pushed: its block's MCB must
        # be a program block of its own named KROMALT
        mov     %bx, %bp
        mov     saved_ss, %es
        mov     saved_sp, %di
        mov     %es:2(%di), %dx
        mov     %dx, %ax
        dec     %ax
        mov     %ax, %es
        cmp     %dx, %es:1
        jne     out
        mov     $8, %di
        mov     $caller_name, %si
        mov     $8, %cx
        repe cmpsb
        jne     out
        xor     %ax, %ax
        mov     %ax, %es
        xor     %bl, %bl
        cmp     %dx, %es:0x1C*4+2
        jne     3f
        or      $1, %bl
3:      cmp     %dx, %es:0x23*4+2
        jne     4f
        or      $2, %bl
4:      test    %bl, %bl
        jz      out
        mov     %bl, owned
        mov     want_ah, %al
        mov     %al, fired_ah
        mov     %bp, fired_bx
        movb    $1, state
        mov     $0x05, %ah
        mov     $0x2E03, %cx
        int     $0x16
        cmp     $0, %al
        sete    stuffed
        jmp     out

next_call:
        mov     $0x40, %ax
        mov     %ax, %es
        mov     %es:0x1A, %ax           # keyboard buffer head
        cmp     %es:0x1C, %ax           # and tail
        sete    taken
        movb    $2, state

out:
        pop     %es
        pop     %ds
        popa
        mov     %cs:saved_ss, %ss
        mov     %cs:saved_sp, %sp
        jmp     pass

        .balign 2
stack:  .fill   512, 1, 0
stack_top:

        .balign 16
resident_end:

install:
        cld
        movzbw  0x80, %cx
        mov     $0x81, %si
1:      jcxz    bad_usage
        lodsb
        dec     %cx
        cmp     $' ', %al
        je      1b
        cmp     $9, %al
        je      1b
        or      $0x20, %al
        cmp     $'r', %al
        je      report
        dec     %si
        inc     %cx
        cmp     $2, %cx
        jb      bad_usage
        call    hex_digit
        jc      bad_usage
        mov     %al, %ah
        shl     $4, %ah
        call    hex_digit
        jc      bad_usage
        or      %ah, %al
        mov     %al, want_ah
        mov     %cs, self_seg
        mov     $0x3521, %ax
        int     $0x21
        mov     %bx, old_vector
        mov     %es, old_vector+2
        mov     $0x2521, %ax
        mov     $hook, %dx
        int     $0x21
        mov     $0x3100, %ax
        mov     $(resident_end - _start + 0x100) / 16, %dx
        int     $0x21

bad_usage:
        mov     $0x4C01, %ax
        int     $0x21

# The next character at SI as a hex digit in AL; carry set when it is none.
hex_digit:
        lodsb
        or      $0x20, %al
        sub     $'0', %al
        cmp     $9, %al
        jbe     1f
        sub     $'a' - '0' - 10, %al
        cmp     $10, %al
        jb      2f
        cmp     $15, %al
        ja      2f
1:      clc
        ret
2:      stc
        ret

report:
        mov     $0x3521, %ax
        int     $0x21
        mov     $signature, %si
        mov     %si, %di
        mov     $6, %cx
        repe cmpsb
        je      1f
        mov     $0x4C03, %ax
        int     $0x21
1:      push    %es
        pop     %fs
        push    %cs
        pop     %es
        mov     $line, %di
        mov     $text_fired, %si
        xor     %al, %al
        cmpb    $0, %fs:state
        je      2f
        inc     %al
2:      call    put_flag
        mov     $text_ah, %si
        call    put_text
        mov     %fs:fired_ah, %ah
        mov     $2, %cx
        call    put_hex_cx
        mov     $text_bx, %si
        call    put_text
        mov     %fs:fired_bx, %ax
        mov     $4, %cx
        call    put_hex_cx
        mov     $text_1c, %si
        mov     %fs:owned, %al
        and     $1, %al
        call    put_flag
        mov     $text_23, %si
        mov     %fs:owned, %al
        shr     $1, %al
        call    put_flag
        mov     $text_stuffed, %si
        mov     %fs:stuffed, %al
        call    put_flag
        mov     $text_taken, %si
        mov     %fs:taken, %al
        call    put_flag
        mov     $text_now23, %si
        mov     $0x23*4, %bx
        call    put_vector
        mov     $text_now24, %si
        mov     $0x24*4, %bx
        call    put_vector
        mov     $0x0A0D, %ax
        stosw
        mov     %di, %cx
        sub     $line, %cx
        mov     $0x40, %ah
        mov     $1, %bx
        mov     $line, %dx
        int     $0x21
        mov     $0x4C00, %ax
        int     $0x21

# The NUL-terminated text at SI, then the vector at 0000:BX.
put_vector:
        call    put_text
        xor     %ax, %ax
        mov     %ax, %gs
        mov     %gs:2(%bx), %ax
        mov     $4, %cx
        call    put_hex_cx
        mov     $':', %al
        stosb
        mov     %gs:(%bx), %ax
        mov     $4, %cx
        jmp     put_hex_cx

# The NUL-terminated text at SI, then the digit AL (0 or 1).
put_flag:
        push    %ax
        call    put_text
        pop     %ax
        add     $'0', %al
        stosb
        ret

put_text:
1:      lodsb
        test    %al, %al
        jz      2f
        stosb
        jmp     1b
2:      ret

        .include "put_hex.inc"

text_fired:     .asciz  "fired="
text_ah:        .asciz  " ah="
text_bx:        .asciz  " bx="
text_1c:        .asciz  " int1c="
text_23:        .asciz  " int23="
text_stuffed:   .asciz  " stuffed="
text_taken:     .asciz  " taken="
text_now23:     .asciz  " now23="
text_now24:     .asciz  " now24="
line:           .fill   80, 1, 0
