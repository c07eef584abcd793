/* The partial link (ld -r) of everything that stays resident into one
 * object whose sections say so by name: com.ld places .resident.* below
 * the transient part and check-resident.py finds the resident part by the
 * same names, wherever the sources and the build lie on disk. Section
 * groups are dissolved (--force-group-allocation), so an inline function
 * from a header that resident code uses is resident code too.
 *
 * The keyword table goes in a section of its own, which com.ld puts last:
 * only the loaded entries are kept. */
SECTIONS
{
    .resident.table : { *(.bss.keyword_table) }
    .resident.header : { *(.resident.header) }
    .resident.text : { *(.text .text.*) }
    .resident.data : { *(.rodata .rodata.* .data .data.*) }
    .resident.bss : { *(.bss .bss.* COMMON) }
}
