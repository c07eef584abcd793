#include "platform/file_stream.h"
#include "platform/platform.h"

bool stream_open(file_stream *stream, const char *path)
{
    uint16_t handle;
    if (!dos_open_read(path, &handle))
        return false;
    stream->handle = handle;
    stream->filled = 0;
    stream->next = 0;
    stream->at_end = false;
    stream->cut = false;
    stream->device_left = device_byte_limit;

    uint16_t info;
    stream->is_device = dos_device_info(handle, &info) && (info & device_is_char);
    // The console stays cooked, as for COPY CON: Ctrl-Z ends the file and
    // Ctrl-C the program, while nothing is hooked yet.
    if (stream->is_device && !(info & device_is_raw) && !(info & device_is_console))
        dos_set_device_info(handle, (uint16_t)((info & 0x00FF) | device_is_raw));
    return true;
}

int16_t stream_get(file_stream *stream)
{
    if (stream->next == stream->filled) {
        if (stream->at_end)
            return end_of_stream;
        uint16_t want = stream_buffer_size;
        if (stream->is_device) {
            if (stream->device_left == 0) {
                stream->cut = true;
                stream->at_end = true;
                return end_of_stream;
            }
            if (want > stream->device_left)
                want = stream->device_left;
        }
        stream->filled = dos_read(stream->handle, stream->buffer, want);
        if (stream->is_device)
            stream->device_left = (uint16_t)(stream->device_left - stream->filled);
        stream->next = 0;
        if (stream->filled == 0) {
            stream->at_end = true;
            return end_of_stream;
        }
    }
    return (uint8_t)stream->buffer[stream->next++];
}

void stream_close(file_stream *stream)
{
    if (stream != nullptr)
        dos_close(stream->handle);
}
