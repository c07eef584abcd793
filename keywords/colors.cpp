/*
 * Turns colour names into attribute bytes by a linear search through two parallel arrays, and
 * stores the results in a keyword_table entry.
 */
#include "keywords/keyword_table.h"
#include "platform/strings.h"

enum : uint8_t { color_count = 32 };

// The order must match color_values, since only the position pairs a name with its value: "+bred"
// is at index 28, which gives 8Ch.
static const char *const color_names[color_count] = {
    "black",   "blue",    "green",    "cyan",    "red",    "magenta",    "yellow",    "white",
    "+black",  "+blue",   "+green",   "+cyan",   "+red",   "+magenta",   "+yellow",   "+white",
    "bblack",  "bblue",   "bgreen",   "bcyan",   "bred",   "bmagenta",   "byellow",   "bwhite",
    "+bblack", "+bblue",  "+bgreen",  "+bcyan",  "+bred",  "+bmagenta",  "+byellow",  "+bwhite",
};

// Plain, bright (+08h), blink (+80h), both (+88h).
static const uint8_t color_values[color_count] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
    0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,
    0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F,
};

bool lookup_color(const char *name, uint8_t *value)
{
    for (uint8_t j = 0; j < color_count; ++j) {
        if (equal_ignoring_case(name, color_names[j])) {
            *value = color_values[j];
            return true;
        }
    }
    return false;
}

// An unknown name leaves that attribute of the entry as it was, because lookup_color writes
// through its pointer only on a match. The two names are resolved independently.
void resolve_colors(uint8_t entry, const char *fore_name, const char *back_name)
{
    lookup_color(fore_name, &keyword_table[entry].fore_attr);
    lookup_color(back_name, &keyword_table[entry].back_attr);
}
