// A finding's text put together piece by piece in a fixed buffer, always
// NUL-terminated; what does not fit is left off, and the text then ends in
// text_cut_mark, so that a cut never passes for the whole.
#pragma once

#include <stdint.h>

struct text_builder {
    char *s;
    uint16_t size;
    uint16_t n;
};

inline constexpr char text_cut_mark[] = "...";
// Whether a text of `size` bytes was cut.
bool text_was_cut(const char *text, uint16_t size);

inline text_builder start_text(char *buffer, uint16_t size)
{
    buffer[0] = '\0';
    return text_builder{buffer, size, 0};
}

void put_char(text_builder &t, char c);
void put(text_builder &t, const char *s);
void put_number(text_builder &t, uint32_t value);
void put_hex(text_builder &t, uint8_t value);          // "0Ch"
// "3 words", "1 word"
void put_counted(text_builder &t, uint32_t n, const char *one, const char *many);
// Before each item of a list: " and " from its second on; `listed` says
// whether one came before.
inline void put_list_item(text_builder &t, bool &listed)
{
    if (listed)
        put(t, " and ");
    listed = true;
}
// Bytes in double quotes, in single ones when they hold a double quote;
// a control byte (a NUL among them) shown as a caret and a character,
// "^[" for ESC, as the echo shows it.
void put_shown(text_builder &t, const uint8_t *bytes, uint16_t length);
void put_shown(text_builder &t, const char *s);
