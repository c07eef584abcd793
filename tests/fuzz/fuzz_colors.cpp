// Colour lookup: any name of up to 11 bytes gives the table's value or
// no match, and through resolve_colors the value or black. The names
// themselves are held to the documented 32 by the host tests.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "keywords/color_names.h"
#include "keywords/keyword_table.h"

namespace {

// The lookup's rule over the program's own rows: the first row whose
// name is the same text but for the case of ASCII letters.
int expected_value(const std::string &name)
{
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; };
    for (const color_name &row : color_names) {
        const std::string candidate = row.name;
        bool same = candidate.size() == name.size();
        for (size_t i = 0; same && i < name.size(); ++i)
            same = fold(candidate[i]) == fold(name[i]);
        if (same)
            return row.value;
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 2 * (color_name_size - 1))
        return -1;
    // The first up to 11 bytes are the foreground name, the rest the background.
    size_t fore_size = size < color_name_size - 1 ? size : color_name_size - 1;
    char fore[color_name_size] = {}, back[color_name_size] = {};
    std::memcpy(fore, data, fore_size);
    std::memcpy(back, data + fore_size, size - fore_size);

    for (const char *name : {fore, back}) {
        int want = expected_value(name);   // stops at a NUL, as the program does
        uint8_t value = 0x5A;
        bool found = lookup_color(name, &value);
        FUZZ_CHECK(found == (want >= 0), "\"%s\"", name);
        FUZZ_CHECK(value == (found ? want : 0x5A), "\"%s\": %02X", name, value);
    }

    std::memset(&keyword_table, 0, sizeof keyword_table);
    resolve_colors(1, fore, back);
    int fore_want = expected_value(fore), back_want = expected_value(back);
    FUZZ_CHECK(keyword_table[1].fore_attr == (fore_want < 0 ? 0 : fore_want), "\"%s\"", fore);
    FUZZ_CHECK(keyword_table[1].back_attr == (back_want < 0 ? 0 : back_want), "\"%s\"", back);
    for (int i = 0; i < keyword_capacity; ++i)
        FUZZ_CHECK(i == 1 || (keyword_table[i].fore_attr == 0 && keyword_table[i].back_attr == 0),
                   "entry %d written", i);
    return 0;
}
