#include "startup/startup.h"
#include "platform/text_out.h"

// Everything above the resident part goes back to DOS.
static uint16_t shrink_to_image()
{
    uint16_t psp = psp_segment();
    uint16_t top = psp_memory_top();
    uint16_t end = (uint16_t)(psp + resident_image_paragraphs());
    if (end >= top)
        return (uint16_t)(top - psp);

    set_psp_memory_top(end);
    if (dos_resize_block(psp, (uint16_t)(end - psp)))
        return (uint16_t)(end - psp);

    // Refused: the block is as it was, so keep all of it.
    set_psp_memory_top(top);
    return (uint16_t)(top - psp);
}

void install_resident()
{
    // Whatever the echo left in the buffer must reach a redirected file
    // before the process ends.
    out_flush();

    old_tick_vector = dos_get_vector(timer_tick_vector);
    dos_set_vector(timer_tick_vector, tick_handler_address());
    resident_paragraphs = shrink_to_image();
    close_open_handles();
    dos_keep(0, resident_paragraphs);

    // Still here: DOS did not keep us, and the vector must not point into
    // memory that is about to be freed.
    dos_set_vector(timer_tick_vector, old_tick_vector);
    static const char refused[] = "cannot stay resident\r\n";
    say_on_console(refused, sizeof refused - 1);
    dos_terminate(1);
}
