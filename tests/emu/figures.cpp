// The figures the package states, measured on the real KROMALT.COM: the
// memory its keep call asks for with the example keyword file and with a
// full table, and the file's size. `make dist` writes them into
// FILE_ID.DIZ, `make bench` prints them, and a test holds the README to
// them.
//
//   emu_figures EXAMPLE_KEYWORDS.TXT OUT.TXT
#include "machine.h"

#include <cstdio>
#include <sstream>

using namespace emu;

namespace {

struct Kept {
    int paragraphs = -1;
    int keywords = 0;   // the echo's lines after the banner
};

Kept kept_with(const std::string &keyword_file)
{
    Machine m(" K.TXT");
    m.files["K.TXT"] = keyword_file;
    m.untrace();
    m.run();
    Kept k;
    k.paragraphs = m.kept_paragraphs;
    std::istringstream echo(m.output);
    std::string line;
    std::getline(echo, line);   // the banner
    while (std::getline(echo, line))
        ++k.keywords;
    return k;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: emu_figures EXAMPLE_KEYWORDS.TXT OUT.TXT\n");
        return 2;
    }
    std::ifstream example_file(argv[1], std::ios::binary);
    const std::string example((std::istreambuf_iterator<char>(example_file)), {});
    std::string full;
    for (int i = 0; i < 32; ++i)
        full += "keyword_of_21_chars_" + std::string(1, (char)('A' + i % 26)) + " +white red\r\n";
    const Kept with_example = kept_with(example), at_most = kept_with(full);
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
