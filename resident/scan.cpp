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

// Matching never backs up: a mismatch drops the partial occurrence and
// goes on with the cell after the one that differed, and after a painted
// occurrence one cell is passed over. An occurrence still open at the
// limit is dropped. Every cell that can start one is found by its first
// character, so the rest of the keyword is compared only after a hit.
static void scan_page(const char *keyword, uint8_t attr, uint32_t limit)
{
    const uint8_t first = (uint8_t)keyword[0];
    const char *const rest = keyword + 1;
    uint32_t pos = 0;

    text_page_open();
    for (;;) {
        pos = text_page_find(pos, limit, first);
        if (pos >= limit)
            return;
        uint32_t at = pos;
        for (const char *next = rest;; ++next) {
            at += 2;
            if (*next == '\0') {
                do {
                    text_page_set_attr(pos, attr);
                    pos += 2;
                } while (pos < at);
                break;
            }
            if (at >= limit)
                return;
            if (text_page_char(at) != (uint8_t)*next)
                break;
        }
        pos = at + 2;
    }
}

void tick_handler_body()
{
    interrupts_off();

    uint8_t k = scan_state.current_keyword;
    const char *keyword = keyword_table.keyword_text[k];
    uint8_t attr = (uint8_t)((uint16_t)(keyword_table.back_attr[k] << 4) | keyword_table.fore_attr[k]);

    // An empty keyword can paint nothing; spare the 2000 cells.
    if (keyword[0] != '\0')
        scan_page(keyword, attr, scan_limit());

    if (++k >= keyword_count)
        k = 0;
    scan_state.current_keyword = k;

    interrupts_on();
}
