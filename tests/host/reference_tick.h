// The reference pass over the resident table, taking the keywords in turn
// as the handler does: it reads only keyword_table, keyword_count and
// screen_end.
#pragma once

#include "reference_pass.h"
#include "resident/resident.h"

// One pass for entry `current`, which then moves on.
inline void reference_pass(reference_page &page, uint8_t &current)
{
    const uint8_t k = current;
    reference_paint(page.bytes, keyword_table.keyword_text[k], keyword_table.fore_attr[k],
                    keyword_table.back_attr[k], linear_address(screen_end));
    if (++current >= keyword_count)
        current = 0;
}
