// platform/memory.h on the real machine. Other programs' memory is read
// through FS, which nothing else in the remover uses.
#include "platform/memory.h"

uint16_t dos_first_memory_block()
{
    // 52h gives ES:BX, DOS's list of lists; the word in front of it is
    // the segment of the first memory control block.
    uint16_t first;
    asm volatile("pushw %%es\n\t"
                 "movb $0x52, %%ah\n\t"
                 "int $0x21\n\t"
                 "movw %%es:-2(%%bx), %0\n\t"
                 "popw %%es"
                 : "=r"(first)
                 :
                 : "ax", "bx", "cc", "memory");
    return first;
}

bool dos_get_upper_memory_link(uint8_t *linked)
{
    bool failed;
    uint16_t ax = 0x5802;
    asm volatile("int $0x21" : "=@ccc"(failed), "+a"(ax) : : "bx", "memory");
    if (failed)
        return false;
    *linked = (uint8_t)ax;
    return true;
}

bool dos_set_upper_memory_link(uint8_t linked)
{
    bool failed;
    uint16_t ax = 0x5803;
    asm volatile("int $0x21" : "=@ccc"(failed), "+a"(ax) : "b"((uint16_t)linked) : "memory");
    return !failed;
}

uint8_t far_read8(uint16_t segment, uint16_t offset)
{
    uint8_t value;
    asm volatile("movw %1, %%fs\n\t"
                 "movb %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(segment), "r"((uint32_t)offset)
                 : "memory");
    return value;
}

uint16_t far_read16(uint16_t segment, uint16_t offset)
{
    uint16_t value;
    asm volatile("movw %1, %%fs\n\t"
                 "movw %%fs:(%2), %0"
                 : "=r"(value)
                 : "r"(segment), "r"((uint32_t)offset)
                 : "memory");
    return value;
}

far_ptr replace_vector_if(uint8_t vector, far_ptr expected, far_ptr replacement)
{
    // The vector table itself, not 35h and 25h: some DOSes (FreeDOS) turn
    // interrupts back on inside each, and another program could hook the
    // vector between the look and the change. With interrupts off here,
    // what is set is set over exactly what was checked. A vector is an
    // offset and a segment, one dword.
    auto dword = [](far_ptr p) { return (uint32_t)p.segment << 16 | p.offset; };
    uint32_t found;
    asm volatile("pushfw\n\t"
                 "cli\n\t"
                 "pushw $0\n\t"
                 "popw %%fs\n\t"
                 "movl %%fs:(%[at]), %[found]\n\t"
                 "cmpl %[found], %[expected]\n\t"
                 "jne 1f\n\t"
                 "movl %[replacement], %%fs:(%[at])\n"
                 "1:\n\t"
                 "popfw"   // IF as it was
                 : [found] "=&r"(found)
                 : [at] "r"((uint32_t)vector * 4u), [expected] "r"(dword(expected)),
                   [replacement] "r"(dword(replacement))
                 : "cc", "memory");
    return far_ptr{(uint16_t)found, (uint16_t)(found >> 16)};
}
