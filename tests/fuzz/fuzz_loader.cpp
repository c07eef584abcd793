// The loader on any file bytes, run whole on the test bed from the
// program's entry. The first byte chooses how the file is served: bits
// 0-1 the largest read (no limit, 1, 3 or 200 bytes), bit 2 a character
// device, bit 3 a console on standard output, bit 4 no such file; the
// rest is the file.
//
// Checked: at most keyword_capacity entries; every field NUL-terminated
// within its size with only zeros after the NUL; entries past
// keyword_count empty; the table and the echo exactly what a plain
// reading of the word rules gives (tests/shared/loader_model.h), one echo
// line per stored entry.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "tests/bed/sim.h"
#include "keywords/keyword_table.h"
#include "tests/shared/loader_model.h"
#include "tests/shared/sim_helpers.h"

namespace {

using loader_model::expectation;
using loader_model::expected_load;

// NUL-terminated within the field, nothing but zeros after the NUL.
void check_field(const char *field, size_t size, const std::string &want, int entry, const char *what)
{
    const char *nul = (const char *)std::memchr(field, '\0', size);
    FUZZ_CHECK(nul != nullptr, "entry %d: %s not NUL-terminated", entry, what);
    for (const char *p = nul; p < field + size; ++p)
        FUZZ_CHECK(*p == '\0', "entry %d: %s has a byte after its NUL", entry, what);
    FUZZ_CHECK(std::string(field, nul) == want, "entry %d: %s is \"%s\", expected \"%s\"", entry,
               what, std::string(field, nul).c_str(), want.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return -1;
    static const uint16_t read_limits[4] = {0, 1, 3, 200};
    uint8_t mode = data[0];
    sim_config config;
    config.command_tail = " K.TXT";
    bool missing = (mode & 16) != 0;
    sim_file &file = config.files[missing ? "OTHER.TXT" : "K.TXT"];
    file.bytes.assign(data + 1, data + size);
    file.char_device = (mode & 4) != 0;
    config.read_limit = read_limits[mode & 3];
    config.stdout_is_console = (mode & 8) != 0;

    sim_result r = sim_run(config);
    expectation want;
    if (missing)
        want.echo = "filename error\n";
    else
        want = expected_load(data + 1, size - 1, file.char_device);

    FUZZ_CHECK(r.end == sim_end::kept, "did not go resident");
    FUZZ_CHECK(keyword_count <= keyword_capacity, "keyword_count %u", keyword_count);
    FUZZ_CHECK(keyword_count == want.table.size(), "keyword_count %u, expected %zu",
               keyword_count, want.table.size());
    for (int i = 0; i < keyword_capacity; ++i) {
        bool stored = i < keyword_count;
        static const std::vector<std::string> empty = {"", "", ""};
        const std::vector<std::string> &e = stored ? want.table[i] : empty;
        check_field(keyword_table[i].keyword_text, keyword_text_size, e[0], i, "keyword_text");
        uint8_t value = 0;
        lookup_color(e[1].c_str(), &value);
        FUZZ_CHECK(keyword_table[i].fore_attr == value, "entry %d: fore_attr %02X", i,
                   keyword_table[i].fore_attr);
        value = 0;
        lookup_color(e[2].c_str(), &value);
        FUZZ_CHECK(keyword_table[i].back_attr == value, "entry %d: back_attr %02X", i,
                   keyword_table[i].back_attr);
    }
    const std::string output = banner_line + dos_lines(want.echo);
    FUZZ_CHECK(r.output == output, "echo differs:\n%s\nexpected:\n%s", r.output.c_str(), output.c_str());
    FUZZ_CHECK(sim_open_handles() == 0, "the keyword file was left open");
    return 0;
}
