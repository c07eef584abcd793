// Each group on its own: quotes, colour names, a blinking background, a
// keyword that cannot be seen (with the pair that shows it), a keyword
// stored twice. A group is a stored entry or, after a shift, a line as
// written (group_view).
#include "checker/color_advice.h"
#include "checker/palette.h"
#include "checker/rules.h"
#include "platform/strings.h"

namespace rules {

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

namespace {

// The text in the colour of the background, on any adapter or on one set
// to 16 background colours.
bool is_invisible(uint8_t attr)
{
    return (attr & 0x0F) == ((attr >> 4) & 0x07) || (attr & 0x0F) == attr >> 4;
}

// "is invisible: black on black (attribute 00h)", when it is.
bool put_invisibility(text_builder &t, uint8_t attr)
{
    if ((attr & 0x0F) == ((attr >> 4) & 0x07)) {
        put(t, " is invisible: ");
        put_colors_in_words(t, attr);
    } else if ((attr & 0x0F) == attr >> 4) {
        put(t, " is invisible on an adapter set to 16 background colours");
    } else {
        return false;
    }
    put(t, " (attribute ");
    put_hex(t, attr);
    put_char(t, ')');
    return true;
}

// Quotes are bytes like any other.
void check_quotes(const group_view &g)
{
    const char *keyword = g.keyword;
    const uint16_t length = string_length(keyword);
    const bool opens = length != 0 && keyword[0] == '"';
    const bool closes = length > (opens ? 1u : 0u) && keyword[length - 1] == '"';
    if (!opens && !closes)
        return;
    text_builder t = new_text();
    put(t, "keyword ");
    put_shown(t, keyword);
    if (opens && closes) {
        put(t, " is in double quotes, but a keyword file has no quotes: they are part of the keyword, "
               "which matches only where the screen shows them too");
        if (length > 2) {
            put(t, "; without them it is ");
            put_shown(t, (const uint8_t *)keyword + 1, (uint16_t)(length - 2));
        }
    }
    else if (opens)
        put(t, " begins with a double quote, but a keyword file has no quotes: the quote is part of "
               "the keyword, which matches only where the screen shows it too");
    else
        put(t, " ends with a double quote, but a keyword file has no quotes: the quote is part of "
               "the keyword, which matches only where the screen shows it too");
    add_finding(line_of(g.first), text_buffer);
}

// A name that is no colour, or longer than a name can be, is one finding:
// what KROMALT makes of it, the name probably meant and, when `g` is
// then invisible, that too.
void check_color_name(const group_view &g, uint16_t k, bool background, bool tell_invisible)
{
    char stored[color_name_size];
    stored_form(k, stored, color_name_size);
    const checker_word &w = word(k);
    const bool cut = w.length > color_name_size - 1u;
    uint8_t value;
    const bool known = lookup_color(stored, &value);
    if (known && !cut)
        return;
    text_builder t = new_text();
    put(t, background ? "background " : "foreground ");
    if (cut) {
        put(t, "name ");
        put_word(t, k);
        put(t, " is longer than 11 characters: it is cut to ");
        put_shown(t, stored);
        if (known) {
            add_finding(line_of(k), text_buffer);
            return;
        }
        put(t, ", which");
    } else {
        put_shown(t, stored);
    }
    put(t, " is no colour name: it counts as black");
    if (tell_invisible) {
        put(t, ", so keyword ");
        put_shown(t, g.keyword);
        put_invisibility(t, g.attribute);
    }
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

// Bit 3 of a background value lands in the attribute's bit 7; where the
// text is then invisible on an adapter set to 16 background colours, that
// is said here too.
bool check_blinking_background(const group_view &g)
{
    char name[color_name_size];
    stored_form((uint16_t)(g.first + 2), name, color_name_size);
    uint8_t value;
    if (!lookup_color(name, &value) || !(value & 0x08u))
        return false;
    char plain[color_name_size];
    color_name_of(value & 0x07u, plain);
    text_builder t = new_text();
    put(t, "background ");
    put_shown(t, name);
    put(t, " makes the text blink (attribute ");
    put_hex(t, g.attribute);
    put(t, ") or, on an adapter set to 16 background colours, gives it a bright background");
    const uint8_t attr = g.attribute;
    const bool invisible_there = (attr & 0x0F) == attr >> 4 && (attr & 0x0F) != ((attr >> 4) & 0x07);
    if (invisible_there) {
        put(t, ", on which keyword ");
        put_shown(t, g.keyword);
        put(t, " is invisible");
    }
    put(t, "; the plain form is \"");
    put(t, plain);
    put_char(t, '"');
    add_finding(line_of((uint16_t)(g.first + 2)), text_buffer);
    return invisible_there;
}

} // namespace

void check_group(const group_view &g)
{
    check_keyword_bytes(g);
    check_quotes(g);
    // Invisible through a name that is none: said in that name's finding,
    // the foreground's when both are (the text is black then).
    char name[color_name_size];
    uint8_t value;
    stored_form((uint16_t)(g.first + 1), name, color_name_size);
    const bool fore_known = lookup_color(name, &value);
    stored_form((uint16_t)(g.first + 2), name, color_name_size);
    const bool back_known = lookup_color(name, &value);
    const bool invisible = is_invisible(g.attribute);
    check_color_name(g, (uint16_t)(g.first + 1), false, invisible && !fore_known);
    check_color_name(g, (uint16_t)(g.first + 2), true, invisible && fore_known && !back_known);
    const bool said = check_blinking_background(g);
    if (!invisible || !fore_known || !back_known || said)
        return;
    text_builder t = new_text();
    put(t, "keyword ");
    put_shown(t, g.keyword);
    put_invisibility(t, g.attribute);
    // The nearest pair that shows it: the foreground bright (or not), the
    // background plain, or both.
    for (uint8_t change = 1; change <= 3; ++change) {
        const uint8_t fore = change & 1 ? (uint8_t)(g.fore ^ 0x08u) : g.fore;
        const uint8_t back = change & 2 ? (uint8_t)(g.back & 0x07u) : g.back;
        const uint8_t attr = painted_attribute(fore, back);
        if (is_invisible(attr) || (change & 2 && back == g.back))
            continue;
        char pair_name[color_name_size];
        put(t, "; with ");
        if (change & 1) {
            color_name_of(fore, pair_name);
            put(t, change == 3 ? "\"" : "foreground \"");
            put(t, pair_name);
            put(t, change == 3 ? "\" on " : "\" ");
        }
        if (change & 2) {
            color_name_of(back, pair_name);
            put(t, change == 3 ? "\"" : "background \"");
            put(t, pair_name);
            put(t, "\" ");
        }
        put(t, "it shows ");
        put_colors_in_words(t, attr);
        break;
    }
    add_finding(line_of(g.first), text_buffer);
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
