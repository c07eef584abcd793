/* The portable program on the test bed, linked into one object (ld -r):
 * every zero-initialised static of it lands in one section, named
 * .kromalt_statics, which statics.ld gathers in the host link. So what is
 * the program's goes by the partial link, never by where a file lies.
 * Section groups (an inline function's copy) stay groups. */
SECTIONS
{
    .kromalt_statics : { *(.bss .bss.*) }
}
