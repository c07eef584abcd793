/* KROMALT.COM: one 64 KiB segment from the PSP, loaded at offset 100h.
 *
 * Two parts. The resident part comes first: the jump DOS enters by, then
 * what the partial link of the resident objects (resident.ld) named
 * .resident.*: the header, the interrupt entry, the pass and the end of
 * the start, their state and, last, the keyword table. It ends at
 * resident_end with the table full; the 4Ah and the keep call keep the
 * table only up to its last loaded entry, worked out at run time. The
 * stacks of the tick and of the start's last calls lie in the PSP, below.
 * The transient part above (the start-up, the loader, the colour tables,
 * messages, buffers and the start-up's stack) is given back to DOS at the
 * 4Ah. There is no heap. In the file the transient part follows the
 * resident code at once; the resident part's static data exist only in
 * memory. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(program_entry)

SECTIONS
{
    . = 0x100;

    .resident : {
        /* The PSP from 50h to FFh, which nothing reads once the keyword
         * file's name is taken from the command tail: the vector is hooked
         * only after loading, DOS gives the next program a PSP of its own,
         * and the far call to DOS at 50h is only for the program itself.
         * Every tick runs on the top 134 bytes, whatever stack it comes
         * from. No tick nests in another (interrupts stay off), so one
         * tick's need is all (check-stack.py: 48 saved by the entry, 48 for
         * the tick's body with the pass's bounds and its set of the
         * keyword's characters, 6 for the pass's call, 32 for an NMI's
         * frame and handler). Below it, the start's last two DOS calls run
         * with SP at keep_stack_top, from the 4Ah on: the frames DOS
         * pushes before it switches to a stack of its own (24 bytes), or a
         * tick's interrupt frames (30), land in the 42 bytes there, never
         * on what a tick from inside DOS uses; the 12 to spare are for
         * another program's INT 21h hook that pushes before it chains. */
        tick_stack_top = ABSOLUTE(.);
        tick_stack_bottom = ABSOLUTE(0x7A);
        keep_stack_top = ABSOLUTE(tick_stack_bottom);
        keep_stack_bottom = ABSOLUTE(0x50);
        *(.entry)           /* DOS jumps to 100h: a jump up to the start-up */
        *(.resident.header) /* at 103h, where another program looks for it */
        *(.resident.text)
        resident_data = ABSOLUTE(.);
        *(.resident.data)
    }

    /* Not in the file: it lies over the start of the transient part,
     * the code that runs first, and the driver clears it once that is
     * done (clear_resident_statics). */
    .resident_bss (NOLOAD) : {
        resident_bss_start = ABSOLUTE(.);
        *(.resident.bss)

        /* Last, so that what is kept ends with the last loaded entry. */
        *(.resident.table)
        keyword_table_end = ABSOLUTE(.);
        . = ALIGN(16);
    }
    resident_end = ABSOLUTE(.);
    ASSERT(keyword_table_end - keyword_table == 32 * 24, "the table's section must hold the 32 entries and nothing else")

    /* In the file right after the resident part, where it runs. */
    .transient ADDR(.resident) + SIZEOF(.resident) : AT(LOADADDR(.resident) + SIZEOF(.resident)) {
        *(.text.start_only)
        *(.rodata.start_only)
        start_only_end = ABSOLUTE(.);
        *(.text .text.*)
        *(.rodata .rodata.*)
        *(.data .data.*)
        /* Nothing here would run them. */
        init_array_start = ABSOLUTE(.);
        *(.init_array .init_array.* .ctors .ctors.*)
        init_array_end = ABSOLUTE(.);
    }
    ASSERT(init_array_end == init_array_start, "static constructors are not supported")
    ASSERT(ADDR(.transient) == LOADADDR(.transient), "the transient part must run where DOS loads it")
    /* The resident part's static data lie over what runs only before the
     * driver clears them, and so does the header DOS writes at the 4Ah
     * into the first paragraph past the kept block: what runs after must
     * lie above both. */
    ASSERT(start_only_end >= resident_end + 16, "the code that runs first is shorter than the resident static data over it")

    /* In the file too, as zeros, with the start-up's stack: DOS loads a
     * .COM only into a block that holds the file and its PSP (FreeDOS
     * asks no more, and its LH takes the first upper block that size), so
     * a file that reaches the image's end is given all the start needs
     * wherever DOS loads it. */
    .bss : {
        bss_start = ABSOLUTE(.);
        *(.bss .bss.*) *(COMMON)
        bss_end = ABSOLUTE(.);

        /* The start-up's stack, needed only until the last two DOS calls,
         * which run on the keep stack in the PSP. DOS pushes its frames
         * here on every INT 21h before it switches to its own, and so do
         * the interrupts the start-up admits; a tick adds only its frames
         * before it switches to the tick stack. The lower quarter is left
         * to them (check-stack.py). */
        . = ALIGN(4);
        startup_stack_bottom = ABSOLUTE(.);
        /* 256 bytes or up to 15 more: the file ends on a paragraph, since
         * FreeDOS asks a block of the file's whole paragraphs only and
         * reads a part paragraph past its end. */
        BYTE(0)             /* data: the section, zeros, is in the file */
        . += 255;
        . = ALIGN(16);
        startup_stack_top = ABSOLUTE(.);
    }
    image_end = ABSOLUTE(.);

    /* Paragraphs from the PSP to the end of the transient part: what the
     * entry checks against the block before anything is written. */
    image_paragraphs = (image_end + 15) / 16;

    /* A flat binary has no room for debug information either; the link
     * runs with --orphan-handling=error, so a section kind not named here
     * fails it instead of landing somewhere. */
    /DISCARD/ : { *(.note*) *(.comment) *(.eh_frame*) *(.debug*) }
}

/* Where resident/header.h says a copy's header and saved vector lie. */
ASSERT(resident_header == 0x103, "the resident header is not right after the jump at 100h")
ASSERT(old_tick_vector == resident_header + 9, "old_tick_vector is not the header's last field")

/* PSP 256 with the stacks in it, the table 24 bytes an entry, the rest
 * code and state: kept in whole paragraphs, at most 1,296 bytes (under
 * 1,300) with the example's 7 entries and 2,000 with all 32. */
ASSERT(keyword_table + 7 * 24 <= 1296, "resident part with the example's 7 entries over 1,300 bytes")
ASSERT(resident_end <= 2000, "resident part with 32 entries over 2,000 bytes")
/* DOSBox hands over SP = FFFEh whatever the block size, and the CPU and
 * memory checks run on that stack before ours exists. */
ASSERT(image_end <= 0xFE00, "KROMALT.COM too big for its segment")
