#include "resident/scan.h"
#include "resident/resident.h"
#include "text_page.h"

scan_state_t scan_state;

// How far into the page a pass may go: offsets below this lie below
// screen_end. Never past the page, whatever screen_end says.
static uint32_t scan_limit()
{
    uint32_t end = linear_address(screen_end);
    uint32_t page = (uint32_t)text_page_segment * 16u;
    if (end <= page)
        return 0;
    end -= page;
    return end < text_page_bytes ? end : (uint32_t)text_page_bytes;
}

void tick_handler_body()
{
    interrupts_off();

    uint8_t k = scan_state.current_keyword;
    const char *keyword = keyword_table.keyword_text[k];
    // Counted here rather than by string_length, which is start-up code
    // and not kept resident.
    uint8_t length = 0;
    while (keyword[length] != '\0')
        ++length;
    uint8_t attr = (uint8_t)((uint16_t)(keyword_table.back_attr[k] << 4) | keyword_table.fore_attr[k]);

    // An empty keyword can paint nothing; spare the 2000 cells.
    if (length != 0) {
        text_page_open();
        text_page_paint_keyword(keyword, length, attr, scan_limit());
    }

    if (++k >= keyword_count)
        k = 0;
    scan_state.current_keyword = k;

    interrupts_on();
}
