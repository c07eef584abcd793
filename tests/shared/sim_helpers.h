// Shared by the host tests: building runs on the test bed and reading them.
#pragma once

#include <string>
#include <vector>

#include "tests/bed/sim.h"
#include "startup/messages.h"

inline sim_config config_with(const std::string &tail,
                              const std::string &file_name = "",
                              const std::string &file_text = "")
{
    sim_config c;
    c.command_tail = tail;
    if (!file_name.empty())
        c.files[file_name].bytes.assign(file_text.begin(), file_text.end());
    return c;
}

// The service calls with the per-character and per-buffer ones left out,
// which leaves the order of the steps.
inline std::vector<std::string> steps(const sim_result &r)
{
    std::vector<std::string> out;
    for (const std::string &call : r.calls)
        if (call != "02" && call.rfind("3F", 0) != 0 && call.rfind("40", 0) != 0)
            out.push_back(call);
    return out;
}

// Text written with LF as the program writes it: CR LF on the way out.
inline std::string dos_lines(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

inline const std::string banner_line = dos_lines(banner_text);
