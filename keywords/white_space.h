// What separates the words of a keyword file: the one rule the loader,
// the checker and the tests that write such files all go by.
#pragma once

#include <stdint.h>

// Blank, tab, line feed, vertical tab, form feed, carriage return.
inline bool is_white_space(int16_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
