// The keyword file's contents as start-up sees them. The part the pass
// reads lives in resident/.
#pragma once

#include <stdint.h>
#include "platform/file_stream.h"
#include "resident/resident.h"

enum : uint8_t {
    color_name_size = 12,     // 11 characters and the NUL
};

// The keyword file, left open by the loader; null when the open failed.
extern file_stream *keyword_stream;

void load_keyword_file(const char *keyword_filename);

// The loader hands each group's colour names over as it stores the group
// as entry `entry`. KROMALT keeps no names: resolve_colors turns them into
// the entry's attributes at once (an unmatched name gives 0), so that the
// start needs no room for 64 of them. A program that keeps the names for
// other uses links a store of its own.
void store_color_names(uint8_t entry, const char *fore_name, const char *back_name);
void resolve_colors(uint8_t entry, const char *fore_name, const char *back_name);

// Looks a colour name up, ignoring ASCII case; false when none matches.
bool lookup_color(const char *name, uint8_t *value);
