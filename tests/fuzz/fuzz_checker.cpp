// The checker's rules on any file bytes: the program's own loader fills
// the table on the test bed, as kromalt-check does, then every rule runs,
// --all included.
//
// Checked: the loader and the checker read the same words; at most the
// store's findings, each NUL-terminated within its text and on one line
// (no control byte, the range dash only in a range); the report's lines
// one a finding after the file's name; the order a
// permutation sorted by line, every line one the file has; and the
// checker's model of the pass paints what the reference pass paints, for
// each stored keyword over the file's first bytes.
#include <cstdint>
#include <cstring>
#include <string>

#include "checker/checker.h"
#include "checker/text.h"
#include "fuzz_check.h"
#include "keywords/keyword_table.h"
#include "tests/bed/sim.h"
#include "checker/reference_pass.h"

void checker_advice(conversion, char *text, uint16_t size)
{
    size_t used = strnlen(text, size);
    FUZZ_CHECK(used < size, "the advice's text is not NUL-terminated");
    std::strncat(text, "convert it", size - used - 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return -1;
    sim_config config;
    config.command_tail = "K.TXT";
    config.files["K.TXT"].bytes.assign(data, data + size);
    sim_result run = sim_run(config);
    FUZZ_CHECK(run.end == sim_end::kept, "the program did not stay resident");

    checker_start();
    unsigned lines = 1;
    for (size_t i = 0; i < size; ++i) {
        checker_take(data[i]);
        lines += data[i] == '\n' ? (i == 0 || data[i - 1] != '\r') : data[i] == '\r';
    }
    checker_end();
    FUZZ_CHECK(checker_agrees_with_table(), "the loader read %u entries differently", keyword_count);
    checker_run(true);

    FUZZ_CHECK(checker.finding_count <= checker_finding_capacity, "%u findings", checker.finding_count);
    bool seen[checker_finding_capacity] = {};
    for (uint8_t n = 0; n < checker.finding_count; ++n) {
        const uint8_t at = checker.order[n];
        FUZZ_CHECK(at < checker.finding_count && !seen[at], "order[%u] = %u", n, at);
        seen[at] = true;
        const checker_finding &f = checker_finding_at(n);
        FUZZ_CHECK(f.line >= 1 && f.line <= lines, "a finding on line %u of %u", f.line, lines);
        FUZZ_CHECK(n == 0 || checker_finding_at((uint8_t)(n - 1)).line <= f.line, "finding %u out of order", n);
        const size_t length = strnlen(f.text, checker_text_size);
        FUZZ_CHECK(length > 0 && length < checker_text_size, "finding %u: %zu bytes", n, length);
        FUZZ_CHECK(!text_was_cut(f.text, checker_text_size), "finding %u cut short: %s", n, f.text);
        for (size_t k = 0; k < length; ++k) {
            const uint8_t b = (uint8_t)f.text[k];
            // A file's control byte is shown ("^["), never written.
            FUZZ_CHECK((b >= 0x20 && b != 0x7F) || b == (uint8_t)range_dash, "finding %u: byte %02X: %s", n, b,
                       f.text);
            FUZZ_CHECK(b != (uint8_t)range_dash || std::strstr(f.text, "(lines ") != nullptr,
                       "finding %u: a range dash outside a range: %s", n, f.text);
        }
    }
    // The first bytes as one row of text, the rest of the page blank.
    const uint8_t length = (uint8_t)(size < checker_pass_text_max ? size : (size_t)checker_pass_text_max);
    char text[checker_pass_text_max];
    std::memcpy(text, data, length);
    for (uint8_t i = 0; i < keyword_count; ++i) {
        bool painted[checker_pass_text_max];
        checker_painted_by(keyword_table[i].keyword_text, text, length, painted);
        uint8_t page[text_page_bytes];
        for (unsigned cell = 0; cell < text_page_cells; ++cell) {
            page[2 * cell] = ' ';
            page[2 * cell + 1] = 0x07;
        }
        for (uint8_t k = 0; k < length; ++k)
            page[2 * (k + 1)] = (uint8_t)text[k];
        if (keyword_table[i].keyword_text[0] != '\0')
            reference_paint_page(page, keyword_table[i].keyword_text, painted_attribute(0x0F, 0x04));
        for (uint8_t k = 0; k < length; ++k)
            FUZZ_CHECK(painted[k] == (page[2 * (k + 1) + 1] == 0x4F), "\"%s\": cell %u", keyword_table[i].keyword_text,
                       k);
    }

    // The report: a line for each finding and the summary, each after the
    // file's name, a blank line first when there are findings.
    const uint8_t report_lines = checker_report_lines();
    FUZZ_CHECK(report_lines == (checker_warning_count() != 0) + checker.finding_count +
                                   (checker.findings_dropped != 0) + 1,
               "%u report lines", report_lines);
    for (uint8_t n = 0; n < report_lines; ++n) {
        char line[checker_text_size + 64];
        checker_report_line(n, "K.TXT", line, sizeof line);
        const bool blank = n == 0 && checker_warning_count() != 0;
        FUZZ_CHECK(blank ? line[0] == '\0' : std::strncmp(line, "K.TXT:", 6) == 0, "report line %u: %s", n, line);
    }

    char summary[64];
    checker_summary(summary, sizeof summary);
    FUZZ_CHECK(std::strstr(summary, checker_warning_count() == 0 ? "no warnings" : "warning") != nullptr, "%s",
               summary);
    return 0;
}
