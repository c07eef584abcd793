// What the DOS scenarios expect of KROMALT.COM, by the host's own
// models, so that the scenarios hold the real program to the same rules
// as the host's tests:
//
//   oracles echo FILE              the echo after the banner for a keyword
//                                  file read from disk (the loader's model,
//                                  tests/shared/loader_model.h), CR LF ends
//   oracles fields                 the keyword's and a colour name's field
//                                  sizes
//   oracles paint KEYWORD ATTR     the page on standard input, painted by
//                                  one reference pass (checker/
//                                  reference_pass.h) for KEYWORD (in
//                                  hexadecimal) in ATTR (hexadecimal), to
//                                  standard output
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "checker/reference_pass.h"
#include "tests/shared/loader_model.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: oracles echo FILE | fields | paint KEYWORD_HEX ATTR_HEX <PAGE >PAGE\n");
    return 2;
}

std::string read_all(std::istream &in)
{
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

} // namespace

int main(int argc, char **argv)
{
    const std::string command = argc >= 2 ? argv[1] : "";
    if (command == "fields" && argc == 2) {
        std::printf("%d %d\n", (int)keyword_text_size, (int)color_name_size);
        return 0;
    }
    if (command == "echo" && argc == 3) {
        std::ifstream file(argv[2], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "oracles: cannot read %s\n", argv[2]);
            return 2;
        }
        const std::string bytes = read_all(file);
        const std::string echo =
            loader_model::expected_load((const uint8_t *)bytes.data(), bytes.size(), false).echo;
        for (char c : echo) {
            if (c == '\n')
                std::fputc('\r', stdout);
            std::fputc(c, stdout);
        }
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (command == "paint" && argc == 4) {
        const std::string hex = argv[2];
        std::string keyword;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            keyword += (char)std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16);
        const uint8_t attr = (uint8_t)std::strtoul(argv[3], nullptr, 16);
        std::string page = read_all(std::cin);
        if (page.size() != text_page_bytes || keyword.empty() || keyword.find('\0') != std::string::npos) {
            std::fprintf(stderr, "oracles: paint wants a keyword and a page of %d bytes\n", (int)text_page_bytes);
            return 2;
        }
        reference_paint_page((uint8_t *)&page[0], keyword.c_str(), attr);
        std::fwrite(page.data(), 1, page.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return usage();
}
