/* KROMALT.COM: one 64 KiB segment from the PSP, loaded at offset 100h.
 *
 * Two parts. The resident part comes first: the jump DOS enters by, the
 * interrupt entry, everything in resident/ and the stack region. It ends
 * at resident_end, and the keep call and the 4Ah shrink keep exactly that
 * much. The transient part above it (the start-up, the loader, the colour
 * tables, messages and buffers) is given back to DOS at the 4Ah. There is
 * no heap. In the file the transient part follows the resident code at
 * once; the resident part's static data and stack exist only in memory. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(program_entry)

SECTIONS
{
    . = 0x100;

    .resident : {
        *(.entry)           /* DOS jumps to 100h: a jump up to the start-up */
        */platform/dos/tick_entry.S.o(.text .text.*)
        */resident/*.o(.text .text.*)
        resident_data = ABSOLUTE(.);
        */platform/dos/tick_entry.S.o(.rodata .rodata.* .data .data.*)
        */resident/*.o(.rodata .rodata.* .data .data.*)
    }

    /* Not in the file: the transient part is loaded where this lies and
     * the entry moves it up before clearing this. */
    .resident_bss (NOLOAD) : {
        resident_bss_start = ABSOLUTE(.);
        */platform/dos/tick_entry.S.o(.bss .bss.*)
        */resident/*.o(.bss .bss.* COMMON)

        /* The lower 1024 bytes are the tick entry's; the start-up runs
         * down from the top, so a tick during the start-up stays on a
         * stack that is still kept after the 4Ah. */
        . = ALIGN(16);
        stack_bottom = ABSOLUTE(.);
        . += 2048;
        stack_top = ABSOLUTE(.);
        . = ALIGN(16);
    }
    resident_end = ABSOLUTE(.);

    /* What the keep call and the 4Ah leave allocated, from the PSP. */
    resident_image_paragraphs = resident_end / 16;

    /* Linked above the resident part, stored in the file right after its
     * code. */
    .transient resident_end : AT(LOADADDR(.resident) + SIZEOF(.resident)) {
        /* At the 4Ah DOS writes the header of the freed block into the
         * first paragraph past the kept one, while the start-up still
         * runs from above it. */
        . += 16;
        */platform/dos/start.S.o(.text)   /* first: it runs before the move */
        *(.text .text.*)
        *(.rodata .rodata.*)
        *(.data .data.*)
        /* Nothing here would run them. */
        init_array_start = ABSOLUTE(.);
        *(.init_array .init_array.* .ctors .ctors.*)
        init_array_end = ABSOLUTE(.);
    }
    ASSERT(init_array_end == init_array_start, "static constructors are not supported")

    /* For the entry, which runs at the load address until it has moved
     * the transient part up. */
    transient_shift = ADDR(.transient) - LOADADDR(.transient);
    transient_size = SIZEOF(.transient);
    transient_load_last = LOADADDR(.transient) + SIZEOF(.transient) - 1;
    transient_last = ADDR(.transient) + SIZEOF(.transient) - 1;
    program_entry_loaded = ABSOLUTE(program_entry) - transient_shift;
    cpu_message_loaded = ABSOLUTE(cpu_message) - transient_shift;
    not_enough_memory_loaded = ABSOLUTE(not_enough_memory_text) - transient_shift;
    /* The copy writes from resident_end up; what runs before it must lie
     * below. */
    ASSERT(ABSOLUTE(moved) - transient_shift <= resident_end, "the entry would overwrite itself while moving")

    .bss (NOLOAD) : {
        bss_start = ABSOLUTE(.);
        *(.bss .bss.*) *(COMMON)
        bss_end = ABSOLUTE(.);
    }

    /* Paragraphs from the PSP to the end of the transient part: what the
     * entry checks against the block before anything is written. */
    image_paragraphs = (bss_end + 15) / 16;

    /* A flat binary has no room for debug information either; the link
     * runs with --orphan-handling=error, so a section kind not named here
     * fails it instead of landing somewhere. */
    /DISCARD/ : { *(.note*) *(.comment) *(.eh_frame*) *(.debug*) }
}

/* PSP 256, stack region 2048, the table 24 bytes an entry, the rest code
 * and state. */
ASSERT(resident_end <= 3904, "resident part over 244 paragraphs")
/* Real DOS starts the stack at the top of the block, which may be the
 * image's end: while the entry moves the transient part up, other
 * programs' interrupt handlers push onto that stack, so it must stay clear
 * of the moved bytes by more than any handler uses. */
ASSERT(bss_end - (transient_last + 1) >= 512, "too little room above the moved part for DOS's stack")
/* DOSBox hands over SP = FFFEh whatever the block size, and the CPU and
 * memory checks run on that stack before ours exists. */
ASSERT(bss_end <= 0xFE00, "KROMALT.COM too big for its segment")
