#include "startup/startup.h"
#include "platform/text_out.h"

// Everything above the resident part goes back to DOS, and of the keyword
// table, the resident part's last, everything past the loaded entries.
static uint16_t shrink_to_image()
{
    uint16_t psp = psp_segment();
    uint16_t top = psp_memory_top();
    uint16_t end = (uint16_t)(psp + resident_paragraphs_to(&keyword_table[keyword_count]));
    if (end >= top)
        return (uint16_t)(top - psp);

    set_psp_memory_top(end);
    if (dos_resize_block(psp, (uint16_t)(end - psp)))
        return (uint16_t)(end - psp);

    // Refused: the block is as it was, so keep all of it.
    set_psp_memory_top(top);
    return (uint16_t)(top - psp);
}

// Nothing reads the environment after the start. Refused, it stays the
// copy's, and PSP:2Ch still names it.
static void release_environment()
{
    uint16_t environment = psp_environment();
    if (environment != 0 && dos_free_block(environment))
        set_psp_environment(0);
}

void install_resident()
{
    // Whatever the echo left in the buffer must reach a redirected file
    // before the process ends.
    out_flush();
    release_environment();

    old_tick_vector = dos_get_vector(timer_tick_vector);
    dos_set_vector(timer_tick_vector, tick_handler_address());
    resident_paragraphs = shrink_to_image();
    // Every handle left open would hold its system file table entry until
    // the next boot, and a redirected echo file would never be closed. The
    // resident part does no I/O.
    dos_close_every_handle();
    dos_keep(0, resident_paragraphs);

    // Still here: DOS did not keep us, and the vector must not point into
    // memory that is about to be freed. Standard output is closed by now.
    dos_set_vector(timer_tick_vector, old_tick_vector);
    dos_reopen_console();
    out_text("cannot stay resident\n");
    out_flush();
    dos_terminate(1);
}
