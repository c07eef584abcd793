// Code page 437, the PC's own character set, as Unicode: what each byte
// looks like on the screen (control codes included, as glyphs), and the
// UTF-8 sequences a file saved by another system holds.
#pragma once

#include <stdint.h>
#include <stddef.h>

extern const uint16_t cp437_unicode[256];

// The byte showing code_point; false when code page 437 has none. ASCII
// control codes map to themselves.
bool cp437_from_unicode(uint32_t code_point, uint8_t *byte);

// Decodes one UTF-8 sequence of 2 to 4 bytes at text[at]; its length, or
// 0 when none starts there (ASCII, a stray byte, an overlong or cut one).
uint8_t utf8_sequence(const uint8_t *text, size_t size, size_t at, uint32_t *code_point);
