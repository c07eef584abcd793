// The pass's own cases, shared by the test bed's tests and those of the
// real program in the emulator (tests/host/scan_test.cpp,
// tests/emu/scan_test.cpp): the pages, the attribute, screen_end.
#pragma once

#include <stdint.h>
#include <set>
#include <string>

// A keyword, the text written at a cell of a blank page, and the cells
// it must paint.
struct page_case {
    const char *keyword;
    int cell;
    std::string text;
    std::set<int> painted;
};

const page_case page_cases[] = {
    {"ab", 10, "ab", {10, 11}},
    {"ab", 0, "ab", {0, 1}},
    {"ab", 10, "aab", {}},
    {"aab", 10, "aaab", {}},
    {"ab", 10, "abab", {10, 11}},
    {"ab", 10, "ab ab", {10, 11, 13, 14}},
    {"ab", 10, "ababab", {10, 11, 14, 15}},
    {"aa", 10, "aaaa", {10, 11}},
    {"aa", 11, "aaa", {11, 12}},
    {"ab", 10, "bab", {11, 12}},
    {"aa", 1998, "aa", {1998, 1999}},
    {"aba", 10, "ababa", {10, 11, 12}},
    {"a", 10, "aaaaaa", {10, 12, 14}},
    {"ab", 79, "ab", {79, 80}},                    // across a row end
    {"a", 1999, "a", {1999}},
    {"ab", 1998, "ab", {1998, 1999}},
    {"ab", 1999, "a", {}},                         // open at the end of the page
    {"AB", 10, "ab AB", {13, 14}},
    {"abcdefghijklmnopqrstu", 1979, "abcdefghijklmnopqrstu",
     {1979, 1980, 1981, 1982, 1983, 1984, 1985, 1986, 1987, 1988, 1989,
      1990, 1991, 1992, 1993, 1994, 1995, 1996, 1997, 1998, 1999}},
    {"\xC4\xC4\xB4", 500, "\xDA\xC4\xC4\xB4\xFF", {501, 502, 503}},
    {"\xFF", 7, "\xFF\x01\xFF", {7, 9}},
    // Where a pass may jump: occurrences behind cells it need not read,
    // near misses, and the end of the page.
    {"COM", 10, "CMCOM", {12, 13, 14}},
    {"COM", 10, "COMCOM COM", {10, 11, 12, 17, 18, 19}},
    {"aab", 10, "aaab aab", {15, 16, 17}},
    {"abc", 10, "xabcabc", {11, 12, 13}},
    {"KROMALT", 1993, "KROMALT", {1993, 1994, 1995, 1996, 1997, 1998, 1999}},
    {"KROMALT", 1994, "KROMAL", {}},
    {"abc", 1996, "xabc", {1997, 1998, 1999}},
};

// The attribute byte composed from a group's colours: the names in the
// keyword file and the byte every cell of the keyword gets, the whole
// byte (a bright background, blink on some adapters, left as asked).
struct attribute_case {
    const char *fore, *back;
    uint8_t attr;
};

const attribute_case attribute_cases[] = {
    {"bred", "+red", 0xC4},
    {"+yellow", "bblue", 0x1E},
    {"+bwhite", "+bwhite", 0xFF},
    {"black", "black", 0x00},
};

// screen_end anywhere: the keyword, the text at a cell of a blank page,
// and the cells painted with the end at segment:offset. A cell is
// examined while its character byte lies below the end, by linear
// address, and never past the page.
struct screen_end_case {
    uint16_t segment, offset;
    const char *keyword;
    int cell;
    const char *text;
    std::set<int> painted;
};

const screen_end_case screen_end_cases[] = {
    {0, 0, "ab", 0, "ab", {}},                          // null: nothing examined
    {0xB000, 0x8F9F, "ab", 0, "ab", {0, 1}},            // the same end in another segment
    {0xB800, 0x0002, "a", 0, "aa", {0}},                // inside cell 1's character byte
    {0xB800, 0xFFFF, "ab", 1999, "a", {}},              // past the page: still only the page
    {0xB800, 0x0F98, "KROMALT", 1990, "KROMALT", {}},   // cell 1996 not below the end: cut
    {0xB800, 0x0F99, "KROMALT", 1990, "KROMALT", {1990, 1991, 1992, 1993, 1994, 1995, 1996}},
    {0xB800, 0x0F9A, "abc", 1994, "abcabc", {1994, 1995, 1996}},
    {0xB800, 0x0F9B, "abc", 1994, "abcabc", {1994, 1995, 1996}},   // odd: cell 1997 the last examined
};
