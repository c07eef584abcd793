/*
 * Turns colour names into attribute bytes by a linear search, and stores a group's pair in its
 * table entry.
 */
#include "keywords/color_names.h"
#include "keywords/keyword_table.h"
#include "platform/strings.h"

bool lookup_color(const char *name, uint8_t *value)
{
    for (const color_name &c : color_names) {
        if (equal_ignoring_case(name, c.name)) {
            *value = c.value;
            return true;
        }
    }
    return false;
}

void resolve_colors(uint8_t entry, const char *fore_name, const char *back_name)
{
    // A miss writes nothing, so the attribute keeps its earlier value.
    lookup_color(fore_name, &keyword_table[entry].fore_attr);
    lookup_color(back_name, &keyword_table[entry].back_attr);
}
