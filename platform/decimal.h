// Numbers for people: the one decimal printer of the programs that print
// numbers (KROMALT prints none).
#pragma once

#include <stdint.h>

enum : uint8_t { decimal_size = 11 };   // 4294967295 and the NUL

// `value` in decimal, NUL-terminated, at the end of `text`: where its
// first digit is.
const char *decimal_text(uint32_t value, char text[decimal_size]);
