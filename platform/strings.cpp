#include "platform/strings.h"

void string_copy(char *dest, const char *src, uint16_t size)
{
    uint16_t i = 0;
    for (; i + 1 < size && src[i] != '\0'; ++i)
        dest[i] = src[i];
    dest[i] = '\0';
}

static uint8_t fold_ascii(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') ? (uint8_t)(c + ('a' - 'A')) : c;
}

bool equal_ignoring_case(const char *a, const char *b)
{
    for (;; ++a, ++b) {
        if (fold_ascii((uint8_t)*a) != fold_ascii((uint8_t)*b))
            return false;
        if (*a == '\0')
            return true;
    }
}
