// The colour a word that names none was probably meant to be: a close
// spelling of one of the 32 names, or a name other programs and palettes
// give the same colour. Advice only: the loader knows none of this.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

// The keyword file's name of a colour value: 00h-0Fh and 80h-8Fh.
std::string color_name_of(uint8_t value);

// The values a word may have meant, closest first (at most three), or
// none when nothing is close. Case, "-", "_" and blanks do not count.
std::vector<uint8_t> likely_colors(const std::string &word);
