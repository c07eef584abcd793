#pragma once

#include <stdint.h>

enum : uint8_t {
    max_words = 19,
    max_tail_length = 126,   // the PSP holds no more before its CR
};

// Splits the command tail (its length byte, then the text) into words,
// ending each in place. argv[0] is the program's own entry and gets an
// empty string; the words follow. Returns argc, the words plus one.
uint8_t split_command_tail(uint8_t *tail, char *argv[max_words + 1]);
