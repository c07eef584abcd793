// Code page 437, the PC's own character set, as Unicode: what each byte
// looks like on the screen (control codes included, as glyphs).
#pragma once

#include <stdint.h>
#include <string>

extern const uint16_t cp437_unicode[256];

// The UTF-8 text of one code point.
std::string utf8_of(uint32_t code_point);

// The screen's look of some bytes, for a UTF-8 terminal.
std::string cp437_to_utf8(const std::string &bytes);

// The byte showing code_point; false when code page 437 has none. ASCII
// control codes map to themselves.
bool cp437_from_unicode(uint32_t code_point, uint8_t *byte);

// Decodes one UTF-8 sequence of 2 to 4 bytes at text[at]; its length, or
// 0 when none starts there (ASCII, a stray byte, an overlong or cut one).
size_t utf8_sequence(const std::string &text, size_t at, uint32_t *code_point);
