// The echo KROMALT.COM gives for a keyword file read from disk, by the
// loader's model (tests/shared/loader_model.h), for the DOS scenarios:
//
//   loader_echo FILE      the echo after the banner, CR LF line ends
//   loader_echo --fields  the keyword's and a colour name's field sizes
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/shared/loader_model.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: loader_echo FILE | --fields\n");
        return 2;
    }
    if (std::string(argv[1]) == "--fields") {
        std::printf("%d %d\n", (int)keyword_text_size, (int)color_name_size);
        return 0;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "loader_echo: cannot read %s\n", argv[1]);
        return 2;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    const std::string echo =
        loader_model::expected_load((const uint8_t *)bytes.data(), bytes.size(), false).echo;
    for (char c : echo) {
        if (c == '\n')
            std::fputc('\r', stdout);
        std::fputc(c, stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
