// The figures the package states (build/figures.txt, which tools/figures.py
// works out from the link map and the loader on the test bed) against the
// real KROMALT.COM: the paragraphs its keep call asks for with the example
// keyword file and with a full table, the keywords each stores, and the
// file's size. A test of `make check`.
//
//   emu_figures EXAMPLE_KEYWORDS.TXT FIGURES.TXT
#include "machine.h"

#include <cstdio>
#include <map>
#include <sstream>

using namespace emu;

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: emu_figures EXAMPLE_KEYWORDS.TXT FIGURES.TXT\n");
        return 2;
    }
    const std::string example = file_text(argv[1]);
    const Kept with_example = kept_with(example), at_most = kept_with(full_keyword_file());
    std::ifstream com(KROMALT_COM, std::ios::binary | std::ios::ate);
    const std::map<std::string, long> measured = {
        {"com_bytes", (long)com.tellg()},
        {"example_keywords", with_example.keywords},
        {"kept_example_paragraphs", with_example.paragraphs},
        {"most_keywords", at_most.keywords},
        {"kept_most_paragraphs", at_most.paragraphs},
    };
    std::map<std::string, long> stated;
    std::istringstream lines(file_text(argv[2]));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name;
        long value;
        if (line.rfind("#", 0) != 0 && words >> name >> value)
            stated[name] = value;
    }
    bool same = !example.empty();
    for (const auto &[name, value] : measured) {
        const auto found = stated.find(name);
        const bool agree = found != stated.end() && found->second == value;
        std::printf("%-24s emulator %6ld  %s %6ld%s\n", name.c_str(), value, argv[2],
                    found == stated.end() ? -1 : found->second, agree ? "" : "  DIFFERS");
        same = same && agree;
    }
    return same && !::testing::Test::HasFailure() ? 0 : 1;
}
