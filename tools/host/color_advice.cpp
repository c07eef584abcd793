#include "color_advice.h"

#include <algorithm>

namespace {

const char *const base_names[8] = {
    "black", "blue", "green", "cyan", "red", "magenta", "yellow", "white",
};

// The four forms of each base colour, in the table's order.
struct form {
    const char *prefix;
    uint8_t adds;
};
const form forms[4] = {{"", 0x00}, {"+", 0x08}, {"b", 0x80}, {"+b", 0x88}};

// Names people give the same colours: the palette's own (06h shows as
// brown, 07h as light grey, 08h as dark grey) and the web's dark ones.
struct alias {
    const char *name;
    uint8_t value;
};
const alias aliases[] = {
    {"brown", 0x06},     {"grey", 0x07},      {"gray", 0x07},     {"lightgrey", 0x07},
    {"lightgray", 0x07}, {"silver", 0x07},    {"darkgrey", 0x08}, {"darkgray", 0x08},
    {"purple", 0x05},    {"navy", 0x01},      {"teal", 0x03},     {"maroon", 0x04},
};

// Words in front of a colour. "dark" is the consoles' word for the plain
// colour, as in "darkred" for 04h; "darkgrey" is an alias of its own.
struct prefix {
    const char *text;
    uint8_t adds;
};
const prefix prefixes[] = {
    {"blinking", 0x80}, {"blink", 0x80}, {"bright", 0x08}, {"light", 0x08}, {"dark", 0x00},
};

std::string normalized(const std::string &word)
{
    std::string text;
    for (char c : word) {
        if (c == '-' || c == '_' || c == ' ')
            continue;
        text += c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
    }
    return text;
}

bool starts_with(const std::string &text, const char *start)
{
    return text.compare(0, std::char_traits<char>::length(start), start) == 0;
}

// A colour in other words: an alias or a base name, after any prefixes.
bool read_other_name(const std::string &text, uint8_t *value)
{
    for (const alias &a : aliases) {
        if (text == a.name) {
            *value = a.value;
            return true;
        }
    }
    for (uint8_t i = 0; i < 8; ++i) {
        if (text == base_names[i]) {
            *value = i;
            return true;
        }
    }
    for (const prefix &p : prefixes) {
        size_t n = std::char_traits<char>::length(p.text);
        uint8_t rest;
        if (text.size() > n && starts_with(text, p.text) && read_other_name(text.substr(n), &rest)) {
            *value = (uint8_t)(rest | p.adds);
            return true;
        }
    }
    return false;
}

// Edits that turn one text into the other: a byte inserted, dropped,
// changed, or two neighbours swapped.
size_t edit_distance(const std::string &a, const std::string &b)
{
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

} // namespace

std::string color_name_of(uint8_t value)
{
    for (const form &f : forms)
        if ((value & ~0x07u) == f.adds)
            return std::string(f.prefix) + base_names[value & 0x07u];
    return "";
}

std::vector<uint8_t> likely_colors(const std::string &word)
{
    std::string text = normalized(word);
    if (text.empty())
        return {};
    uint8_t value;
    for (const form &f : forms)
        for (uint8_t i = 0; i < 8; ++i)
            if (text == std::string(f.prefix) + base_names[i])
                return {(uint8_t)(i | f.adds)};
    if (read_other_name(text, &value))
        return {value};

    // A slip of the keys: one edit for a short word, two for a longer.
    size_t allowed = text.size() <= 4 ? 1 : 2, best = allowed + 1;
    std::vector<uint8_t> closest;
    for (const form &f : forms) {
        for (uint8_t i = 0; i < 8; ++i) {
            size_t d = edit_distance(text, std::string(f.prefix) + base_names[i]);
            if (d > allowed)
                continue;
            if (d < best)
                closest.clear(), best = d;
            if (d == best && closest.size() < 3)
                closest.push_back((uint8_t)(i | f.adds));
        }
    }
    return closest;
}
