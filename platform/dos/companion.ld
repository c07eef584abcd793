/* KROMOFF.COM and KROMCHK.COM: one segment from the PSP, loaded at offset
 * 100h, run where it lies and never resident. Each is linked with
 * --gc-sections from the same objects as KROMALT, so only what the
 * program calls is in. The build gives companion_stack_bytes (--defsym). */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(companion_entry)

SECTIONS
{
    . = 0x100;

    .text : {
        KEEP(*(.entry))     /* DOS jumps to 100h */
        *(.text .text.*)
        *(.rodata .rodata.*)
        *(.data .data.*)
        init_array_start = ABSOLUTE(.);
        *(.init_array .init_array.* .ctors .ctors.*)
        init_array_end = ABSOLUTE(.);
        /* The file ends on a paragraph: FreeDOS asks a block of its whole
         * paragraphs only and reads a part paragraph past that block. */
        . = ALIGN(16);
    }
    ASSERT(init_array_end == init_array_start, "static constructors are not supported")

    .bss (NOLOAD) : {
        bss_start = ABSOLUTE(.);
        *(.bss .bss.*) *(COMMON)
        /* Its own stack: DOS's may lie anywhere in a small block. */
        . = ALIGN(16);
        stack_bottom = ABSOLUTE(.);
        . += companion_stack_bytes;
        stack_top = ABSOLUTE(.);
        bss_end = ABSOLUTE(.);
    }

    image_paragraphs = (bss_end + 15) / 16;

    /DISCARD/ : { *(.note*) *(.comment) *(.eh_frame*) *(.debug*) }
}

/* DOSBox hands over SP = FFFEh whatever the block size, and the checks
 * run on that stack before ours exists. */
ASSERT(bss_end <= 0xFE00, "the program is too big for its segment")
