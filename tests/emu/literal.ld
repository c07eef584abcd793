/* LITERAL.COM: the bench's straightforward pass, loaded at 100h. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(literal_entry)

SECTIONS
{
    . = 0x100;
    .text : { *(.entry) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    .bss (NOLOAD) : { *(.bss .bss.*) *(COMMON) }
    /DISCARD/ : { *(.note*) *(.comment) *(.eh_frame*) *(.debug*) }
}
