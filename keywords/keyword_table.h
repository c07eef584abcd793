// The keyword file's contents as start-up sees them. The part the pass
// reads lives in resident/.
#pragma once

#include <stdint.h>
#include "platform/file_stream.h"
#include "resident/resident.h"

enum : uint8_t {
    color_name_size = 12,     // 11 characters and the NUL
};

// The keyword file, left open by the loader for start-up to close; null
// when the open failed.
extern file_stream *keyword_stream;

void load_keyword_file(const char *keyword_filename);

// The groups of a stream its caller opened (and closes), into the table,
// echoed and reported as load_keyword_file does: for the checker, which
// reads the file again itself.
void load_keyword_stream(file_stream *stream);

// The loader hands each group's colour names over as it stores the group
// as entry `entry`: they become the entry's attributes at once (an
// unmatched name gives 0), so that the start needs no room for 64 of them.
void resolve_colors(uint8_t entry, const char *fore_name, const char *back_name);

// Looks a colour name up, ignoring ASCII case; false when none matches.
bool lookup_color(const char *name, uint8_t *value);
