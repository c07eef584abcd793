// platform.h on the real machine: INT 21h, the PSP and the image's own
// addresses. -m16 code keeps 32-bit pointers whose upper half is zero, so
// an offset is the pointer's low word. CS = DS = ES = SS = the PSP.
#include "platform/platform.h"

extern "C" {
void tick_entry();                          // tick_entry.S
void break_entry();                         // stay_resident.S
void critical_error_entry();
void shrink_and_keep_entry();
void keep_whole_entry();
}

static inline uint16_t offset_of(const void *p)
{
    return (uint16_t)(uintptr_t)p;
}

bool dos_device_info(uint16_t handle, uint16_t *info)
{
    bool failed;
    uint16_t ax = 0x4400, dx;
    asm volatile("int $0x21" : "=@ccc"(failed), "+a"(ax), "=d"(dx) : "b"(handle));
    if (failed)
        return false;
    *info = dx;
    return true;
}

bool dos_set_device_info(uint16_t handle, uint16_t info)
{
    bool failed;
    uint16_t ax = 0x4401;
    asm volatile("int $0x21" : "=@ccc"(failed), "+a"(ax) : "b"(handle), "d"(info));
    return !failed;
}

void dos_display_char(char c)
{
    uint16_t ax = 0x0200;   // AL comes back as the character
    asm volatile("int $0x21" : "+a"(ax) : "d"((uint16_t)(uint8_t)c) : "cc");
}

// 3Fh and 40h: BX = handle, CX = count, DS:DX = buffer; AX = bytes moved.
static uint16_t handle_transfer(uint16_t function, uint16_t handle, const char *data, uint16_t count)
{
    bool failed;
    uint16_t ax = function;
    asm volatile("int $0x21"
                 : "=@ccc"(failed), "+a"(ax)
                 : "b"(handle), "c"(count), "d"(offset_of(data))
                 : "memory");
    return failed ? 0 : ax;
}

uint16_t dos_write(uint16_t handle, const char *data, uint16_t count)
{
    return handle_transfer(0x4000, handle, data, count);
}

bool dos_open_read(const char *path, uint16_t *handle)
{
    bool failed;
    uint16_t ax = 0x3D00;   // read only, binary: DOS never translates
    asm volatile("int $0x21"
                 : "=@ccc"(failed), "+a"(ax)
                 : "d"(offset_of(path))
                 : "memory");
    if (failed)
        return false;
    *handle = ax;
    return true;
}

uint16_t dos_read(uint16_t handle, char *buffer, uint16_t count)
{
    return handle_transfer(0x3F00, handle, buffer, count);
}

void dos_close(uint16_t handle)
{
    uint16_t ax = 0x3E00;
    asm volatile("int $0x21" : "+a"(ax) : "b"(handle) : "cc");
}

void dos_close_every_handle()
{
    // The table may lie outside the PSP (function 67h moves it). 3Eh keeps
    // every register but AX; FS is no one's.
    asm volatile("pushaw\n\t"
                 "lfsw %%cs:0x34, %%di\n\t"
                 "movw %%cs:0x32, %%cx\n\t"
                 "xorw %%bx, %%bx\n\t"
                 "jcxz 3f\n"
                 "1:\n\t"
                 "cmpb $0xFF, %%fs:(%%bx,%%di)\n\t"
                 "je 2f\n\t"
                 "movb $0x3E, %%ah\n\t"
                 "int $0x21\n"
                 "2:\n\t"
                 "incw %%bx\n\t"
                 "loop 1b\n"
                 "3:\n\t"
                 "popaw"
                 : : : "cc", "memory");
}

void dos_reopen_console()
{
    // DOS gives the lowest free handle: with none open, 0 and then 1.
    // 3Dh keeps DX.
    static const char console[] = "CON";
    asm volatile("movw %0, %%dx\n\t"
                 "movw $0x3D01, %%ax\n\t"
                 "int $0x21\n\t"
                 "movw $0x3D01, %%ax\n\t"
                 "int $0x21"
                 : : "i"(console) : "ax", "dx", "cc", "memory");
}

far_ptr dos_get_vector(uint8_t vector)
{
    // -m16 code takes ES = DS for granted, so ES is put back at once.
    far_ptr p;
    uint16_t ax = (uint16_t)(0x3500 | vector);
    asm volatile("pushw %%es\n\t"
                 "int $0x21\n\t"
                 "movw %%es, %1\n\t"
                 "popw %%es"
                 : "=b"(p.offset), "=r"(p.segment), "+a"(ax)
                 :
                 : "cc");
    return p;
}

void dos_set_vector(uint8_t vector, far_ptr handler)
{
    uint16_t ax = (uint16_t)(0x2500 | vector);
    asm volatile("pushw %%ds\n\t"
                 "movw %2, %%ds\n\t"
                 "int $0x21\n\t"
                 "popw %%ds"
                 : "+a"(ax)
                 : "d"(handler.offset), "r"(handler.segment)
                 : "cc", "memory");
}

bool dos_free_block(uint16_t segment)
{
    bool failed;
    uint16_t ax = 0x4900;
    asm volatile("pushw %%es\n\t"
                 "movw %2, %%es\n\t"
                 "int $0x21\n\t"
                 "popw %%es"
                 : "=@ccc"(failed), "+a"(ax)
                 : "r"(segment)
                 : "memory");
    return !failed;
}

void dos_terminate(uint8_t status)
{
    asm volatile("int $0x21" : : "a"((uint16_t)(0x4C00 | status)) : "memory");
    __builtin_unreachable();
}

void dos_ignore_break_and_critical_errors()
{
    dos_set_vector(0x23, far_ptr{offset_of((const void *)&break_entry), psp_segment()});
    dos_set_vector(0x24, far_ptr{offset_of((const void *)&critical_error_entry), psp_segment()});
}

void dos_shrink_and_keep(uint16_t paragraphs)
{
    uint16_t psp = psp_segment();
    uint16_t top = psp_memory_top();
    uint16_t whole = (uint16_t)(top - psp);
    set_psp_memory_top((uint16_t)(psp + paragraphs));
    // SP into the PSP's keep area and a jump into the resident part, which
    // jumps back to 1 only if DOS did not keep the program; DOS keeps SI.
    uint16_t past = top;
    asm volatile("movw %%sp, %%si\n\t"
                 "movw $keep_stack_top, %%sp\n\t"
                 "movw $1f, %%di\n\t"
                 "cmpw %%cx, %%bx\n\t"
                 "jae 2f\n\t"
                 "jmp shrink_and_keep_entry\n"
                 "2:\n\t"
                 "jmp keep_whole_entry\n"
                 "1:\n\t"
                 "movzwl %%si, %%esp"
                 : "+b"(paragraphs), "+d"(past)
                 : "c"(whole)
                 : "eax", "esi", "edi", "cc", "memory");
    set_psp_memory_top(top);
}

void clear_resident_statics()
{
    extern char resident_bss_start[], resident_end[];   // com.ld
    uint16_t at = offset_of(resident_bss_start);
    uint16_t count = (uint16_t)(offset_of(resident_end) - at);
    asm volatile("rep stosb" : "+D"(at), "+c"(count) : "a"((uint8_t)0) : "memory");
}

uint16_t psp_segment()
{
    uint16_t cs;
    asm("movw %%cs, %0" : "=r"(cs));
    return cs;
}

uint8_t *psp_command_tail()
{
    // Laundered: GCC takes pointers made from small literals for bugs.
    uint8_t *tail;
    asm("" : "=r"(tail) : "0"((uintptr_t)0x80));
    return tail;
}

uint16_t psp_memory_top()
{
    uint16_t top;
    asm volatile("movw %%cs:2, %0" : "=r"(top) : : "memory");   // PSP: first segment past the block
    return top;
}

void set_psp_memory_top(uint16_t segment)
{
    asm volatile("movw %0, %%cs:2" : : "r"(segment) : "memory");
}

uint16_t psp_environment()
{
    uint16_t segment;
    asm volatile("movw %%cs:%c1, %0" : "=r"(segment) : "i"(psp_environment_offset) : "memory");
    return segment;
}

void set_psp_environment(uint16_t segment)
{
    asm volatile("movw %0, %%cs:%c1" : : "r"(segment), "i"(psp_environment_offset) : "memory");
}

uint16_t resident_paragraphs_to(const void *end)
{
    // An offset in the program's segment counts its bytes from the PSP.
    return (uint16_t)((offset_of(end) + 15u) >> 4);
}

far_ptr tick_handler_address()
{
    return far_ptr{offset_of((const void *)&tick_entry), psp_segment()};
}
