// The checker's table of mistaken files for the DOS runners
// (checker_scenarios.py): every row as one line of JSON, its texts as
// hexadecimal bytes, so that DOSBox and FreeDOS hold KROMCHK.COM to the
// very rows kromalt-check and the emulator are held to.
#include <cstdio>
#include <string>

#include "tests/shared/checker_cases.h"

namespace {

std::string hex(const std::string &bytes)
{
    std::string text;
    char two[3];
    for (unsigned char b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        text += two;
    }
    return "\"" + text + "\"";
}

std::string hex_list(const std::vector<std::string> &texts)
{
    std::string list;
    for (const std::string &t : texts)
        list += (list.empty() ? "" : ", ") + hex(t);
    return "[" + list + "]";
}

} // namespace

int main()
{
    for (const checker_table::file_case &c : checker_table::file_cases)
        std::printf("{\"name\": \"%s\", \"content\": %s, \"status\": %d, \"wanted\": %s, "
                    "\"unwanted\": %s, \"all\": %s}\n",
                    c.name, hex(c.content).c_str(), c.status, hex_list(c.wanted).c_str(),
                    hex_list(c.unwanted).c_str(), c.all ? "true" : "false");
    return 0;
}
