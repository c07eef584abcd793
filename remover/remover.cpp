#include "remover/remover.h"
#include "platform/decimal.h"
#include "platform/memory.h"
#include "platform/text_out.h"
#include "startup/command_line.h"

static const char usage_text[] =
    "Syntax:  KROMOFF\n"
    "Removes the KROMALT copy started last and gives its memory back to DOS,\n"
    "if the timer tick still leads to it. Run it again for the copy before.\n"
    "It takes no arguments.\n";

static void out_hex4(uint16_t value)
{
    for (int shift = 12; shift >= 0; shift -= 4)
        out_char("0123456789ABCDEF"[(value >> shift) & 0xF]);
}

static void out_decimal(uint32_t value)
{
    char digits[decimal_size];
    out_text(decimal_text(value, digits));
}

[[noreturn]] static void finish(uint8_t status)
{
    out_flush();
    dos_terminate(status);
}

// Names the program that holds the tick when DOS's memory says who.
[[noreturn]] static void refuse_hooked(far_ptr vector, const char *owner)
{
    out_text("KROMALT not removed: ");
    out_text(owner[0] != '\0' ? owner : "the program");
    out_text(" at ");
    out_hex4(vector.segment);
    out_char(':');
    out_hex4(vector.offset);
    out_text(" hooked the timer tick after it\n");
    finish(remover_hooked_after);
}

// A copy loaded high is found only with upper memory linked into the
// chain; whoever set the link before gets it back as it was.
static void survey_all_memory(far_ptr tick_vector, chain_survey *survey)
{
    uint8_t linked = 0;
    const bool can_link = dos_get_upper_memory_link(&linked);
    if (can_link)
        dos_set_upper_memory_link(1);
    survey_memory_chain(tick_vector, survey);
    if (can_link)
        dos_set_upper_memory_link(linked);
}

void remover_main()
{
    out_start();
    if (command_tail_has_word(psp_command_tail())) {   // as KROMALT splits its own
        out_text(usage_text);
        finish(remover_usage);
    }

    const far_ptr vector = dos_get_vector(timer_tick_vector);
    chain_survey survey;
    survey_all_memory(vector, &survey);
    if (survey.damaged_at != 0) {
        out_text("DOS memory chain damaged at ");
        out_hex4(survey.damaged_at);
        out_text(", nothing removed\n");
        finish(remover_failed);
    }
    if (survey.copies == 0) {
        out_text("KROMALT is not resident\n");
        finish(remover_not_resident);
    }
    if (!survey.target_found)
        refuse_hooked(vector, survey.vector_owner);

    // The tick goes back to where the copy passed it on before anything
    // is freed: from then on no tick enters the copy.
    const resident_copy &copy = survey.target;
    const far_ptr entry = {copy.header.entry_offset, copy.psp};
    const far_ptr found = replace_vector_if(timer_tick_vector, entry, copy.header.old_tick_vector);
    if (found.segment != entry.segment || found.offset != entry.offset)
        refuse_hooked(found, "");   // hooked since the survey: no name looked up

    if (!dos_free_block(copy.psp)) {
        out_text("KROMALT unhooked, but DOS did not free its memory\n");
        finish(remover_failed);
    }
    uint32_t freed = (uint32_t)copy.paragraphs * 16u;
    if (copy.environment != 0 && dos_free_block(copy.environment))
        freed += (uint32_t)copy.environment_paragraphs * 16u;
    out_text("KROMALT removed, ");
    out_decimal(freed);
    out_text(" bytes freed\n");
    finish(remover_removed);
}
