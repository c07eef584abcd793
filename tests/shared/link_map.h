// The symbols of a link map (KROMALT.map): name to value, for the tests
// that hold the real program's layout. A symbol's line is blanks, its
// value in hex, blanks, its name and nothing or an assignment after it.
#pragma once

#include <stdint.h>

#include <fstream>
#include <map>
#include <cctype>
#include <sstream>
#include <string>

inline std::map<std::string, uint32_t> link_map_symbols(const char *path)
{
    std::map<std::string, uint32_t> symbols;
    std::ifstream map(path);
    std::string text;
    while (std::getline(map, text)) {
        if (text.empty() || (text[0] != ' ' && text[0] != '\t'))
            continue;
        std::istringstream words(text);
        std::string value, name, rest;
        if (!(words >> value >> name) || value.rfind("0x", 0) != 0 || value.size() < 3 ||
            value.find_first_not_of("0123456789abcdef", 2) != std::string::npos)
            continue;
        if (!(std::isalpha((unsigned char)name[0]) || name[0] == '_') ||
            name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") !=
                std::string::npos)
            continue;
        if (words >> rest && rest != "=")
            continue;
        symbols[name] = (uint32_t)std::stoul(value, nullptr, 16);
    }
    return symbols;
}
