// Each group on its own: quotes, colour names, a blinking background, a
// keyword that cannot be seen, a keyword stored twice.
#include "checker/color_advice.h"
#include "checker/palette.h"
#include "checker/rules.h"
#include "platform/strings.h"

namespace rules {

namespace {

void put_colors_in_words(text_builder &t, uint8_t attr)
{
    put(t, palette_names[attr & 0x0F]);
    put(t, " on ");
    put(t, palette_names[(attr >> 4) & 0x07]);
    if (attr & 0x80)
        put(t, ", blinking");
}

// How a colour value looks in its place, for a suggestion.
void put_color_looks(text_builder &t, uint8_t value, bool background)
{
    if (background) {
        put(t, palette_names[value & 0x07u]);
        if (value & 0x08u)
            put(t, ", the text blinking");
        return;
    }
    put(t, palette_names[value & 0x0Fu]);
    if (value & 0x80u)
        put(t, ", blinking");
}

} // namespace

// Quotes are bytes like any other.
void check_quotes(uint8_t i)
{
    const char *keyword = keyword_table[i].keyword_text;
    const uint16_t length = string_length(keyword);
    const bool opens = length != 0 && keyword[0] == '"';
    const bool closes = length > (opens ? 1u : 0u) && keyword[length - 1] == '"';
    if (!opens && !closes)
        return;
    text_builder t = new_text();
    put(t, "keyword ");
    put_shown(t, keyword);
    if (opens && closes)
        put(t, " is in double quotes, but a keyword file has no quotes: they are part of the keyword, "
               "which matches only where the screen shows them too");
    else if (opens)
        put(t, " begins with a double quote, but a keyword file has no quotes: the quote is part of "
               "the keyword, which matches only where the screen shows it too");
    else
        put(t, " ends with a double quote, but a keyword file has no quotes: the quote is part of "
               "the keyword, which matches only where the screen shows it too");
    add_finding(line_of((uint16_t)(3u * i)), text_buffer);
}

void check_color_name(uint16_t k, bool background)
{
    char stored[color_name_size];
    stored_form(k, stored, color_name_size);
    const checker_word &w = word(k);
    const char *which = background ? "background" : "foreground";
    text_builder t = new_text();
    if (w.length > color_name_size - 1u) {
        put(t, which);
        put(t, " name ");
        put_word(t, k);
        put(t, " is longer than 11 characters: it is cut to ");
        put_shown(t, stored);
        add_finding(line_of(k), text_buffer);
    }
    uint8_t value;
    if (lookup_color(stored, &value))
        return;
    t = new_text();
    put(t, which);
    put_char(t, ' ');
    put_shown(t, stored);
    put(t, " is no colour name: it counts as black");
    uint8_t meant[3];
    const uint8_t n = likely_colors(w.bytes, w.length < checker_word_bytes ? w.length : (uint16_t)checker_word_bytes, meant);
    bool any = false;
    for (uint8_t m = 0; m < n; ++m) {
        char name[color_name_size];
        color_name_of(meant[m], name);
        uint8_t check;
        if (!lookup_color(name, &check) || check != meant[m])
            continue;   // only names the program takes
        put(t, any ? " or \"" : "; did you mean \"");
        put(t, name);
        put(t, "\" (");
        put_color_looks(t, meant[m], background);
        put_char(t, ')');
        any = true;
    }
    if (any)
        put_char(t, '?');
    add_finding(line_of(k), text_buffer);
}

// Bit 3 of a background value lands in the attribute's bit 7.
void check_blinking_background(uint8_t i)
{
    char name[color_name_size];
    stored_form((uint16_t)(3u * i + 2), name, color_name_size);
    uint8_t value;
    if (!lookup_color(name, &value) || !(value & 0x08u))
        return;
    char plain[color_name_size];
    color_name_of(value & 0x07u, plain);
    text_builder t = new_text();
    put(t, "background ");
    put_shown(t, name);
    put(t, " makes the text blink (attribute ");
    put_hex(t, attribute_of(i));
    put(t, ") or, on an adapter set to 16 background colours, gives it a bright background; "
           "the plain form is \"");
    put(t, plain);
    put_char(t, '"');
    add_finding(line_of((uint16_t)(3u * i + 2)), text_buffer);
}

void check_visibility(uint8_t i)
{
    const uint8_t attr = attribute_of(i);
    text_builder t = new_text();
    put(t, "keyword ");
    put_shown(t, keyword_table[i].keyword_text);
    if ((attr & 0x0F) == ((attr >> 4) & 0x07)) {
        put(t, " is invisible: ");
        put_colors_in_words(t, attr);
    } else if ((attr & 0x0F) == attr >> 4) {
        put(t, " is invisible on an adapter set to 16 background colours");
    } else {
        return;
    }
    put(t, " (attribute ");
    put_hex(t, attr);
    put_char(t, ')');
    add_finding(line_of((uint16_t)(3u * i)), text_buffer);
}

void check_stored_twice(uint8_t i)
{
    const char *keyword = keyword_table[i].keyword_text;
    for (uint8_t j = 0; j < i && keyword[0] != '\0'; ++j) {
        if (group_spoken_for[j] || !same_text(keyword, keyword_table[j].keyword_text))
            continue;
        text_builder t = new_text();
        put(t, "keyword ");
        put_shown(t, keyword);
        put(t, " is stored twice (first on line ");
        put_number(t, line_of((uint16_t)(3u * j)));
        put_char(t, ')');
        if (attribute_of(j) != attribute_of(i))
            put(t, ": its cells change colour with every round");
        add_finding(line_of((uint16_t)(3u * i)), text_buffer);
        return;
    }
}

} // namespace rules

void checker_colors_in_words(uint8_t attr, char *text, uint16_t size)
{
    text_builder t = start_text(text, size);
    rules::put_colors_in_words(t, attr);
}
