// The straightforward tick pass the bench measures KROMALT's against: each
// step as it reads, far pointers compared by linear address on every cell,
// the scanner's state in statics. Built with the program's own DOS flags
// into a .COM of its own (LITERAL.COM).
#include <stdint.h>

struct far_pointer {
    uint16_t offset;
    uint16_t segment;
};

enum : uint8_t { literal_capacity = 32, literal_text_size = 22 };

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
static far_pointer match_start;
static far_pointer scan_pos;
static uint8_t in_match;
static uint8_t match_pos;
static uint8_t paint_index;
static uint8_t keyword_len;
static uint8_t paint_attr;

static uint32_t linear(far_pointer p)
{
    return (uint32_t)p.segment * 16u + p.offset;
}

// What a far pointer's use costs: the segment loaded on every access.
static uint8_t far_read(far_pointer p)
{
    uint8_t c;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(c) : "r"(p.segment), "r"((uint32_t)p.offset) : "memory");
    return c;
}

static void far_write(far_pointer p, uint8_t value)
{
    asm volatile("movw %w0, %%fs\n\tmovb %1, %%fs:(%2)"
                 : : "r"(p.segment), "q"(value), "r"((uint32_t)p.offset) : "memory");
}

static uint8_t length_of(const char *text)
{
    uint8_t n = 0;
    while (text[n] != '\0')
        ++n;
    return n;
}

void literal_tick()
{
    asm volatile("cli" : : : "memory");

    scan_pos.segment = 0xB800;
    scan_pos.offset = 0;
    in_match = 0;
    match_pos = 0;

    const char *keyword = literal_keyword_text[current_keyword];
    keyword_len = length_of(keyword);
    paint_attr = (uint8_t)((uint16_t)(literal_back_attr[current_keyword] << 4) |
                           literal_fore_attr[current_keyword]);

    while (linear(scan_pos) < linear(literal_screen_end)) {
        if (far_read(scan_pos) == (uint8_t)keyword[match_pos]) {
            if (in_match == 0) {
                in_match = 1;
                match_start = scan_pos;
            }
            ++match_pos;
            if (match_pos >= keyword_len) {
                scan_pos = match_start;
                match_pos = 0;
                for (paint_index = 0; paint_index < keyword_len; ++paint_index) {
                    far_pointer attr = scan_pos;
                    ++attr.offset;
                    far_write(attr, paint_attr);
                    scan_pos.offset += 2;
                }
                in_match = 0;
            }
        } else {
            match_pos = 0;
            in_match = 0;
        }
        scan_pos.offset += 2;
    }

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
