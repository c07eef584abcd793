/*
 * Keeps an entry's two colour names for later reports and at once resolves them into attributes in
 * keyword_table.
 */
#include "keywords/kept_names.h"
#include "platform/strings.h"

keyword_color_names keyword_names;

void store_color_names(uint8_t entry, const char *fore_name, const char *back_name)
{
    string_copy(keyword_names.fore_name[entry], fore_name, color_name_size);
    string_copy(keyword_names.back_name[entry], back_name, color_name_size);
    resolve_colors(entry, fore_name, back_name);
}
