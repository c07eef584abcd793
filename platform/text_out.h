// Standard output as a text stream: each line feed goes out as CR LF. On a
// console every character is shown at once (02h); redirected, output is
// held in 512 bytes and written with 40h.
#pragma once

void out_start();           // asks DOS once whether handle 1 is a device
void out_char(char c);
void out_text(const char *s);
void out_flush();           // before terminating or going resident
