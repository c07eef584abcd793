#include "resident/scan.h"
#include "resident/resident.h"
#include "text_page.h"

scan_statics scan_state;

// How far into the page a pass may go: offsets below this lie below
// screen_end. Never past the page, whatever screen_end says.
static uint32_t scan_limit()
{
    int32_t end = (int32_t)(linear_address(screen_end) - (uint32_t)text_page_segment * 16u);
    if (end <= 0)
        return 0;
    return end < text_page_bytes ? (uint32_t)end : (uint32_t)text_page_bytes;
}

// The colour text modes, the only ones in which B800h is the text on the
// screen. In a graphics mode the same bytes are pixels; in the monochrome
// mode 7 the screen is at B000h, and B800h may be a second adapter in a
// graphics mode or a Hercules card's second graphics page. Painting any of
// them would damage another program's picture.
static bool is_colour_text_mode(uint8_t mode)
{
    return mode <= 3;
}

// Entered with interrupts off, and they stay off: the entry never turns
// them on, and while INT 1Ch runs the timer's IRQ 0 is still in service,
// so nothing could arrive anyway.
void tick_handler_body()
{
    // The turn moves on before the pass rather than after: nothing can
    // come between the two, and the pass then needs no room for k.
    uint8_t k = scan_state.current_keyword;
    uint8_t next = (uint8_t)(k + 1);
    scan_state.current_keyword = next < keyword_count ? next : 0;
    // With no entry loaded no entry is kept, not even an empty one.
    if (k >= keyword_count)
        return;

    const keyword_entry *entry = keyword_table + k;

    // An empty keyword can paint nothing; spare the 2000 cells.
    if (entry->keyword_text[0] != '\0' && is_colour_text_mode(bios_video_mode())) {
        uint8_t attr = painted_attribute(entry->fore_attr, entry->back_attr);
        text_page_open();
        text_page_paint_keyword(entry->keyword_text, attr, scan_limit());
    }
}
