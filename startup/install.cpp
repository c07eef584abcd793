#include "startup/startup.h"
#include "platform/text_out.h"

// Everything above the resident part goes back to DOS, and of the keyword
// table, the resident part's last, everything past the loaded entries.
static uint16_t resident_paragraphs()
{
    uint16_t whole = (uint16_t)(psp_memory_top() - psp_segment());
    uint16_t image = resident_paragraphs_to(&keyword_table[keyword_count]);
    return image < whole ? image : whole;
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
    // From here on neither a Ctrl-C nor a critical error can end the
    // program: once the tick is hooked, an end would leave the vector
    // pointing into freed memory. The keyword file was read before, with
    // DOS's own Abort, Retry, Fail.
    dos_ignore_break_and_critical_errors();
    // Whatever the echo left in the buffer must reach a redirected file
    // before the handles close.
    out_flush();
    release_environment();
    // Every handle left open would hold its system file table entry until
    // the next boot, and a redirected echo file would never be closed. The
    // resident part does no I/O.
    dos_close_every_handle();

    // The step that cannot be undone comes last: after the hook only the
    // 4Ah and the keep call remain.
    old_tick_vector = dos_get_vector(timer_tick_vector);
    dos_set_vector(timer_tick_vector, tick_handler_address());
    dos_shrink_and_keep(resident_paragraphs());

    // Still here: DOS did not keep us, and the vector must not point into
    // memory that is about to be freed. Standard output is closed by now.
    dos_set_vector(timer_tick_vector, old_tick_vector);
    dos_reopen_console();
    out_text("cannot stay resident\n");
    out_flush();
    dos_terminate(1);
}
