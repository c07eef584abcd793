// The tick pass, differentially: any page, any table, any screen_end, a
// few passes in a row. Each pass must paint exactly what the literal
// version of the algorithm paints, change no character byte, touch
// nothing outside the page and take the keywords in turn.
//
// Input: screen_end (offset, segment; little-endian), keyword_count (taken
// modulo capacity + 1), the first current_keyword, the number of passes
// (1 to 4) and a flag byte, then per entry fore_attr, back_attr and 21
// bytes of text, then the page. With bit 0 of the flags set, each page
// byte picks a character from the keywords' own, so that matches abound.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "platform/sim/sim.h"
#include "resident/resident.h"
#include "resident/scan.h"
#include "tests/shared/reference_tick.h"
#include "text_page.h"

namespace {

struct reader {
    const uint8_t *data;
    size_t size, at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    reader in{data, size};
    far_ptr end;
    end.offset = in.next();   // one byte a statement: the order of two in one is unspecified
    end.offset = (uint16_t)(end.offset | in.next() << 8);
    end.segment = in.next();
    end.segment = (uint16_t)(end.segment | in.next() << 8);
    uint8_t count = (uint8_t)(in.next() % (keyword_capacity + 1));
    uint8_t current = in.next();
    current = count == 0 ? 0 : (uint8_t)(current % count);
    int passes = 1 + in.next() % 4;
    uint8_t flags = in.next();

    std::memset(&keyword_table, 0, sizeof keyword_table);
    std::string alphabet;
    for (uint8_t i = 0; i < count; ++i) {
        keyword_table[i].fore_attr = in.next();
        keyword_table[i].back_attr = in.next();
        for (int j = 0; j < keyword_text_size - 1; ++j)
            keyword_table[i].keyword_text[j] = (char)in.next();
        alphabet += keyword_table[i].keyword_text;
    }
    alphabet += ' ';
    alphabet += '\0';
    keyword_count = count;
    screen_end = end;
    scan_state.current_keyword = current;

    for (int i = 0; i < text_page_bytes; ++i) {
        uint8_t b = in.next();
        if ((flags & 1) && i % 2 == 0)
            b = (uint8_t)alphabet[b % alphabet.size()];
        sim_text_page[i] = b;
    }
    sim_page_fault = false;
    sim_interrupts_on = false;   // as the interrupt entry leaves them

    for (int pass = 0; pass < passes; ++pass) {
        reference_page want, before;
        std::memcpy(want.bytes, sim_text_page, text_page_bytes);
        std::memcpy(before.bytes, sim_text_page, text_page_bytes);
        uint8_t want_current = scan_state.current_keyword;
        reference_pass(want, want_current);

        tick_handler_body();

        FUZZ_CHECK(!sim_page_fault, "pass %d: access outside the page or with interrupts on", pass);
        FUZZ_CHECK(!sim_interrupts_on, "pass %d: interrupts turned on", pass);
        for (int i = 0; i < text_page_bytes; i += 2)
            FUZZ_CHECK(sim_text_page[i] == before.bytes[i], "pass %d: character byte %d changed", pass, i);
        for (int i = 1; i < text_page_bytes; i += 2)
            FUZZ_CHECK(sim_text_page[i] == want.bytes[i], "pass %d: cell %d has %02X, expected %02X",
                       pass, i / 2, sim_text_page[i], want.bytes[i]);
        FUZZ_CHECK(scan_state.current_keyword == want_current, "pass %d: current_keyword %u, expected %u",
                   pass, scan_state.current_keyword, want_current);
    }
    return 0;
}
