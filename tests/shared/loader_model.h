// The loader's word rules read plainly, as a model to hold the loader to:
// the table and the echo a keyword file gives. The loader fuzz target
// holds the program's loader to it on the test bed, and the DOS scenarios
// the real KROMALT.COM (through tests/dos/oracles.cpp).
#pragma once

#include <stdint.h>
#include <stddef.h>
#include <string>
#include <vector>

#include "keywords/keyword_table.h"
#include "keywords/white_space.h"
#include "platform/file_stream.h"

namespace loader_model {

struct word { std::string text; size_t end; };

// A word as the program keeps it: cut at a NUL and to the field's size.
inline std::string kept(const std::string &w, size_t size)
{
    return w.substr(0, w.find('\0')).substr(0, size - 1);
}

struct expectation {
    std::vector<std::vector<std::string>> table;
    std::string echo;   // LF line ends
};

inline expectation expected_load(const uint8_t *file, size_t size, bool device)
{
    // A device gives at most device_byte_limit bytes; asked for more, it
    // is cut rather than ended.
    size_t seen = size;
    bool may_cut = false;
    if (device && size >= device_byte_limit) {
        seen = device_byte_limit;
        may_cut = true;
    }
    std::vector<word> words;
    for (size_t i = 0; i < seen;) {
        if (is_white_space(file[i])) {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < seen && !is_white_space(file[i]))
            ++i;
        words.push_back({std::string((const char *)file + start, i - start), i});
    }

    expectation e;
    size_t at = 0;
    for (;;) {
        if (e.table.size() == keyword_capacity) {
            bool more = at < words.size();
            if (more && kept(words[at].text, keyword_text_size) == "\x1A")
                more = at + 1 < words.size();
            if (more)
                e.echo += "keyword table full, rest of file ignored\n";
            break;
        }
        size_t left = words.size() - at;
        // The group's read reaches the end of what was seen when fewer
        // than three words remain, or when its last word ends there.
        bool reached_end = left < 3 || words[at + 2].end == seen;
        if (reached_end && may_cut) {
            e.echo += "keyword file too long, rest ignored\n";
            break;
        }
        if (left == 0)
            break;
        std::string k = kept(words[at].text, keyword_text_size);
        if (left < 3) {
            if (left == 1 && k == "\x1A")
                break;
            e.echo += "incomplete last group ignored: " + k;
            if (left == 2)
                e.echo += " " + kept(words[at + 1].text, color_name_size);
            e.echo += "\n";
            break;
        }
        std::vector<std::string> group = {k, kept(words[at + 1].text, color_name_size),
                                          kept(words[at + 2].text, color_name_size)};
        e.echo += group[0] + " " + group[1] + " " + group[2] + "\n";
        e.table.push_back(group);
        at += 3;
    }
    return e;
}

} // namespace loader_model
