// The store of findings and the order the rules run in. Where one
// mistake throws the file out of step (a line short of a word, a comment,
// a phrase with blanks), that mistake is the finding, and the groups it
// spoils say nothing of their own.
#include "checker/rules.h"
#include "platform/strings.h"
#include "resident/resident.h"

namespace rules {

bool group_spoken_for[keyword_capacity];
char text_buffer[checker_text_size];

text_builder new_text()
{
    return start_text(text_buffer, sizeof text_buffer);
}

uint8_t attribute_of(uint8_t i)
{
    return painted_attribute(keyword_table[i].fore_attr, keyword_table[i].back_attr);
}

group_view stored_group(uint8_t i)
{
    group_view g;
    g.first = (uint16_t)(3u * i);
    string_copy(g.keyword, keyword_table[i].keyword_text, keyword_text_size);
    g.fore = keyword_table[i].fore_attr;
    g.back = keyword_table[i].back_attr;
    g.attribute = attribute_of(i);
    return g;
}

group_view written_group(uint16_t first)
{
    group_view g;
    g.first = first;
    stored_form(first, g.keyword, keyword_text_size);
    char name[color_name_size];
    g.fore = g.back = 0;   // what an unmatched name leaves
    stored_form((uint16_t)(first + 1), name, color_name_size);
    lookup_color(name, &g.fore);
    stored_form((uint16_t)(first + 2), name, color_name_size);
    lookup_color(name, &g.back);
    g.attribute = painted_attribute(g.fore, g.back);
    return g;
}

void add_finding(uint16_t line, const char *text)
{
    checker_state &c = checker;
    const uint16_t size = (uint16_t)(string_length(text) + 1);
    if (c.finding_count == checker_finding_capacity ||
        size > checker_finding_pool - c.finding_texts_used) {
        ++c.findings_dropped;
        return;
    }
    const uint8_t n = c.finding_count++;
    c.findings[n].line = line;
    char *kept = c.finding_texts + c.finding_texts_used;
    string_copy(kept, text, size);
    c.findings[n].text = kept;
    c.finding_texts_used = (uint16_t)(c.finding_texts_used + size);
    // In line order; on one line, in the order the rules found them.
    uint8_t at = n;
    while (at > 0 && c.findings[c.order[at - 1]].line > line) {
        c.order[at] = c.order[at - 1];
        --at;
    }
    c.order[at] = n;
}

} // namespace rules

using namespace rules;

void checker_run(bool all)
{
    checker.finding_count = 0;
    checker.findings_dropped = 0;
    checker.finding_texts_used = 0;
    if (!check_utf16()) {
        check_lines();
        for (uint8_t i = 0; i < keyword_count; ++i) {
            if (group_spoken_for[i])
                continue;
            check_group(stored_group(i));
            check_stored_twice(i);
        }
        check_overlaps(all);
        check_group_count();
    }
    if (keyword_count == 0 && checker_warning_count() == 0)
        add_finding(1, "no keyword in the file: KROMALT would stay resident and highlight nothing");
}

uint16_t checker_warning_count()
{
    return (uint16_t)(checker.finding_count + checker.findings_dropped);
}

void checker_summary(char *text, uint16_t size)
{
    text_builder t = start_text(text, size);
    put_counted(t, keyword_count, "keyword", "keywords");
    put(t, " stored, ");
    if (checker_warning_count() == 0)
        put(t, "no warnings");
    else
        put_counted(t, checker_warning_count(), "warning", "warnings");
}
