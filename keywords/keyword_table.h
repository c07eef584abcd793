// The keyword file's contents as start-up sees them. The part the pass
// reads lives in resident/; the colour names are needed only until
// resolve_colors has turned them into attributes.
#pragma once

#include <stdint.h>
#include "platform/file_stream.h"
#include "resident/resident.h"

enum : uint8_t {
    color_name_size = 12,     // 11 characters and the NUL
};

// Entry i belongs to entry i of keyword_table.
struct keyword_color_names {
    char fore_name[keyword_capacity][color_name_size];
    char back_name[keyword_capacity][color_name_size];
};

extern keyword_color_names keyword_names;

// The keyword file, left open by the loader; null when the open failed.
extern file_stream *keyword_stream;

void load_keyword_file(const char *keyword_filename);
void resolve_colors();

// Looks a colour name up, ignoring ASCII case; false when none matches.
bool lookup_color(const char *name, uint8_t *value);
