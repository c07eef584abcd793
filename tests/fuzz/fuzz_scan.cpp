// The tick pass, differentially: any page, any table, any screen_end, a
// few passes in a row. Each pass must paint exactly what the literal
// version of the algorithm paints, change no character byte, touch
// nothing outside the page and take the keywords in turn.
//
// Input: as pass_input.h reads it, with 1 to 4 passes.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "pass_input.h"
#include "tests/bed/sim.h"
#include "resident/resident.h"
#include "resident/scan.h"
#include "tests/shared/reference_tick.h"
#include "text_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    pass_input in{data, size};
    const int passes = in.read_table(4);
    in.read_page(sim_text_page, text_page_bytes);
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
