// The pass (text_page_paint_keyword, resident/dos/text_page.h): paints
// every occurrence of a keyword of m (1 to 21) characters in the cells
// below the limit, by the pass's rules: matching never backs up (a
// mismatch drops the partial occurrence and goes on with the cell after
// the one that differed), one cell is passed over after a painted
// occurrence, and an occurrence still open at the limit is dropped. It
// reads no character byte twice, none at or past the limit, and most not
// at all.
//
// Why it may jump. Call a cell where the search is back at its start (no
// keyword character matched) a start. From a start the rules try one
// occurrence: it ends at the first cell that differs, and the cell after
// that is a start; or it is whole and painted, and the second cell after
// it is a start. Let i be a start, and p a cell no further than i + m - 1
// (m the length) that holds a character nowhere in the keyword. A try
// beginning at any s in i..p would need p to match keyword character
// p - s, which it cannot: so every try from i on ends at p at the latest,
// none is whole, and p + 1 is a start. The pass paints nothing in i..p and
// goes on at p + 1, having read p alone. It looks at p = i + m - 1, the
// farthest, and calls it q.
//
// The limit. An occurrence from s is painted only if s + m - 1 lies below
// the limit, and later ones start later: past last_fit, the last start
// whose occurrence would fit, nothing more can be painted. So q is taken
// no further than last_fit, and every try in reach of a q fits.
//
// Each q is tried first against a sieve, the keyword's characters folded
// into 32 bits (bit c mod 32) and held in a register, where BT takes a
// 386 3 clocks to the set's 12: a clear bit, which most cells of a screen
// give, is a character nowhere in the keyword. Where the bit is set, the
// set of the keyword's characters (worked out once per pass, 256 bits on
// the stack) says. Where q's character is in the keyword, the rules run
// cell by cell from i, q's character known, until a start lies past q,
// and fall back into the jumps. A try that took the
// search past q (the page may be made of the keyword) goes on while
// starts hold the first character; at the first that does not, the cell
// after it is a start to jump from. Every cell read lies before it, so
// the next q is unread.
//
// A keyword of two characters jumps by the same rule, q = i + 1, in a
// loop of its own, four q's a step against their own sieve, that holds
// both characters in registers instead of the set: on an ordinary screen
// half the reads of the plain search, each a trip across the bus to the
// video card. One of one character cannot
// jump: it reads every cell, 8 to a block, at constant displacements from
// BX, with DS the text page (a segment prefix costs a 486 a clock).
//
// Jumps: BX the q looked at, ESI the jump (2m bytes), DI last_jumps,
// ECX the sieve (kept in pass_sieve while the cells take CX), AL q's
// character (AH zero, for BT), BP the pass's own variables. Cell by cell:
// CX the cell compared with the first character (DL); a try compares CX
// with the keyword at DI, DH holding q's character (BX). Offsets stay
// below 4200, so 16-bit arithmetic leaves the upper halves zero for the
// 32-bit addressing; compares against last_fit and last_jumps are signed,
// as they may be below zero.
//
// Called by a calll from text_page.h's inline assembly: SI the keyword
// (NUL-terminated, not empty), AL the attribute, BX the limit (at most
// 4000), the upper halves of SI and BX zero, DI the pass's variables
// (text_page_frame, on the caller's stack, so that the stack check counts
// them), FS the text page, DS the same as SS, and DF clear. It changes
// EAX, EBX, ECX, EDX, ESI, EDI, EBP and the flags, nothing else, and
// leaves interrupts as they are (off). Of the stack it takes the call's
// return address and, for a moment, a push (check-stack.py's PASS_CALL).
// It is resident code: resident.ld names its section so.

    .code16
    .text

// The pass's own variables, at BP.
    .set SET, 0             // bit c: character c is in the keyword
    .set LAST_FIT, 32       // the last start whose occurrence ends below the limit
    .set LAST_JUMPS, 34     // the last q from which six fit
    .set REST, 36           // keyword + 1
    .set ATTR, 38
    .set FRAME, 40          // sizeof (text_page_frame)
    .globl text_page_pass
text_page_pass:
    movw %di, %bp
    movb %al, ATTR(%bp)
    movb %al, %ah                    // AH the attribute, AL zero: the NUL
    movb $0, %al
    movw %si, %di
    xorl %ecx, %ecx
    decw %cx
    repne scasb
    notw %cx
    decw %cx                         // m, the length
    leaw 1(%si), %di
    movw %di, REST(%bp)
    subw %cx, %bx
    subw %cx, %bx
    incw %bx
    andb $0xfe, %bl
    movw %bx, LAST_FIT(%bp)          // (limit - 2m + 1) rounded down to a cell
    movw (%si), %dx                  // DL the first character, DH the second
    cmpw $2, %cx
    jbe .Lshort
    movw %cx, %bx
    movw %bp, %di
    movb $16, %cl                    // CH is zero: m is at most 21
    cbw                              // AL is zero: AH too from here on, for BT
    rep stosw
    movw %bx, %cx
    xorl %edi, %edi
1:
    lodsb
    btsw %ax, (%bp)
    btsl %eax, %edi                  // bit c mod 32
    loop 1b
    movl %edi, pass_sieve
    movw %bx, %si
    addw %si, %si                    // the jump, 2m bytes
    imulw $-5, %si, %di
    addw LAST_FIT(%bp), %di
    movw %di, LAST_JUMPS(%bp)
    movw $-2, %bx                    // the first q, m - 1 cells on, less m
    jmp .Lpast_q

.Lwhole:                             // CX is the cell after it, passed over
    addw $2, %cx
    movb ATTR(%bp), %al
    movw %cx, %bx                    // q behind it: what follows looks past
    movw %si, %di
    negw %di
.Lpaint:
    movb %al, %fs:-1(%bx,%di)
    addw $2, %di
    jnz .Lpaint
    movw LAST_JUMPS(%bp), %di
// Past q: another try while starts hold the first character.
.Lpast:
    cmpw LAST_FIT(%bp), %cx
    jg .Ljumps_end
    cmpb %dl, %fs:(%ecx)
    je .Ltry
    movw %cx, %bx                    // the next cell is a start; its q
    jmp .Lpast_q

// A try from CX, which fits; if it reaches q, DH is q's character. One
// from q or past it has no cell known.
.Ltry:
    movw REST(%bp), %di
    addw $2, %cx
    cmpw %bx, %cx
    je .Lat_known
    ja .Lrest_first
.Lbefore:
    movb %fs:(%ecx), %al
    scasb
    jne .Ldiffers
    addw $2, %cx
    cmpw %bx, %cx
    jb .Lbefore
.Lat_known:
    movb %dh, %al
    scasb
    jne .Ldiffers
    addw $2, %cx
.Lrest:
    cmpb $0, (%di)                   // the keyword's NUL: all of it matched
    je .Lwhole
.Lrest_first:
    movb %fs:(%ecx), %al
    scasb
    jne .Ldiffers
    addw $2, %cx
    jmp .Lrest
.Ldiffers:
    movw LAST_JUMPS(%bp), %di
    addw $2, %cx                     // the start after the cell that differed
    cmpw %bx, %cx
    jb .Lfind
    je .Lat_q
    jmp .Lpast


.Lq1:
    addw %si, %bx
.Lsieved:
    btw %ax, (%bp)
    jnc .Lnot_in                     // not in it after all: q + 1 is a start
// Cell by cell from i = q - (m - 1) up to q, q's character the
// keyword's, then on into the jumps.
.Lwindow:
    movb %al, %dh
    leal 2(%ebx), %ecx               // ECX's upper half the sieve's until here
    subw %si, %cx
.Lfind:                              // two cells a step, CX below q
    cmpb %dl, %fs:(%ecx)
    je .Ltry
    addw $2, %cx
.Lfind_check:
    cmpw %bx, %cx
    jae .Lat_q
    cmpb %dl, %fs:(%ecx)
    je .Ltry
    addw $2, %cx
    cmpw %bx, %cx
    jb .Lfind
.Lat_q:
    cmpb %dl, %dh
    je .Ltry
.Lpast_q:                            // ECX the sieve again
    movl pass_sieve, %ecx
.Lnot_in:
    addw %si, %bx                    // q + 1 is a start; its q is m on
.Ljump_check:
    cmpw %di, %bx
    jg .Ljump_tail

// Six q's at a time, ECX the sieve: a character whose bit is clear is
// nowhere in the keyword; one whose bit is set is looked up in the set.
// Two q's a step, BX and BX + SI, so that no read adds a scaled index and
// the bound stays in DI; past it one q at a time, still sieved.
.Ljumps:
    .rept 3
    movb %fs:(%bx), %al
    btl %eax, %ecx
    jc .Lsieved
    movb %fs:(%bx,%si), %al
    btl %eax, %ecx
    jc .Lq1
    leal (%ebx,%esi,2), %ebx
    .endr
    cmpw %di, %bx
    jle .Ljumps
.Ljump_tail:
    cmpw LAST_FIT(%bp), %bx
    jg .Lnear_end
    movb %fs:(%bx), %al
    btl %eax, %ecx
    jc .Lsieved
    addw %si, %bx
    jmp .Ljump_tail


// q past last_fit: last_fit is the last q, if not before i.
.Lnear_end:
    leal 2(%ebx), %ecx
    subw %si, %cx
    movw LAST_FIT(%bp), %bx
    cmpw %bx, %cx
    jg .Ljumps_end
    movb %fs:(%bx), %al
    btw %ax, (%bp)
    jnc .Ljumps_end
    movb %al, %dh
    jmp .Lfind_check
.Ljumps_end:
    retl

// One or two characters, DS the text page for the shortest compares,
// BX the cell, AH the attribute, DI last_fit.
.Lshort:
    movw %bx, %di
    pushw %fs
    popw %ds
    xorw %bx, %bx
    decw %cx
    jnz .Ltwo_start                  // two characters: to their own loop
// One character: no jump, every cell below the limit read, 8 to a
// block; DL the character, SI the last block's start.
    leaw -12(%di), %si
    jmp .Lshort_check
.Lshort_block:
    .irp n, 0,2,4,6,8,10,12,14
    cmpb %dl, \n(%bx)
    je .Lshort_\n
    .endr
    addw $16, %bx
.Lshort_check:
    cmpw %si, %bx
    jl .Lshort_block
.Lshort_tail:
    cmpw %di, %bx
    jg .Lshort_end
    cmpb %dl, (%bx)
    je .Lshort_0
    addw $2, %bx
    jmp .Lshort_tail
// A hit n bytes into the block: steps of two to BX + n, INC the shortest.
.Lshort_14:
    incw %bx
    incw %bx
.Lshort_12:
    incw %bx
    incw %bx
.Lshort_10:
    incw %bx
    incw %bx
.Lshort_8:
    incw %bx
    incw %bx
.Lshort_6:
    incw %bx
    incw %bx
.Lshort_4:
    incw %bx
    incw %bx
.Lshort_2:
    incw %bx
    incw %bx
.Lshort_0:                           // painted, and the next cell passed over
    movb %ah, 1(%bx)
    addw $4, %bx
    jmp .Lshort_check
// Two characters: q = i + 1, by the same rule, in a loop of its own; DL
// and DH the characters, BX the start i, so q is 2(BX). Four q's at a
// time while they fit (SI the last i from which they do), ECX the two
// characters' sieve, each q whose bit is set then looked at one by one.
.Ltwo_start:
    xorl %ecx, %ecx
    btsl %edx, %ecx                  // bit DL mod 32
    movb %dh, %al
    btsl %eax, %ecx
    leaw -12(%di), %si
    jmp .Ltwo_check
.Ltwo_first_second:                  // q + 1 the second: q's try is whole
    cmpb %dl, -2(%bx)                // unless i's took q and ended there
    je .Ltwo_next
.Ltwo_paint:                         // painted, and the next cell passed over
    movb %ah, 1(%bx)
    movb %ah, 3(%bx)
    addw $2, %bx                     // one instruction: fewer clocks than two INCs
.Ltwo_next:
    addw $4, %bx                     // q + 1 is a start
.Ltwo_check:
    cmpw %si, %bx
    jle .Ltwo_jumps
.Ltwo_tail:
    cmpw %di, %bx
    jg .Lshort_end
    movb 2(%bx), %al
.Ltwo_have:
    cmpb %al, %dl
    je .Ltwo_first
    cmpb %al, %dh
    jne .Ltwo_next
    cmpb %dl, (%bx)                  // q the second: an occurrence from
    jne .Ltwo_next                   // i if i is the first
    jmp .Ltwo_paint
.Ltwo_jumps:
    movb 2(%bx), %al
    btl %eax, %ecx
    jc .Ltwo_have
    movb 6(%bx), %al
    btl %eax, %ecx
    jc .Ltwo_sieved1
    movb 10(%bx), %al
    btl %eax, %ecx
    jc .Ltwo_sieved2
    movb 14(%bx), %al
    btl %eax, %ecx
    jc .Ltwo_sieved3
    addw $16, %bx
    cmpw %si, %bx
    jle .Ltwo_jumps
    jmp .Ltwo_tail
.Ltwo_sieved3:
    addw $4, %bx
.Ltwo_sieved2:
    addw $4, %bx
.Ltwo_sieved1:
    addw $4, %bx
    jmp .Ltwo_have
// q holds the first, and the second differs. Whatever i holds, a try from
// q, if q is a start, or from i, if it is one, then ends at q + 1 at the
// latest: so q + 1 is read first, and i only where q + 1 holds one of
// the two.
.Ltwo_first:
    cmpb %dl, %dh
    je .Ltwo_same
    addw $2, %bx                     // BX q
    cmpw %di, %bx                    // no try from q fits, and i's ends at q
    jg .Lshort_end
    movb 2(%bx), %al
    cmpb %al, %dh
    je .Ltwo_first_second
    cmpb %al, %dl
    jne .Ltwo_next                   // neither: q + 2 is a start
    cmpb %dl, -2(%bx)                // q + 1 the first: i's try ended at q,
    je .Ltwo_from_q                  // so q + 1 begins one; else q's ended
    jmp .Ltwo_next                   // at q + 1
.Ltwo_same:                          // q holds the keyword's one character
    cmpb %dl, (%bx)
    je .Ltwo_paint                   // i's try is whole
.Ltwo_from_q:                        // a try from q, if it fits
    addw $2, %bx
    cmpw %di, %bx
    jg .Lshort_end
    cmpb %dh, 2(%bx)
    je .Ltwo_paint
    jmp .Ltwo_next                   // the start after the cell that differed
.Lshort_end:
    pushw %ss                        // DS as it came, the same as SS
    popw %ds
    retl

// The sieve, the keyword's characters folded into 32 bits, made afresh
// by every pass of 3 or more characters: it has no room on the stack.
    .section .bss
pass_sieve:
    .skip 4

    .section .note.GNU-stack, "", @progbits   // no executable stack wanted
