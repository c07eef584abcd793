#include "keywords/keyword_table.h"

file_stream *keyword_stream;

// Weak: a program that keeps the names links kept_names.cpp's instead.
__attribute__((weak)) void store_color_names(uint8_t entry, const char *fore_name, const char *back_name)
{
    resolve_colors(entry, fore_name, back_name);
}
