// Code page 437 for a UTF-8 terminal; the table itself is the platform's.
#pragma once

#include <stdint.h>
#include <string>

#include "platform/code_page.h"

// The UTF-8 text of one code point.
std::string utf8_of(uint32_t code_point);

// The screen's look of some bytes, for a UTF-8 terminal.
std::string cp437_to_utf8(const std::string &bytes);

// utf8_sequence over a string.
size_t utf8_sequence(const std::string &text, size_t at, uint32_t *code_point);
