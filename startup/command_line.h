// The command tail split into words, the one way all three programs take
// their command line.
#pragma once

#include <stdint.h>

enum : uint8_t {
    max_words = 19,
    max_tail_length = 126,   // the PSP holds no more before its CR
};

// Only the blank separates words; a tab is part of one.
const char word_separator = ' ';

// Splits the command tail (its length byte, then the text) into words,
// ending each in place. argv[0] is the program's own entry and gets an
// empty string; the words follow. Returns argc, the words plus one.
uint8_t split_command_tail(uint8_t *tail, char *argv[max_words + 1]);

// Whether split_command_tail would find a word, for a program that takes
// none: any character but a blank begins one.
inline bool command_tail_has_word(const uint8_t *tail)
{
    for (uint8_t at = 1; at <= tail[0] && at <= max_tail_length; ++at)
        if ((char)tail[at] != word_separator)
            return true;
    return false;
}
