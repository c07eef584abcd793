/* Added to the host link's default script: the portable program's
 * zero-initialised statics in one section, so that the test bed can clear
 * them whole before each run, as the DOS entry clears its .bss. Whatever
 * static a portable file gains is covered without naming it. */
SECTIONS
{
    .kromalt_statics : {
        kromalt_statics_begin = .;
        */startup/*.o(.bss .bss.*)
        */keywords/*.o(.bss .bss.*)
        */resident/*.o(.bss .bss.*)
        */platform/strings.cpp.o(.bss .bss.*)
        */platform/text_out.cpp.o(.bss .bss.*)
        */platform/file_stream.cpp.o(.bss .bss.*)
        */platform/sim/resident_header.cpp.o(.bss .bss.*)
        kromalt_statics_end = .;
    }
}
INSERT AFTER .bss;
