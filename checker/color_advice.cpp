#include "checker/color_advice.h"

const char *const palette_names[16] = {
    "black",     "blue",       "green",       "cyan",
    "red",       "magenta",    "brown",       "light grey",
    "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",   "white",
};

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

// Longer words are no colour anyone meant.
enum : uint8_t { longest = 40, names_longest = 12 };

bool same(const char *a, const char *b)
{
    for (; *a == *b; ++a, ++b)
        if (*a == '\0')
            return true;
    return false;
}

// `text` begins with `start`: the length of `start`, or 0.
uint8_t starts_with(const char *text, const char *start)
{
    uint8_t n = 0;
    for (; start[n] != '\0'; ++n)
        if (text[n] != start[n])
            return 0;
    return n;
}

// A colour in other words: an alias or a base name, after any prefixes
// (no prefix is the start of a later one's rest, so the first that
// matches is the one).
bool read_other_name(const char *text, uint8_t *value)
{
    uint8_t adds = 0;
    for (;;) {
        for (const alias &a : aliases) {
            if (same(text, a.name)) {
                *value = (uint8_t)(a.value | adds);
                return true;
            }
        }
        for (uint8_t i = 0; i < 8; ++i) {
            if (same(text, base_names[i])) {
                *value = (uint8_t)(i | adds);
                return true;
            }
        }
        uint8_t n = 0;
        for (const prefix &p : prefixes) {
            n = starts_with(text, p.text);
            if (n != 0 && text[n] != '\0') {
                adds = (uint8_t)(adds | p.adds);
                break;
            }
            n = 0;
        }
        if (n == 0)
            return false;
        text += n;
    }
}

uint8_t length_of(const char *s)
{
    uint8_t n = 0;
    while (s[n] != '\0')
        ++n;
    return n;
}

uint8_t smallest(uint8_t a, uint8_t b)
{
    return a < b ? a : b;
}

// Edits that turn one text into the other: a byte inserted, dropped,
// changed, or two neighbours swapped.
uint8_t edit_distance(const char *a, const char *b)
{
    const uint8_t la = length_of(a), lb = length_of(b);
    uint8_t d[longest + 1][names_longest + 1];
    for (uint8_t i = 0; i <= la; ++i)
        d[i][0] = i;
    for (uint8_t j = 0; j <= lb; ++j)
        d[0][j] = j;
    for (uint8_t i = 1; i <= la; ++i) {
        for (uint8_t j = 1; j <= lb; ++j) {
            uint8_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = smallest(smallest((uint8_t)(d[i - 1][j] + 1), (uint8_t)(d[i][j - 1] + 1)),
                               (uint8_t)(d[i - 1][j - 1] + change));
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = smallest(d[i][j], (uint8_t)(d[i - 2][j - 2] + 1));
        }
    }
    return d[la][lb];
}

} // namespace

void color_name_of(uint8_t value, char *name)
{
    name[0] = '\0';
    for (const form &f : forms) {
        if ((value & ~0x07u) != f.adds)
            continue;
        uint8_t n = 0;
        for (const char *p = f.prefix; *p != '\0'; ++p)
            name[n++] = *p;
        for (const char *p = base_names[value & 0x07u]; *p != '\0'; ++p)
            name[n++] = *p;
        name[n] = '\0';
    }
}

uint8_t likely_colors(const uint8_t *word, uint16_t length, uint8_t meant[3])
{
    char text[longest + 1];
    uint8_t n = 0;
    for (uint16_t i = 0; i < length; ++i) {
        char c = (char)word[i];
        if (c == '-' || c == '_' || c == ' ')
            continue;
        if (n == longest)
            return 0;
        text[n++] = c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
    }
    text[n] = '\0';
    if (n == 0)
        return 0;
    char name[names_longest];
    for (uint8_t v = 0; v < 0x90; ++v) {
        color_name_of(v, name);
        if (name[0] != '\0' && same(text, name)) {
            meant[0] = v;
            return 1;
        }
    }
    if (read_other_name(text, &meant[0]))
        return 1;

    // A slip of the keys: one edit for a short word, two for a longer.
    uint8_t allowed = n <= 4 ? 1 : 2, best = (uint8_t)(allowed + 1), count = 0;
    for (const form &f : forms) {
        for (uint8_t i = 0; i < 8; ++i) {
            color_name_of((uint8_t)(i | f.adds), name);
            uint8_t d = edit_distance(text, name);
            if (d > allowed)
                continue;
            if (d < best)
                count = 0, best = d;
            if (d == best && count < 3)
                meant[count++] = (uint8_t)(i | f.adds);
        }
    }
    return count;
}
