#include "resident/scan.h"
#include "resident/resident.h"
#include "platform/strings.h"
#include "text_page.h"

scan_state_t scan_state;

// How far into the page a pass may go: offsets below this lie below
// screen_end. Never past the page, whatever screen_end says.
static uint16_t scan_limit()
{
    uint32_t end = linear_address(screen_end);
    uint32_t page = (uint32_t)text_page_segment * 16u;
    if (end <= page)
        return 0;
    end -= page;
    return end < text_page_bytes ? (uint16_t)end : (uint16_t)text_page_bytes;
}

// Matching never backs up: a mismatch drops the partial occurrence and
// goes on with the next cell, and after a painted occurrence one cell is
// passed over.
static void scan_page(const char *keyword, uint8_t length, uint8_t attr, uint16_t limit)
{
    uint16_t pos = 0;
    uint16_t start = 0;
    uint8_t matched = 0;
    uint8_t painted = 0;

    text_page_open();
    for (; pos < limit; pos += 2) {
        if (text_page_char(pos) != (uint8_t)keyword[matched]) {
            matched = 0;
            continue;
        }
        if (matched == 0)
            start = pos;
        if (++matched < length)
            continue;
        pos = start;
        for (painted = 0; painted < length; ++painted, pos += 2)
            text_page_set_attr(pos, attr);
        matched = 0;
    }

    // The loop keeps its state in registers; store where it ended.
    scan_state.scan_pos.offset = pos;
    scan_state.match_start.offset = start;
    scan_state.match_pos = matched;
    scan_state.in_match = matched != 0;
    scan_state.paint_index = painted;
}

void tick_handler_body()
{
    interrupts_off();

    uint8_t k = scan_state.current_keyword;
    const char *keyword = keyword_table.keyword_text[k];
    uint8_t length = (uint8_t)string_length(keyword);
    uint8_t attr = (uint8_t)((uint16_t)(keyword_table.back_attr[k] << 4) | keyword_table.fore_attr[k]);

    scan_state.scan_pos.segment = text_page_segment;
    scan_state.match_start.segment = text_page_segment;
    scan_state.keyword_len = length;
    scan_state.paint_attr = attr;

    // An empty keyword can paint nothing; spare the 2000 cells.
    scan_page(keyword, length, attr, length == 0 ? 0 : scan_limit());

    if (++k >= keyword_count)
        k = 0;
    scan_state.current_keyword = k;

    interrupts_on();
}
