// The resident part's header, placed by com.ld right after the jump at
// 100h: the layout of resident_header (resident/header.h), which the
// remover reads in a resident copy. Keep the two in step.
//
// old_tick_vector is the header's last field: the one saved vector of a
// copy lies where another program can find it.

    .section .resident.header, "aw"
    .globl resident_header, old_tick_vector
resident_header:
    .ascii "KROMAL"
    .byte 1                     // resident_layout_version
    .word tick_entry
old_tick_vector:
    .word 0, 0                  // offset, segment: set by the start-up
    .section .note.GNU-stack, "", @progbits   // no executable stack wanted
