// The start's end, the same cases for the test bed's tests and the real
// program's in the emulator (tests/host/install_test.cpp,
// tests/emu/install_test.cpp): each runner stages a row its own way and
// checks what it can see.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

// The block DOS gave the program against what the start keeps: the 4Ah
// made or not, and the size then kept. The memory-top field at PSP:2 is
// written before the resize, so a refusal must put it back.
enum class block_size { larger, the_image, the_resident_part };
struct resize_case {
    const char *name;
    block_size block;
    bool refuse;
    bool resized;            // a 4Ah to the resident size was made
    bool whole_block_kept;   // else the resident size
};

const resize_case resize_cases[] = {
    {"accepted", block_size::larger, false, true, false},
    {"refused: the whole block kept, never 0FFFFh", block_size::larger, true, true, true},
    {"block exactly the image: the transient part still goes back", block_size::the_image, false, true, false},
    // Only the test bed's sizes can make the image no larger than what
    // stays; the real program's transient part is always there.
    {"nothing to shrink: no resize", block_size::the_resident_part, false, false, true},
};

// The environment goes back to DOS before the vector is hooked, and
// PSP:2Ch then says there is none; refused, both stay as they were and
// the start goes resident all the same. With none, no call.
struct environment_case {
    const char *name;
    bool has_environment;
    bool refuse;
};

const environment_case environment_cases[] = {
    {"given back", true, false},
    {"refused: left as it was", true, true},
    {"none: no call", false, false},
};

// Only the loaded entries stay: the table is the resident part's last,
// and the size kept ends at its last loaded entry, rounded up to a
// paragraph.
struct kept_size_case {
    const char *name;
    const char *tail;        // the keyword file is K.TXT
    std::string file;
    unsigned entries;        // stored, and so kept
};

inline std::string groups(unsigned count, const std::string &keyword_stem)
{
    std::string text;
    for (unsigned i = 0; i < count; ++i)
        text += keyword_stem + std::string(1, (char)('a' + i % 26)) + std::to_string(i / 26) + " red blue\r\n";
    return text;
}

inline std::vector<kept_size_case> kept_size_cases(const std::string &example)
{
    return {
        {"no file", " NOFILE.TXT", "", 0},
        {"two words: nothing loaded", " K.TXT more", "a red blue\r\n", 0},
        {"empty file", " K.TXT", "", 0},
        {"one entry", " K.TXT", "a red blue\r\n", 1},
        {"two entries", " K.TXT", "a red blue\r\nb red blue\r\n", 2},
        {"seven", " K.TXT", groups(7, ""), 7},
        {"the example", " K.TXT", example, 7},
        {"32 keywords of 21 characters", " K.TXT", groups(32, "ABCDEFGHIJKLMNOPQRS"), 32},
        {"40 groups: a full table", " K.TXT", groups(40, "word"), 32},
    };
}

// Whatever the parent left open is closed just before the hook, after the
// last byte of the echo went out: the standard ones, a redirected echo
// file, the extra console handle some shells hand over, handles above a
// free one. A table of `count` entries in the PSP (FFh: free), its first
// entries as given, the rest free.
struct open_handles_case {
    const char *name;
    uint16_t count;
    std::vector<uint8_t> entries;
    std::vector<uint16_t> closed;   // in order
};

const open_handles_case open_handles_cases[] = {
    {"as DOS starts a program", 20, {1, 1, 1, 0, 2}, {0, 1, 2, 3, 4}},
    {"echo redirected, a sixth on CON, one past a gap of three", 20,
     {1, 7, 1, 0, 2, 1, 0xFF, 0xFF, 0xFF, 9}, {0, 1, 2, 3, 4, 5, 9}},
    {"echo redirected, a sixth on CON, one past a gap of two", 20,
     {1, 9, 1, 0, 2, 1, 0xFF, 0xFF, 11}, {0, 1, 2, 3, 4, 5, 8}},
    {"standard ones closed by the parent", 20, {0xFF, 0xFF, 0xFF, 0, 2}, {3, 4}},
    {"entries past the table's size are not handles", 7, {1, 1, 1, 0, 2, 1, 0xFF, 1}, {0, 1, 2, 3, 4, 5}},
};

// A keep call that returns (a DOS that will not keep the program): the
// tick unhooked, "cannot stay resident" on the console opened afresh,
// since standard output was closed for the keep, and ERRORLEVEL 1.
struct keep_returns_case {
    const char *name;
    const char *tail;   // the keyword file is K.TXT
    const char *file;
    const char *echo;   // after the banner
    unsigned entries;   // loaded, and so kept
};

const keep_returns_case keep_returns_cases[] = {
    {"nothing loaded", " A B", "", "", 0},
    {"one group loaded", " K.TXT", "DIR red blue\r\n", "DIR red blue\r\n", 1},
};

// A start that DOS ends at one of its calls: by a Ctrl-C it sees at any
// call (the shell's handler ends the program), or by a critical error
// answered Abort at a close. Each runner tries every call of a start in
// turn with each; every row ends either with the copy resident, its tick
// painting and chaining, or with INT 1Ch as it was and nothing kept:
// never the vector hooked by a program that DOS then freed. Somewhere the
// program's own handlers must have answered (the Ctrl-C ignored, the
// critical error failed).
struct dos_end_case {
    const char *name;
    bool critical_error;   // else a Ctrl-C
    bool closes_only;      // tried only at the start's closes
};

const dos_end_case dos_end_cases[] = {
    {"Ctrl-C", false, false},
    {"critical error answered Abort", true, true},
};
