// The report's lines, for both front ends.
#include "checker/rules.h"

// Writes line n of the report: an empty line if there are warnings, the findings, a count of
// dropped ones if there are any, and the summary last. Two findings and none dropped make four
// lines, n = 3 being the summary.
void checker_report_line(uint8_t n, const char *file_name, char *text, uint16_t size)
{
    text_builder t = start_text(text, size);
    if (checker_warning_count() != 0 && n-- == 0)
        return;   // the blank line after the echo
    put(t, file_name);
    if (n < checker.finding_count) {
        const checker_finding &f = checker_finding_at(n);
        put_char(t, ':');
        put_number(t, f.line);
        put(t, ": warning: ");
        put(t, f.text);
        return;
    }
    n = (uint8_t)(n - checker.finding_count);
    if (checker.findings_dropped != 0 && n == 0) {
        put(t, ": and ");
        put_number(t, checker.findings_dropped);
        put(t, " warnings more");
        return;
    }
    put(t, ": ");
    char summary[64];
    checker_summary(summary, sizeof summary);
    put(t, summary);
}

uint8_t checker_report_lines()
{
    return (uint8_t)((checker_warning_count() != 0) + checker.finding_count + (checker.findings_dropped != 0) + 1);
}
