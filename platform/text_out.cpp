#include "platform/text_out.h"
#include "platform/platform.h"

enum : uint16_t { out_buffer_size = 512 };

static struct {
    bool to_console;
    uint16_t held;
    char buffer[out_buffer_size];
} standard_output;

void out_start()
{
    uint16_t info = 0;
    standard_output.to_console =
        dos_device_info(stdout_handle, &info) && (info & device_is_char);
    standard_output.held = 0;
}

void out_flush()
{
    if (standard_output.held != 0)
        dos_write(stdout_handle, standard_output.buffer, standard_output.held);
    standard_output.held = 0;
}

static void out_byte(char c)
{
    if (standard_output.to_console) {
        dos_display_char(c);
        return;
    }
    if (standard_output.held == out_buffer_size)
        out_flush();
    standard_output.buffer[standard_output.held++] = c;
}

void out_char(char c)
{
    if (c == '\n')
        out_byte('\r');
    out_byte(c);
}
