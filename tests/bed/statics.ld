/* Added to the host link's default script: the portable program's
 * zero-initialised statics, one section since its partial link
 * (program.ld), between two symbols, so that the test bed can clear them
 * whole before each run, as the DOS entry clears its .bss. Whatever
 * static a portable file gains is covered without naming it. */
SECTIONS
{
    .kromalt_statics : {
        kromalt_statics_begin = .;
        *(.kromalt_statics)
        kromalt_statics_end = .;
    }
}
INSERT AFTER .bss;
