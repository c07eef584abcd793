// The figures the package states, measured on the real KROMALT.COM: the
// memory its keep call asks for with the example keyword file and with a
// full table, and the file's size. `make dist` writes them into
// FILE_ID.DIZ, `make bench` prints them, and a test holds the README to
// them.
//
//   emu_figures EXAMPLE_KEYWORDS.TXT OUT.TXT
#include "machine.h"

#include <cstdio>

using namespace emu;

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: emu_figures EXAMPLE_KEYWORDS.TXT OUT.TXT\n");
        return 2;
    }
    const std::string example = file_text(argv[1]);
    const Kept with_example = kept_with(example), at_most = kept_with(full_keyword_file());
    std::ifstream com(KROMALT_COM, std::ios::binary | std::ios::ate);
    const long com_bytes = (long)com.tellg();
    if (example.empty() || with_example.paragraphs <= 0 || with_example.keywords <= 0 ||
        at_most.paragraphs <= 0 || at_most.keywords != 32 || com_bytes <= 0) {
        std::fprintf(stderr, "emu_figures: no figures (example %d paragraphs, %d keywords; full %d, %d)\n",
                     with_example.paragraphs, with_example.keywords, at_most.paragraphs, at_most.keywords);
        return 1;
    }
    std::FILE *out = std::fopen(argv[2], "w");
    if (!out)
        return 1;
    std::fprintf(out,
                 "# KROMALT.COM in the CPU emulator: the paragraphs its keep call asks for\n"
                 "com_bytes %ld\n"
                 "example_keywords %d\n"
                 "kept_example_paragraphs %d\n"
                 "most_keywords %d\n"
                 "kept_most_paragraphs %d\n",
                 com_bytes, with_example.keywords, with_example.paragraphs, at_most.keywords,
                 at_most.paragraphs);
    return std::fclose(out) == 0 && !::testing::Test::HasFailure() ? 0 : 1;
}
