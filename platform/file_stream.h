// A read-only byte stream over a DOS file handle, buffered in 512 bytes.
// Bytes arrive untranslated: no CR LF folding, no end-of-file byte.
#pragma once

#include <stdint.h>

enum : uint16_t { stream_buffer_size = 512 };
enum : int16_t { end_of_stream = -1 };

struct file_stream {
    uint16_t handle;
    uint16_t filled;
    uint16_t next;
    bool at_end;
    char buffer[stream_buffer_size];
};

// Opens for reading in binary mode; a character device is switched to raw
// mode so that it passes every byte. False when DOS refused the open.
bool stream_open(file_stream *stream, const char *path);

// The next byte as 0..255, or end_of_stream. A read error counts as the end.
int16_t stream_get(file_stream *stream);

// A null stream is accepted and does nothing.
void stream_close(file_stream *stream);
