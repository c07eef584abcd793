// The colour text page, reached through FS, and the BIOS's video mode:
// what a pass needs of the machine, all inline so that the pass stays
// within the resident part. The interrupt entry saves and restores FS, so
// a pass may leave it pointing anywhere.
#pragma once

#include <stdint.h>
#include "platform/platform.h"

// The mode the BIOS last set, at 0040:0049 in its data area.
inline uint8_t bios_video_mode()
{
    uint8_t mode;
    asm volatile("movw %w1, %%fs\n\t"
                 "movb %%fs:0x49, %0"
                 : "=q"(mode)
                 : "r"((uint32_t)0x40)
                 : "memory");
    return mode;
}

// Once per pass: after this a cell read is a single instruction.
inline void text_page_open()
{
    asm volatile("movw %0, %%fs" : : "r"((uint16_t)text_page_segment));
}

// Paints every occurrence of a keyword of `length` (1 to 21) characters in
// the cells below `limit`, by the pass's rules: matching never backs up (a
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
// Where q's character is in the keyword (the set of them is worked out
// once per pass, 256 bits on the stack), the rules run cell by cell from
// i, q's character known, until a start lies past q. A try that took the
// search past q (the page may be made of the keyword) goes on while
// starts hold the first character; at the first that does not, the cell
// after it is a start to jump from. Every cell read lies before it, so
// the next q is unread.
//
// A keyword of one character cannot jump, and one of two would jump two
// cells at a time at a cost in instructions above the plain search's: both
// search for the first character, 8 cells to a block, constant
// displacements from BX.
//
// Jumps: BX the q looked at, ESI the jump (2m bytes), EDI three of them,
// AL q's character (AH zero, for BT), BP the pass's own variables. Cell by
// cell: CX the cell compared with the first character (DL); a try compares
// CX with the keyword at DI, DH holding q's character (BX). Offsets stay
// below 4200, so 16-bit arithmetic leaves the upper halves zero for the
// 32-bit addressing; compares against last_fit and last_jumps are signed,
// as they may be below zero.
struct text_page_pass {
    uint8_t set[32];        // bit c: character c is in the keyword
    int16_t last_fit;       // the last start whose occurrence ends below the limit
    int16_t last_jumps;     // the last q from which four fit
    uint16_t rest, end;     // keyword + 1, keyword + m
    uint8_t attr;
};

__attribute__((always_inline)) inline void text_page_paint_keyword(const char *keyword, uint8_t length,
                                                                   uint8_t attr, uint32_t limit)
{
    text_page_pass pass;
    uint32_t bx = limit, ax = 0, cx = length, dx = (uint32_t)attr << 8;
    uint32_t at;
    asm volatile(
        "leaw %[pass], %%bp\n\t"
        "movb %%dh, %c[attr](%%bp)\n\t"
        "leaw 1(%%si), %%di\n\t"
        "movw %%di, %c[rest](%%bp)\n\t"
        "addw %%cx, %%di\n\t"
        "decw %%di\n\t"
        "movw %%di, %c[end](%%bp)\n\t"
        "subw %%cx, %%bx\n\t"
        "subw %%cx, %%bx\n\t"
        "incw %%bx\n\t"
        "andb $0xfe, %%bl\n\t"
        "movw %%bx, %c[last_fit](%%bp)\n\t"   // (limit - 2m + 1) rounded down to a cell
        "movw %%cx, %%bx\n\t"
        "movw %%bp, %%di\n\t"
        "movw $16, %%cx\n\t"
        "rep stosw\n\t"
        "movw %%bx, %%cx\n\t"
        "movw (%%si), %%dx\n"      // DL the first character, DH the second
        "1:\n\t"
        "lodsb\n\t"
        "btsw %%ax, (%%bp)\n\t"
        "loop 1b\n\t"
        "leal (%%ebx,%%ebx), %%esi\n\t"
        "decw %%bx\n\t"
        "movw %%bx, %%cx\n\t"
        "cmpw $1, %%bx\n\t"
        "jbe .Lshort%=\n\t"
        "leal (%%esi,%%esi,2), %%edi\n\t"
        "movw %c[last_fit](%%bp), %%bx\n\t"
        "subw %%di, %%bx\n\t"
        "movw %%bx, %c[last_jumps](%%bp)\n\t"
        "leaw -2(%%si), %%bx\n\t"
        "jmp .Ljump_check%=\n"

        // Four q's at a time.
        ".Ljumps%=:\n\t"
        "movb %%fs:(%%bx), %%al\n\t"
        "btw %%ax, (%%bp)\n\t"
        "jc .Lwindow%=\n\t"
        "movb %%fs:(%%ebx,%%esi), %%al\n\t"
        "btw %%ax, (%%bp)\n\t"
        "jc .Lq1%=\n\t"
        "movb %%fs:(%%ebx,%%esi,2), %%al\n\t"
        "btw %%ax, (%%bp)\n\t"
        "jc .Lq2%=\n\t"
        "movb %%fs:(%%ebx,%%edi), %%al\n\t"
        "btw %%ax, (%%bp)\n\t"
        "jc .Lq3%=\n\t"
        "leal (%%ebx,%%esi,4), %%ebx\n"
        ".Ljump_check%=:\n\t"
        "cmpw %c[last_jumps](%%bp), %%bx\n\t"
        "jle .Ljumps%=\n"
        ".Ljump_tail%=:\n\t"
        "cmpw %c[last_fit](%%bp), %%bx\n\t"
        "jg .Lnear_end%=\n\t"
        "movb %%fs:(%%bx), %%al\n\t"
        "btw %%ax, (%%bp)\n\t"
        "jc .Lwindow%=\n\t"
        "addw %%si, %%bx\n\t"
        "jmp .Ljump_tail%=\n"
        ".Lq3%=:\n\t"
        "addw %%si, %%bx\n"
        ".Lq2%=:\n\t"
        "addw %%si, %%bx\n"
        ".Lq1%=:\n\t"
        "addw %%si, %%bx\n"

        // Cell by cell from i = q - (m - 1) up to q.
        ".Lwindow%=:\n\t"
        "movb %%al, %%dh\n\t"
        "leaw 2(%%bx), %%cx\n\t"
        "subw %%si, %%cx\n"
        ".Lfind%=:\n\t"
        "cmpb %%dl, %%fs:(%%ecx)\n\t"
        "je .Ltry%=\n\t"
        "addw $2, %%cx\n"
        ".Lfind_check%=:\n\t"
        "cmpw %%bx, %%cx\n\t"
        "jb .Lfind%=\n"
        ".Lat_q%=:\n\t"
        "cmpb %%dl, %%dh\n\t"
        "jne .Lpast_q%=\n"
        ".Ltry_past%=:\n\t"        // a try from CX, no cell of it known
        "movw %c[rest](%%bp), %%di\n\t"
        "addw $2, %%cx\n\t"
        "jmp .Lrest_first%=\n"
        ".Lpast_q%=:\n\t"
        "addw %%si, %%bx\n\t"      // q + 1 is a start; its q is m on
        "jmp .Ljump_check%=\n"
        // q past last_fit: last_fit is the last q, if not before i.
        ".Lnear_end%=:\n\t"
        "leaw 2(%%bx), %%cx\n\t"
        "subw %%si, %%cx\n\t"
        "movw %c[last_fit](%%bp), %%bx\n\t"
        "cmpw %%bx, %%cx\n\t"
        "jg .Ljumps_end%=\n\t"
        "movb %%fs:(%%bx), %%al\n\t"
        "btw %%ax, (%%bp)\n\t"
        "jnc .Ljumps_end%=\n\t"
        "movb %%al, %%dh\n\t"
        "jmp .Lfind_check%=\n"

        // A try from CX, which fits; if it reaches q, DH is q's character.
        ".Ltry%=:\n\t"
        "movw %c[rest](%%bp), %%di\n\t"
        "addw $2, %%cx\n\t"
        "cmpw %%bx, %%cx\n\t"
        "je .Lat_known%=\n"
        ".Lbefore%=:\n\t"
        "movb %%fs:(%%ecx), %%al\n\t"
        "scasb\n\t"
        "jne .Ldiffers%=\n\t"
        "addw $2, %%cx\n\t"
        "cmpw %%bx, %%cx\n\t"
        "jb .Lbefore%=\n"
        ".Lat_known%=:\n\t"
        "movb %%dh, %%al\n\t"
        "scasb\n\t"
        "jne .Ldiffers%=\n\t"
        "addw $2, %%cx\n"
        ".Lrest%=:\n\t"
        "cmpw %c[end](%%bp), %%di\n\t"
        "jae .Lwhole%=\n"
        ".Lrest_first%=:\n\t"
        "movb %%fs:(%%ecx), %%al\n\t"
        "scasb\n\t"
        "jne .Ldiffers%=\n\t"
        "addw $2, %%cx\n\t"
        "jmp .Lrest%=\n"
        ".Ldiffers%=:\n\t"
        "leal (%%esi,%%esi,2), %%edi\n\t"
        "addw $2, %%cx\n\t"        // the start after the cell that differed
        "cmpw %%bx, %%cx\n\t"
        "jb .Lfind%=\n\t"
        "je .Lat_q%=\n\t"
        "jmp .Lpast%=\n"
        ".Lwhole%=:\n\t"           // CX is the cell after it, passed over
        "addw $2, %%cx\n\t"
        "movb %c[attr](%%bp), %%al\n\t"
        "movl %%esi, %%edi\n\t"
        "negl %%edi\n"
        ".Lpaint%=:\n\t"
        "movb %%al, %%fs:-1(%%ecx,%%edi)\n\t"
        "addl $2, %%edi\n\t"
        "jnz .Lpaint%=\n\t"
        "leal (%%esi,%%esi,2), %%edi\n"
        // Past q: another try while starts hold the first character.
        ".Lpast%=:\n\t"
        "cmpw %c[last_fit](%%bp), %%cx\n\t"
        "jg .Ljumps_end%=\n\t"
        "cmpb %%dl, %%fs:(%%ecx)\n\t"
        "je .Ltry_past%=\n\t"
        "leal (%%ecx,%%esi), %%ebx\n\t"   // the next cell is a start; its q
        "jmp .Ljump_check%=\n"
        ".Ljumps_end%=:\n\t"
        "jmp .Lend%=\n"

        // One or two characters: the plain search, 8 cells to a block. DH
        // the second character, AH the attribute, CX the length - 1, SI
        // and DI the bounds.
        ".Lshort%=:\n\t"
        "xorw %%bx, %%bx\n\t"
        "movb %c[attr](%%bp), %%ah\n\t"
        "movw %c[last_fit](%%bp), %%di\n\t"
        "leaw -12(%%di), %%si\n\t"
        "jmp .Lshort_check%=\n"
        ".Lshort_block%=:\n\t"
        ".irp n, 0,2,4,6,8,10,12,14\n\t"
        "cmpb %%dl, %%fs:\\n(%%bx)\n\t"
        "je .Lshort%=_\\n\n\t"
        ".endr\n\t"
        "addw $16, %%bx\n"
        ".Lshort_check%=:\n\t"
        "cmpw %%si, %%bx\n\t"
        "jl .Lshort_block%=\n"
        ".Lshort_tail%=:\n\t"
        "cmpw %%di, %%bx\n\t"
        "jg .Lend%=\n\t"
        "cmpb %%dl, %%fs:(%%bx)\n\t"
        "je .Lshort%=_0\n\t"
        "addw $2, %%bx\n\t"
        "jmp .Lshort_tail%=\n"
        // A hit n bytes into the block: two chains of steps to BX + n.
        ".Lshort%=_14:\n\t"
        "addw $2, %%bx\n"
        ".Lshort%=_12:\n\t"
        "addw $2, %%bx\n"
        ".Lshort%=_10:\n\t"
        "addw $2, %%bx\n"
        ".Lshort%=_8:\n\t"
        "addw $8, %%bx\n\t"
        "jmp .Lshort%=_0\n"
        ".Lshort%=_6:\n\t"
        "addw $2, %%bx\n"
        ".Lshort%=_4:\n\t"
        "addw $2, %%bx\n"
        ".Lshort%=_2:\n\t"
        "addw $2, %%bx\n"
        ".Lshort%=_0:\n\t"         // BX a start that fits
        "jcxz 2f\n\t"
        "movb %%fs:2(%%bx), %%al\n\t"
        "cmpb %%al, %%dh\n\t"
        "jne 3f\n\t"
        "movb %%ah, %%fs:1(%%bx)\n\t"
        "addw $2, %%bx\n"
        "2:\n\t"
        "movb %%ah, %%fs:1(%%bx)\n"
        "3:\n\t"
        "addw $4, %%bx\n\t"
        "jmp .Lshort_check%=\n"

        ".Lend%=:"
        : "+b"(bx), "+a"(ax), "+c"(cx), "+d"(dx), "+S"(keyword), "=&D"(at), [pass] "=m"(pass)
        : [attr] "i"(offsetof(text_page_pass, attr)), [rest] "i"(offsetof(text_page_pass, rest)),
          [end] "i"(offsetof(text_page_pass, end)), [last_fit] "i"(offsetof(text_page_pass, last_fit)),
          [last_jumps] "i"(offsetof(text_page_pass, last_jumps))
        : "cc", "memory", "ebp");
}
