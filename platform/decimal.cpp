/*
 * Writes a number's decimal digits backwards from the buffer's end.
 */
#include "platform/decimal.h"

const char *decimal_text(uint32_t value, char text[decimal_size])
{
    char *digit = text + decimal_size - 1;
    *digit = '\0';
    // Testing last gives 0 its one digit.
    do {
        *--digit = (char)('0' + value % 10u);
        value /= 10u;
    } while (value != 0);
    return digit;
}
