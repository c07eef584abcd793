#include "startup/startup.h"

// DOS closes nothing at the keep call: every handle left open would hold
// its system file table entry until the next boot, and a redirected echo
// file would never be closed. The resident part does no I/O.
void close_open_handles()
{
    uint16_t count = psp_handle_count();
    for (uint16_t handle = 0; handle < count; ++handle)
        if (psp_handle_entry(handle) != handle_unused)
            dos_close(handle);
}

// Standard output is closed by then: the console is the one place left to
// say it, as it is for DOS's own messages.
void say_on_console(const char *line, uint16_t length)
{
    uint16_t handle;
    if (!dos_open_write("CON", &handle))
        return;
    dos_write(handle, line, length);
    dos_close(handle);
}
