#include "checker/color_advice.h"
#include "keywords/color_names.h"
#include "keywords/keyword_table.h"

namespace {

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
enum : uint8_t { longest = 40, names_longest = color_name_size - 1 };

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

// A colour name of the table in the lower case the words are folded to.
void lower_name(uint8_t row, char name[color_name_size])
{
    const char *p = color_names[row].name;
    uint8_t n = 0;
    for (; p[n] != '\0' && n + 1 < color_name_size; ++n)
        name[n] = p[n] >= 'A' && p[n] <= 'Z' ? (char)(p[n] - 'A' + 'a') : p[n];
    name[n] = '\0';
}

// A colour in other words: an alias or a plain name, after any prefixes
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
        for (uint8_t row = 0; row < color_count; ++row) {
            char name[color_name_size];
            lower_name(row, name);
            if (color_names[row].value <= 0x07u && same(text, name)) {
                *value = (uint8_t)(color_names[row].value | adds);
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
    for (uint8_t row = 0; row < color_count; ++row) {
        if (color_names[row].value == value) {
            lower_name(row, name);
            return;
        }
    }
}

namespace {

uint8_t meant_colors(const uint8_t *word, uint16_t length, uint8_t meant[3], bool slips)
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
    char name[color_name_size];
    for (uint8_t row = 0; row < color_count; ++row) {
        lower_name(row, name);
        if (same(text, name)) {
            meant[0] = color_names[row].value;
            return 1;
        }
    }
    if (read_other_name(text, &meant[0]))
        return 1;
    if (!slips)
        return 0;

    // A slip of the keys: one edit for a short word, two for a longer.
    uint8_t allowed = n <= 4 ? 1 : 2, best = (uint8_t)(allowed + 1), count = 0;
    for (uint8_t row = 0; row < color_count; ++row) {
        lower_name(row, name);
        const uint8_t d = edit_distance(text, name), value = color_names[row].value;
        if (d > allowed)
            continue;
        if (d < best)
            count = 0, best = d;
        bool named = false;   // a synonym's value is suggested once
        for (uint8_t m = 0; m < count; ++m)
            named |= meant[m] == value;
        if (d == best && count < 3 && !named)
            meant[count++] = value;
    }
    return count;
}

} // namespace

uint8_t likely_colors(const uint8_t *word, uint16_t length, uint8_t meant[3])
{
    return meant_colors(word, length, meant, true);
}

bool color_in_other_words(const uint8_t *word, uint16_t length, uint8_t *value)
{
    uint8_t meant[3];
    if (meant_colors(word, length, meant, false) == 0)
        return false;
    *value = meant[0];
    return true;
}
