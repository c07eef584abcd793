// The colour names a keyword file may use, one row each, with their
// attribute values: plain, bright (+08h), blink (+80h), both (+88h). The
// lookup takes the first row that matches, and a value's name is its
// first row's: a synonym is one more row, after these. The checker's
// advice and the tests read the same rows.
#pragma once

#include <stdint.h>

struct __attribute__((packed)) color_name {
    const char *name;
    uint8_t value;
};

inline constexpr color_name color_names[] = {
    {"black", 0x00},   {"blue", 0x01},   {"green", 0x02},   {"cyan", 0x03},
    {"red", 0x04},     {"magenta", 0x05}, {"yellow", 0x06},  {"white", 0x07},
    {"+black", 0x08},  {"+blue", 0x09},  {"+green", 0x0A},  {"+cyan", 0x0B},
    {"+red", 0x0C},    {"+magenta", 0x0D}, {"+yellow", 0x0E}, {"+white", 0x0F},
    {"bblack", 0x80},  {"bblue", 0x81},  {"bgreen", 0x82},  {"bcyan", 0x83},
    {"bred", 0x84},    {"bmagenta", 0x85}, {"byellow", 0x86}, {"bwhite", 0x87},
    {"+bblack", 0x88}, {"+bblue", 0x89}, {"+bgreen", 0x8A}, {"+bcyan", 0x8B},
    {"+bred", 0x8C},   {"+bmagenta", 0x8D}, {"+byellow", 0x8E}, {"+bwhite", 0x8F},
};
inline constexpr uint8_t color_count = sizeof color_names / sizeof color_names[0];
