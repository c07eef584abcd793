/*
 * Feeds a NUL-ended string to out_char, which adds each CR.
 */
#include "platform/text_out.h"

void out_text(const char *s)
{
    while (*s != '\0')
        out_char(*s++);
}
