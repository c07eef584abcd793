# PAGE.COM: the DOSBox scenarios' hands on the live machine.
#
#   PAGE L file            file (up to 4096 bytes) -> B800:0000
#   PAGE S file            B800:0000..0FFF (4096 bytes) -> file
#   PAGE W n               wait n timer ticks (BIOS tick count 0040:006C)
#   PAGE T in n out        L in, W n, S out in one run: nothing can scroll
#                          or print between the load and the capture
#   PAGE M file            INT 1Ch vector and the memory control block
#                          chain (upper memory linked in) as text, each
#                          program block followed by its PSP's memory top
#                          and handle table
#   PAGE H n               stay resident, leaving n paragraphs free
#   PAGE B n               stay resident, leaving a block of n paragraphs
#                          to the next program whose environment is as
#                          large as this one's
#   PAGE E n               end with ERRORLEVEL n
#   PAGE Q n               flush DOS's buffers and write n to port F4h,
#                          which ends QEMU (isa-debug-exit); elsewhere an
#                          end with ERRORLEVEL n
#   PAGE G n               CGA graphics mode 4 (INT 10h), its 16 KiB at
#                          B800:0000 filled with 'E', wait n ticks, check
#                          every byte, then back to text mode 3
#
# Status 0 on success, 1 for a bad command line, 2 for a file error,
# 3 when the hold cannot leave that much free, 4 when a byte of the
# graphics memory changed, 5 when the BIOS did not say mode 4.
#
# Built with `as --32` and `ld --oformat binary -Ttext 0x100`.

        .code16
        .text
        .globl  _start
_start:
        # DOSBox starts a .COM with SP = FFFEh even in a block below 64 KiB;
        # in a block shorter than the working storage the stack goes to
        # its top, so that a map made in a tight block writes nothing past
        # it (the map's text lies first)
        mov     0x02, %ax               # PSP: first segment past the block
        mov     %cs, %bx
        sub     %bx, %ax
        cmp     $0x1000, %ax
        jae     1f
        shl     $4, %ax
        cmp     $stack_top, %ax
        jb      2f
1:      mov     $stack_top, %ax
2:      mov     %ax, %sp
        cld
        call    first_word
        jc      bad_usage
        movb    (%di), %al
        or      $0x20, %al
        cmp     $'l', %al
        je      mode_load
        cmp     $'s', %al
        je      mode_save
        cmp     $'w', %al
        je      mode_wait
        cmp     $'t', %al
        je      mode_test
        cmp     $'m', %al
        je      mode_map
        cmp     $'h', %al
        je      mode_hold
        cmp     $'e', %al
        je      mode_exit
        cmp     $'g', %al
        je      mode_graphics
        cmp     $'b', %al
        je      mode_block
        cmp     $'q', %al
        je      mode_quit
bad_usage:
        mov     $1, %al
        jmp     quit
io_error:
        mov     $2, %al
quit:
        mov     $0x4C, %ah
        int     $0x21

mode_load:
        call    next_word
        jc      bad_usage
        call    read_file
        jc      io_error
        call    put_page
        jmp     done

mode_save:
        call    next_word
        jc      bad_usage
        call    save_page
        jc      io_error
        jmp     done

mode_wait:
        call    next_number
        jc      bad_usage
        call    wait_ticks
        jmp     done

mode_test:
        call    next_word
        jc      bad_usage
        call    read_file
        jc      io_error
        call    next_number
        jc      bad_usage
        mov     %ax, %bp
        call    next_word
        jc      bad_usage
        mov     %di, %bx
        call    put_page
        mov     %bp, %ax
        call    wait_ticks
        mov     %bx, %di
        call    save_page
        jc      io_error
        jmp     done

mode_exit:
        call    next_number
        jc      bad_usage
        jmp     quit

mode_graphics:
        call    next_number
        jc      bad_usage
        mov     %ax, %bp
        mov     $0x0004, %ax            # 320 x 200, 4 colours
        int     $0x10
        push    %es
        mov     $0xB800, %ax
        mov     %ax, %es
        xor     %di, %di
        mov     $0x4545, %ax            # 'E' 'E': a keyword on every cell
        mov     $8192, %cx
        rep stosw
        pop     %es
        mov     %bp, %ax
        call    wait_ticks
        mov     $0x40, %ax
        mov     %ax, %fs
        mov     $5, %bl
        cmpb    $4, %fs:0x49            # BIOS data area: video mode
        jne     1f
        push    %ds
        mov     $0xB800, %ax
        mov     %ax, %ds
        xor     %si, %si
        mov     $8192, %cx
        mov     $4, %bl
2:      lodsw
        cmp     $0x4545, %ax
        jne     3f
        loop    2b
        xor     %bl, %bl
3:      pop     %ds
1:      mov     $0x0003, %ax            # back to 80 x 25 colour text
        int     $0x10
        mov     %bl, %al
        jmp     quit

mode_quit:
        call    next_number
        jc      bad_usage
        push    %ax
        mov     $0x0D, %ah              # or the last writes never reach the disk
        int     $0x21
        pop     %ax
        out     %al, $0xF4
        jmp     quit

mode_block:
        call    next_number
        jc      bad_usage
        mov     0x2C, %bx               # PSP: the environment's segment
        dec     %bx
        mov     %bx, %fs
        add     %fs:3, %ax              # its size, from its block header
        add     $2, %ax                 # the two block headers
        jmp     1f

mode_hold:
        call    next_number
        jc      bad_usage
1:      mov     0x02, %dx               # PSP: first segment past the block
        mov     %cs, %bx
        sub     %bx, %dx
        sub     %ax, %dx
        jbe     hold_refused
        cmp     $0x200, %dx             # this program's own 8 KiB
        jb      hold_refused
        mov     $0x3100, %ax
        int     $0x21
hold_refused:
        mov     $3, %al
        jmp     quit

mode_map:
        call    next_word
        jc      bad_usage
        mov     %di, name_ptr
        mov     $outbuf, %di
        mov     $0x351C, %ax
        int     $0x21
        push    %bx
        mov     %es, %bx
        push    %cs
        pop     %es
        mov     $'V', %al
        call    put_field_char
        mov     %bx, %ax
        call    put_hex
        mov     $':', %al
        stosb
        pop     %ax
        call    put_hex
        call    put_line_end

        # walk the upper memory blocks too, where there are any
        movb    $0, linked
        mov     $0x5802, %ax
        int     $0x21
        jc      1f
        mov     %al, old_link
        mov     $0x5803, %ax
        mov     $1, %bx
        int     $0x21
        jc      1f
        movb    $1, linked
1:
        push    %di
        mov     $0x52, %ah
        int     $0x21
        mov     %es:-2(%bx), %dx        # first MCB, just before the list of lists
        push    %cs
        pop     %es
        pop     %di
        mov     $400, %bp               # a broken chain must still end
walk:
        mov     %dx, %fs
        mov     $'M', %al
        call    put_field_char
        mov     %dx, %ax
        call    put_hex
        mov     $' ', %al
        stosb
        movb    %fs:0, %al
        cmp     $'M', %al
        je      2f
        cmp     $'Z', %al
        je      2f
        mov     $'?', %al
2:      stosb
        mov     $' ', %al
        stosb
        mov     %fs:1, %ax              # owner PSP, 0 when free
        call    put_hex
        mov     $' ', %al
        stosb
        mov     %fs:3, %ax              # size in paragraphs
        call    put_hex
        mov     $' ', %al
        stosb
        mov     $8, %si                 # owner's name, DOS 4 and later
3:      movb    %fs:(%si), %al
        test    %al, %al
        jz      5f
        cmp     $' ', %al
        jb      4f
        cmp     $'~', %al
        jbe     6f
4:      mov     $'.', %al
6:      stosb
        inc     %si
        cmp     $16, %si
        jb      3b
5:      call    put_line_end
        mov     %dx, %ax
        inc     %ax
        cmp     %fs:1, %ax
        jne     8f
        call    put_handles
8:      cmpb    $'M', %fs:0
        jne     walk_end
        add     %fs:3, %dx
        inc     %dx
        dec     %bp
        jnz     walk
walk_end:
        cmpb    $0, linked
        je      7f
        mov     $0x5803, %ax
        movzbw  old_link, %bx
        int     $0x21
7:
        mov     %di, %cx
        sub     $outbuf, %cx
        mov     $outbuf, %si
        mov     name_ptr, %di
        call    write_file_from
        jc      io_error
done:
        xor     %al, %al
        jmp     quit

        .include "next_word.inc"

# Next word as a decimal number in AX; carry set when missing or not digits.
next_number:
        call    next_word
        jc      3f
        xor     %ax, %ax
1:      movzbw  (%di), %cx
        jcxz    2f
        sub     $'0', %cx
        cmp     $9, %cx
        ja      3f
        mov     $10, %dx
        mul     %dx
        add     %cx, %ax
        inc     %di
        jmp     1b
2:      clc
        ret
3:      stc
        ret

# File named at DI -> buf; page_len = bytes read.
read_file:
        mov     $0x3D00, %ax
        mov     %di, %dx
        int     $0x21
        jc      1f
        push    %bx
        mov     %ax, %bx
        mov     $0x3F, %ah
        mov     $4096, %cx
        mov     $buf, %dx
        int     $0x21
        mov     %ax, page_len
        pushf
        mov     $0x3E, %ah
        int     $0x21
        popf
        pop     %bx
1:      ret

# CX bytes of buf (or of SI with write_file_from) -> new file named at DI.
write_file:
        mov     $buf, %si
write_file_from:
        push    %bx
        push    %cx
        mov     $0x3C, %ah
        xor     %cx, %cx
        mov     %di, %dx
        int     $0x21
        pop     %cx
        jc      1f
        mov     %ax, %bx
        mov     $0x40, %ah
        mov     %si, %dx
        int     $0x21
        pushf
        mov     $0x3E, %ah
        int     $0x21
        popf
1:      pop     %bx
        ret

# The page and what follows it -> new file named at DI; CF on failure.
save_page:
        mov     %di, %bx
        call    get_page
        mov     %bx, %di
        mov     $4096, %cx
        jmp     write_file

put_page:
        push    %es
        mov     $0xB800, %ax
        mov     %ax, %es
        xor     %di, %di
        mov     $buf, %si
        mov     page_len, %cx
        rep movsb
        pop     %es
        ret

get_page:
        push    %ds
        mov     $buf, %di
        mov     $0xB800, %ax
        mov     %ax, %ds
        xor     %si, %si
        mov     $4096, %cx
        rep movsb
        pop     %ds
        ret

# Waits AX ticks of the BIOS count, sleeping between interrupts.
wait_ticks:
        push    %es
        movzwl  %ax, %ecx
        mov     $0x40, %ax
        mov     %ax, %es
        mov     %es:0x6C, %edx
1:      sti
        hlt
        mov     %es:0x6C, %eax
        sub     %edx, %eax
        cmp     %ecx, %eax
        jb      1b
        pop     %es
        ret

# The PSP at AX: "F memory-top count segment:offset", then its handle
# table's entries (64 at most) in hex.
put_handles:
        push    %dx
        mov     %ax, %gs
        mov     $'F', %al
        call    put_field_char
        mov     %gs:0x02, %ax
        call    put_hex
        mov     $' ', %al
        stosb
        mov     %gs:0x32, %ax
        call    put_hex
        mov     $' ', %al
        stosb
        mov     %gs:0x36, %ax
        call    put_hex
        mov     $':', %al
        stosb
        mov     %gs:0x34, %ax
        call    put_hex
        mov     %gs:0x32, %dx
        cmp     $64, %dx
        jbe     1f
        mov     $64, %dx
1:      lgs     %gs:0x34, %si
        test    %dx, %dx
        jz      3f
2:      mov     $' ', %al
        stosb
        movb    %gs:(%si), %ah
        mov     $2, %cx
        call    put_hex_cx
        inc     %si
        dec     %dx
        jnz     2b
3:      call    put_line_end
        pop     %dx
        ret

# Line start: the letter in AL and a space.
put_field_char:
        stosb
        mov     $' ', %al
        stosb
        ret

put_line_end:
        mov     $0x0A0D, %ax
        stosw
        ret

# AX as four hex digits at ES:DI.
put_hex:
        mov     $4, %cx
        .include "put_hex.inc"          # on into put_hex_cx

tail_end:       .word 0
page_len:       .word 0
name_ptr:       .word 0
linked:         .byte 0
old_link:       .byte 0

        .balign 16
image_end:
        # working storage past the file's end; a .COM owns its 64 KiB
        .set    outbuf, image_end
        .set    buf, outbuf + 16384
        .set    stack_top, buf + 4096 + 1024
