// Bytes and code page: a file saved as UTF-16 or UTF-8 elsewhere, a
// byte-order mark, a NUL, a control byte, a keyword longer than its field.
#include "platform/code_page.h"
#include "checker/rules.h"
#include "platform/strings.h"
#include "platform/text_out.h"

namespace rules {

// Text saved as UTF-16 is known by its byte-order mark, or, without one,
// by a NUL beside nearly every other byte.
bool check_utf16()
{
    const checker_state &c = checker;
    // The length test stands in front because a file of fewer than two bytes cannot hold a mark.
    const bool little_mark = c.byte_count >= 2 && c.first_bytes[0] == 0xFF && c.first_bytes[1] == 0xFE;
    const bool big_mark = c.byte_count >= 2 && c.first_bytes[0] == 0xFE && c.first_bytes[1] == 0xFF;
    const uint32_t pairs = c.byte_count / 2;
    bool little = little_mark, big = big_mark;
    // Without a mark, three quarters of the byte pairs must have their NUL on the same side: of 50
    // pairs 38 are enough (152 >= 150), 37 are not. A file under four bytes is not judged this
    // way.
    if (!little && !big && pairs >= 2) {
        little = c.pairs_low_first * 4 >= pairs * 3;
        big = !little && c.pairs_high_first * 4 >= pairs * 3;
    }
    if (!little && !big)
        return false;
    const bool marked = little_mark || big_mark;
    text_builder t = new_text();
    put(t, "the file is UTF-16 (");
    put(t, little ? "little" : "big");
    put(t, "-endian");
    if (marked)
        put(t, ", with a byte-order mark");
    put(t, "), as Windows Notepad saves \"Unicode");
    if (!little)
        put(t, " big endian");
    put(t, "\": DOS takes its bytes as code page 437, and the NUL beside every character ends the "
           "words it stores; ");
    // The advice is appended straight to text_buffer, past the builder, so nothing more may be put
    // through t after it. A mark tells the byte order by itself, hence one piece of advice for
    // both orders.
    checker_advice(marked ? conversion::from_utf16 : little ? conversion::from_utf16le : conversion::from_utf16be,
                   text_buffer, sizeof text_buffer);
    add_finding(1, text_buffer);
    // True makes checker_run leave out the rules over lines, groups and overlaps.
    return true;
}

// One keyword can get several findings on its line: the mark, then a NUL or the length, then
// UTF-8, then control bytes. add_finding copies each text into the pool, so text_buffer can be
// started afresh for the next. g.keyword is the form cut to its field; word(k) has the full length
// and up to 48 bytes as read.
void check_keyword_bytes(const group_view &g)
{
    const uint16_t k = g.first;
    const checker_word &w = word(k);
    const char *keyword = g.keyword;
    const uint16_t line = line_of(k);
    const char *text = keyword;
    if (k == 0 && has_utf8_mark()) {
        text_builder t = new_text();
        put(t, "the file begins with a UTF-8 byte-order mark: it stays in front of the first keyword, ");
        put_shown(t, keyword);
        put(t, ", which can never match; ");
        checker_advice(conversion::without_mark, text_buffer, sizeof text_buffer);
        add_finding(line, text_buffer);
        // The UTF-8 reading further down starts behind the mark; otherwise the mark alone would
        // make a plain ASCII keyword count as UTF-8 text. The NUL test keeps the skip inside a
        // shorter keyword.
        for (uint8_t n = 0; n < 3 && *text != '\0'; ++n)
            ++text;
    }

    uint16_t nul = 0;
    while (nul < w.length && nul < checker_word_bytes && w.bytes[nul] != '\0')
        ++nul;
    text_builder t = new_text();
    // With no NUL the scan ends at w.length, or at 48 for a longer word, and the second test keeps
    // that 48 from passing as a NUL. A NUL behind the first 21 characters falls to the length
    // rule, since the cut comes before it.
    if (nul < w.length && nul < keyword_text_size - 1u) {
        if (keyword[0] == '\0') {
            put(t, "the keyword begins with a NUL byte: it is stored empty and paints nothing");
        } else {
            put(t, "keyword ");
            put_shown(t, keyword);
            put(t, " is followed by a NUL byte in the file: only the part before it is stored and looked for");
        }
        add_finding(line, text_buffer);
    } else if (w.length > keyword_text_size - 1u) {
        put(t, "keyword ");
        put_word(t, k);
        put(t, " is longer than 21 characters: KROMALT keeps the first 21, ");
        put_shown(t, keyword);
        put(t, ", and drops ");
        const uint16_t kept = keyword_text_size - 1u;
        // The dropped part can be shown only while the whole word was kept: of 30 characters the
        // last 9 are shown, of 60 only the number 39 is given.
        if (w.length <= checker_word_bytes) {
            put_shown(t, w.bytes + kept, (uint16_t)(w.length - kept));
        } else {
            put_counted(t, w.length - kept, "character", "characters");
            put(t, " more");
        }
        put(t, "; it still finds the cut keyword where the whole one stands, and paints only its first 21 "
               "characters");
        add_finding(line, text_buffer);
    }

    // The keyword read as UTF-8, and what code page 437 has of it.
    uint8_t cp437_text[keyword_text_size];
    // Each pass below takes at least one byte of the text and adds at most one to either array, so
    // the size of the keyword field is enough for both.
    uint8_t cp437_length = 0, control_count = 0;
    uint8_t controls[keyword_text_size];
    bool any_utf8 = false, all_in_cp437 = true;
    const uint16_t length = string_length(text);
    for (uint16_t at = 0; at < length;) {
        uint32_t c;
        uint8_t n = utf8_sequence((const uint8_t *)text, length, at, &c);
        // A byte that belongs to no sequence stands for itself, and a control byte is listed once
        // however often it occurs.
        if (n == 0) {
            uint8_t b = (uint8_t)text[at];
            bool seen = false;
            for (uint8_t m = 0; m < control_count; ++m)
                seen |= controls[m] == b;
            if ((b < 0x20 || b == 0x7F) && !seen)
                controls[control_count++] = b;
            cp437_text[cp437_length++] = b;
            ++at;
            continue;
        }
        any_utf8 = true;
        uint8_t b;
        // A character the code page lacks is left out of cp437_text, so the finding shows the rest
        // and offers no conversion. "café" comes to four bytes here from five in the file.
        if (cp437_from_unicode(c, &b))
            cp437_text[cp437_length++] = b;
        else
            all_in_cp437 = false;
        at = (uint16_t)(at + n);
    }
    if (any_utf8) {
        t = new_text();
        put(t, "keyword ");
        put_shown(t, keyword);
        put(t, " is UTF-8 text (");
        put_shown(t, cp437_text, cp437_length);
        put(t, "): DOS takes its bytes as code page 437 and finds only ");
        put_shown(t, text);
        if (all_in_cp437) {
            put(t, "; saved in code page 437 it would match ");
            put_shown(t, cp437_text, cp437_length);
            put(t, ": ");
            checker_advice(conversion::from_utf8, text_buffer, sizeof text_buffer);
        } else {
            put(t, "; code page 437 cannot show all of it");
        }
        add_finding(line, text_buffer);
    }
    if (control_count == 0)
        return;
    t = new_text();
    put(t, "keyword ");
    put_shown(t, keyword);
    put(t, control_count == 1 ? " holds the control byte " : " holds the control bytes ");
    bool escape = false;
    for (uint8_t m = 0; m < control_count; ++m) {
        // Three bytes read "a, b and c", two read "a and b".
        if (m != 0)
            put(t, m + 1 == control_count ? " and " : ", ");
        put_hex(t, controls[m]);
        escape |= controls[m] == 0x1B;
        put(t, controls[m] == 0x1B ? " (ESC, shown here as ^" : " (shown here as ^");
        put_char(t, control_shown_as(controls[m]));
        put_char(t, ')');
    }
    put(t, ": KROMALT's echo sends ");
    put(t, control_count == 1 ? "it" : "them");
    put(t, " to the console as ");
    put(t, control_count == 1 ? "it is" : "they are");
    if (escape)
        put(t, ", where ANSI.SYS takes an ESC for the start of a command");
    put(t, "; and few programs put such a byte on the screen for the keyword to match");
    uint8_t plain[keyword_text_size];
    uint8_t n = 0;
    // This goes over the whole stored keyword, not the text behind a mark, and drops every byte
    // that has a caret form.
    for (const char *c = keyword; *c != '\0'; ++c)
        if (control_shown_as((uint8_t)*c) == '\0')
            plain[n++] = (uint8_t)*c;
    // A keyword of nothing but control bytes leaves no other spelling to suggest.
    if (n != 0) {
        put(t, "; written without ");
        put(t, control_count == 1 ? "it" : "them");
        put(t, ", the keyword is ");
        put_shown(t, plain, n);
    }
    add_finding(line, text_buffer);
}

} // namespace rules
