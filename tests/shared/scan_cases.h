// The pages of the pass's own cases, shared by the test bed's tests and
// those of the real program in the emulator: a keyword, the text written
// at a cell of a blank page, the cells it must paint, and screen_end's
// offset in B800h (the whole page unless said).
#pragma once

#include <set>
#include <string>

struct page_case {
    const char *keyword;
    int cell;
    std::string text;
    std::set<int> painted;
    int end = 0x0F9F;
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
    // A failed try early on shifts every later start by one, onto the last
    // start that fits: 1997 on the whole page (1997 is prime, so no page
    // without a shift lands there), 1994 where screen_end ends the scan
    // after cell 1996.
    {"abc", 2, "ax" + std::string(1993, ' ') + "abc", {1997, 1998, 1999}},
    {"abc", 2, "ax" + std::string(1990, ' ') + "abcabc", {1994, 1995, 1996}, 0x0F99},
};
