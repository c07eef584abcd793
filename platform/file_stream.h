// A read-only byte stream over a DOS file handle, buffered in 64 bytes:
// a keyword file is a few hundred bytes, and the start's memory is the
// user's.
// Bytes arrive untranslated: no CR LF folding, no end-of-file byte.
#pragma once

#include <stdint.h>

enum : uint16_t {
    stream_buffer_size = 64,
    // Some devices never end (NUL on some DOSes answers every read with
    // zeros). Far more than a full table of the longest words needs.
    device_byte_limit = 8192,
};
enum : int16_t { end_of_stream = -1 };

struct file_stream {
    uint16_t handle;
    uint16_t filled;
    uint16_t next;
    bool at_end;
    bool cut;                  // a device reached device_byte_limit
    uint16_t device_left;      // bytes a device may still give; files: unused
    bool is_device;
    char buffer[stream_buffer_size];
};

// Opens for reading in binary mode; a character device other than the
// console is switched to raw mode so that it passes every byte. False when
// DOS refused the open.
bool stream_open(file_stream *stream, const char *path);

// The next byte as 0..255, or end_of_stream. A read error counts as the
// end, and so does a character device's byte past device_byte_limit.
int16_t stream_get(file_stream *stream);

// Whether the stream ended at device_byte_limit rather than at its end.
inline bool stream_was_cut(const file_stream *stream)
{
    return stream->cut;
}

// A null stream is accepted and does nothing.
void stream_close(file_stream *stream);
