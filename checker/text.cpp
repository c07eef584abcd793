/*
 * Numbers, hex bytes and quoted words are broken down to characters that all pass through
 * put_char, which alone keeps the bound, the closing NUL and the cut mark. No put function reports
 * a full buffer. text_was_cut tells it afterwards from the text and the buffer's size.
 */
#include "checker/text.h"
#include "platform/decimal.h"
#include "platform/text_out.h"

static const uint16_t cut_mark_length = sizeof text_cut_mark - 1;

void put_char(text_builder &t, char c)
{
    // With size 8 and n at 7, the mark overwrites s[4] to s[6] and the NUL stays at s[7]. As n no
    // longer moves, later characters only write the mark again.
    if (t.n + 1 >= t.size) {
        for (uint16_t i = 0; i < cut_mark_length; ++i)
            t.s[t.size - 1 - cut_mark_length + i] = text_cut_mark[i];
        return;
    }
    t.s[t.n++] = c;
    t.s[t.n] = '\0';
}

bool text_was_cut(const char *text, uint16_t size)
{
    uint16_t n = 0;
    while (n < size && text[n] != '\0')
        ++n;
    // A cut happens only once the text fills the buffer up to its NUL.
    if (n + 1 != size)
        return false;
    for (uint16_t i = 0; i < cut_mark_length; ++i)
        if (text[n - cut_mark_length + i] != text_cut_mark[i])
            return false;
    return true;
}

void put(text_builder &t, const char *s)
{
    while (*s != '\0')
        put_char(t, *s++);
}

void put_number(text_builder &t, uint32_t value)
{
    char digits[decimal_size];
    put(t, decimal_text(value, digits));
}

void put_hex(text_builder &t, uint8_t value)
{
    put_char(t, "0123456789ABCDEF"[value >> 4]);
    put_char(t, "0123456789ABCDEF"[value & 0x0F]);
    put_char(t, 'h');
}

void put_counted(text_builder &t, uint32_t n, const char *one, const char *many)
{
    put_number(t, n);
    put_char(t, ' ');
    put(t, n == 1 ? one : many);
}

void put_shown(text_builder &t, const uint8_t *bytes, uint16_t length)
{
    char quote = '"';
    // The whole text is searched first, since the opening quote must match the closing one.
    for (uint16_t i = 0; i < length; ++i)
        if (bytes[i] == '"')
            quote = '\'';
    put_char(t, quote);
    for (uint16_t i = 0; i < length; ++i) {
        const char shown = control_shown_as(bytes[i]);
        if (shown != '\0') {
            put_char(t, '^');
            put_char(t, shown);
        } else {
            put_char(t, (char)bytes[i]);
        }
    }
    put_char(t, quote);
}

void put_shown(text_builder &t, const char *s)
{
    uint16_t n = 0;
    while (s[n] != '\0')
        ++n;
    put_shown(t, (const uint8_t *)s, n);
}
