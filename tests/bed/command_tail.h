// The command tail as DOS lays it out at PSP:80h, for both test beds: a
// length byte, at most 127 bytes of text, then a CR when there is room.
#pragma once

#include <stdint.h>
#include <cstring>
#include <string>

inline void sim_put_command_tail(uint8_t *psp, const std::string &tail)
{
    size_t length = tail.size() > 127 ? 127 : tail.size();
    psp[0x80] = (uint8_t)length;
    std::memcpy(psp + 0x81, tail.data(), length);
    if (length < 127)
        psp[0x81 + length] = '\r';
}
