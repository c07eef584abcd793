#include "cp437.h"


std::string utf8_of(uint32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += (char)c;
    } else if (c < 0x800) {
        out += (char)(0xC0 | c >> 6);
        out += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += (char)(0xE0 | c >> 12);
        out += (char)(0x80 | ((c >> 6) & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    } else {
        out += (char)(0xF0 | c >> 18);
        out += (char)(0x80 | ((c >> 12) & 0x3F));
        out += (char)(0x80 | ((c >> 6) & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    }
    return out;
}

std::string cp437_to_utf8(const std::string &bytes)
{
    std::string out;
    for (unsigned char b : bytes)
        out += utf8_of(cp437_unicode[b]);
    return out;
}

size_t utf8_sequence(const std::string &text, size_t at, uint32_t *code_point)
{
    return utf8_sequence((const uint8_t *)text.data(), text.size(), at, code_point);
}
