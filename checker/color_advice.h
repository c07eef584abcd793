// The colour a word that names none was probably meant to be: a close
// spelling of one of the 32 names, or a name other programs and palettes
// give the same colour. Advice only: the loader knows none of this.
#pragma once

#include <stdint.h>

// The keyword file's name of a colour value (00h-0Fh and 80h-8Fh), into
// `name` (at least 12 bytes); "" for any other value.
void color_name_of(uint8_t value, char *name);

// The values a word may have meant, closest first (at most three); their
// number, 0 when nothing is close. Case, "-", "_" and blanks do not count.
uint8_t likely_colors(const uint8_t *word, uint16_t length, uint8_t meant[3]);

// A word that names a colour in other words, slips of the keys aside:
// "lightred", "+red", "bright white"; false for any other.
bool color_in_other_words(const uint8_t *word, uint16_t length, uint8_t *value);
