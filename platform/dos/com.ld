/* KROMALT.COM: one 64 KiB segment from the PSP, loaded at offset 100h.
 * The resident image ends with the stack; there is no heap. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(program_entry)

SECTIONS
{
    . = 0x100;

    .text : {
        *(.entry)           /* DOS jumps to 100h */
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }

    /* Nothing here would run them. */
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    ASSERT(SIZEOF(.init_array) == 0, "static constructors are not supported")

    .bss (NOLOAD) : {
        bss_start = .;
        *(.bss .bss.*) *(COMMON)
        bss_end = .;

        /* Part of .bss so that it follows it: a section of its own that
         * holds no input would be placed by ld elsewhere. The lower 1024
         * bytes are the tick entry's; the start-up runs down from the top. */
        . = ALIGN(16);
        stack_bottom = .;
        . += 2048;
        stack_top = .;
    }

    /* Paragraphs from the PSP to the end of the stack: what the entry
     * checks against the block and what stays resident. */
    image_paragraphs = (stack_top + 15) / 16;

    /* A flat binary has no room for debug information either; the link
     * runs with --orphan-handling=error, so a section kind not named here
     * fails it instead of landing somewhere. */
    /DISCARD/ : { *(.note*) *(.comment) *(.eh_frame*) *(.debug*) }
}

/* DOSBox hands over SP = FFFEh whatever the block size, and the CPU and
 * memory checks run on that stack before ours exists. */
ASSERT(stack_top <= 0xFE00, "KROMALT.COM too big for its segment")
