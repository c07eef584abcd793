// The keywords to highlight, filled once at start-up and read on every tick.
#pragma once

#include <stdint.h>
#include "platform/file_stream.h"

enum : uint8_t {
    // 48 resident bytes an entry; with one keyword a tick, 32 keywords
    // bring each back every 1.8 seconds.
    keyword_capacity = 32,
    keyword_text_size = 22,   // 21 characters and the NUL
    color_name_size = 12,     // 11 characters and the NUL
};

// Parallel arrays: entry i is element i of each.
struct keyword_table_t {
    char keyword_text[keyword_capacity][keyword_text_size];
    char fore_name[keyword_capacity][color_name_size];
    char back_name[keyword_capacity][color_name_size];
    uint8_t fore_attr[keyword_capacity];
    uint8_t back_attr[keyword_capacity];
};

extern keyword_table_t keyword_table;
extern uint8_t keyword_count;

// The keyword file, left open by the loader; null when the open failed.
extern file_stream *keyword_stream;

void load_keyword_file(const char *keyword_filename);
void resolve_colors();

// Looks a colour name up, ignoring ASCII case; false when none matches.
bool lookup_color(const char *name, uint8_t *value);
