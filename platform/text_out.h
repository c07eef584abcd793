// Standard output as a text stream: each line feed goes out as CR LF. On a
// console every character is shown at once (02h); redirected, output is
// held in 512 bytes and written with 40h.
#pragma once

#include <stdint.h>

void out_start();           // asks DOS once whether handle 1 is a device
void out_char(char c);
// The text as given (platform/out_text.cpp), or, in KROMCHK, whose echo
// of a keyword file may hold any byte, with its control bytes shown
// (checker/shown_out_text.cpp): each program links one.
void out_text(const char *s);
void out_flush();           // before terminating or going resident

// A control byte (00h-1Fh, 7Fh) as the checker shows it: a caret and this
// character, "^[" for ESC; 0 for a byte shown as it is.
inline char control_shown_as(uint8_t c)
{
    return c < 0x20 ? (char)(c + 0x40) : c == 0x7F ? '?' : 0;
}
