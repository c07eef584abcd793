// The few string routines the program needs; both builds use these, so the
// host tests exercise the code that runs on DOS.
#pragma once

#include <stdint.h>
#include <stddef.h>

// Inline, so that only a program that counts a string carries it.
inline uint16_t string_length(const char *s)
{
    uint16_t n = 0;
    while (s[n] != '\0')
        ++n;
    return n;
}

// Copies at most size - 1 bytes of src and always ends dest with a NUL.
void string_copy(char *dest, const char *src, uint16_t size);

// Equal when the same byte or ASCII letters that differ only in case.
bool equal_ignoring_case(const char *a, const char *b);
