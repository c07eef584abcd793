// The costliest screens for a keyword, searched for: every screen that
// repeats one pattern of up to N characters (default 7) drawn from the
// keyword's own and one other, each ticked once through the real
// KROMALT.COM in the emulator. Prints the most instructions a cell and the
// most page reads, with the pattern that took them. Not part of
// `make check`: a keyword of many distinct characters takes minutes.
//
//   emu_worst_patterns KEYWORD [N]
#include "machine.h"

#include <cstdio>

using namespace emu;

namespace {

struct Counter {
    uint64_t instructions = 0, reads = 0;
    bool on = false;
    uint32_t stop = linear(old_vector_segment, 0);
};

void on_code(uc_engine *, uint64_t address, uint32_t, Counter *c)
{
    if (address == c->stop)
        c->on = false;
    if (c->on)
        ++c->instructions;
}

void on_read(uc_engine *, uc_mem_type, uint64_t, int, int64_t, Counter *c)
{
    if (c->on)
        ++c->reads;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: emu_worst_patterns KEYWORD [N]\n");
        return 2;
    }
    const std::string keyword = argv[1];
    const int longest = argc > 2 ? std::atoi(argv[2]) : 7;
    Machine m(" KW.TXT");
    m.files["KW.TXT"] = keyword + " +white red\r\n";
    m.untrace();
    m.run();
    if (m.kept_paragraphs <= 0) {
        std::fprintf(stderr, "KROMALT did not go resident\n");
        return 1;
    }
    Counter c;
    uc_hook hooks[2];
    uc_hook_add(m.uc, &hooks[0], UC_HOOK_CODE, (void *)on_code, &c, 1, 0);
    uc_hook_add(m.uc, &hooks[1], UC_HOOK_MEM_READ, (void *)on_read, &c, page_start, page_start + page_bytes - 1);

    std::string alphabet;
    for (char ch : keyword)
        if (alphabet.find(ch) == std::string::npos)
            alphabet += ch;
    alphabet += alphabet.find('x') == std::string::npos ? 'x' : '#';
    double worst = 0;
    uint64_t most_reads = 0;
    std::string worst_pattern, most_reads_pattern;
    for (int length = 1; length <= longest; ++length) {
        uint64_t patterns = 1;
        for (int i = 0; i < length; ++i)
            patterns *= alphabet.size();
        for (uint64_t n = 0; n < patterns; ++n) {
            std::string pattern;
            for (uint64_t v = n; (int)pattern.size() < length; v /= alphabet.size())
                pattern += alphabet[v % alphabet.size()];
            Page page(page_bytes);
            for (uint32_t i = 0; i < page_cells; ++i) {
                page[2 * i] = (uint8_t)pattern[i % pattern.size()];
                page[2 * i + 1] = 0x07;
            }
            m.write_page(page);
            c.instructions = c.reads = 0;
            c.on = true;
            m.tick(foreground_registers());
            const double per_cell = (double)c.instructions / (double)page_cells;
            if (per_cell > worst)
                worst = per_cell, worst_pattern = pattern;
            if (c.reads > most_reads)
                most_reads = c.reads, most_reads_pattern = pattern;
        }
    }
    std::printf("%s: at most %.2f instructions a cell (\"%s\" over and over), %llu page reads (\"%s\")\n",
                keyword.c_str(), worst, worst_pattern.c_str(), (unsigned long long)most_reads,
                most_reads_pattern.c_str());
    return 0;
}
