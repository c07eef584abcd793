// The reference pass over the resident table, taking the keywords in turn
// as the handler does: it reads only keyword_table, keyword_count and
// screen_end.
#pragma once

#include "checker/reference_pass.h"
#include "resident/resident.h"

// One pass for entry `current`, which then moves on.
inline void reference_pass(reference_page &page, uint8_t &current)
{
    const uint8_t k = current;
    reference_paint(page.bytes, keyword_table[k].keyword_text,
                    painted_attribute(keyword_table[k].fore_attr, keyword_table[k].back_attr),
                    linear_address(screen_end));
    if (++current >= keyword_count)
        current = 0;
}
