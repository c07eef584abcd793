// The straightforward tick pass the bench measures KROMALT's against: the
// reference pass (checker/reference_pass.h), each step as it reads,
// on far pointers compared by linear address on every cell, the scanner's
// state in statics. Built with the program's own DOS flags into a .COM of
// its own (LITERAL.COM).
#include <stdint.h>

#include "checker/reference_pass.h"
#include "resident/resident.h"

struct far_pointer {
    uint16_t offset;
    uint16_t segment;
};

enum : uint8_t { literal_capacity = keyword_capacity, literal_text_size = keyword_text_size };

// Filled by the bench before each run; their addresses are in LITERAL.map.
extern "C" {
char literal_keyword_text[literal_capacity][literal_text_size];
uint8_t literal_fore_attr[literal_capacity];
uint8_t literal_back_attr[literal_capacity];
uint8_t literal_keyword_count;
far_pointer literal_screen_end;
void literal_tick();
}

static uint8_t current_keyword;
static reference_scan_state<far_pointer> state;   // in statics, as the algorithm has it

static uint32_t linear(far_pointer p)
{
    return (uint32_t)p.segment * 16u + p.offset;
}

// The page through far pointers: the segment loaded on every access, and
// the end compared by linear address on every cell.
struct far_page {
    static far_pointer first() { return far_pointer{0, text_page_segment}; }
    static bool before_end(far_pointer p) { return linear(p) < linear(literal_screen_end); }
    static void next(far_pointer &p) { p.offset += 2; }
    static uint8_t character(far_pointer p)
    {
        uint8_t c;
        asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                     : "=q"(c) : "r"(p.segment), "r"((uint32_t)p.offset) : "memory");
        return c;
    }
    static void paint(far_pointer p, uint8_t attr)
    {
        ++p.offset;
        asm volatile("movw %w0, %%fs\n\tmovb %1, %%fs:(%2)"
                     : : "r"(p.segment), "q"(attr), "r"((uint32_t)p.offset) : "memory");
    }
};

void literal_tick()
{
    asm volatile("cli" : : : "memory");

    far_page page;
    reference_scan(page, state, literal_keyword_text[current_keyword],
                   painted_attribute(literal_fore_attr[current_keyword], literal_back_attr[current_keyword]));

    ++current_keyword;
    if (current_keyword >= literal_keyword_count)
        current_keyword = 0;

    asm volatile("sti" : : : "memory");
}

// The bench starts here at 100h and stops at literal_done.
asm(".section .entry, \"ax\"\n"
    ".globl literal_entry, literal_done\n"
    "literal_entry:\n"
    "    calll literal_tick\n"
    "literal_done:\n"
    "    hlt\n"
    ".previous\n");
