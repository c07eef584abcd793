#include "remover/remover.h"
#include "platform/memory.h"

namespace {

struct memory_block {
    uint16_t mcb;              // the header's segment; the block follows it
    uint8_t type;
    uint16_t owner;
    uint16_t paragraphs;
};

void read_block(uint16_t mcb, memory_block *b)
{
    b->mcb = mcb;
    b->type = far_read8(mcb, mcb_type);
    b->owner = far_read16(mcb, mcb_owner);
    b->paragraphs = far_read16(mcb, mcb_paragraphs);
}

// The header after `b`, or 0 when `b` is the last or the chain is broken
// there (*damaged then says where).
uint16_t next_block(const memory_block &b, uint16_t *damaged)
{
    if (b.type == mcb_last)
        return 0;
    uint32_t next = (uint32_t)b.mcb + b.paragraphs + 1u;
    if (next > 0xFFFFu) {
        *damaged = b.mcb;
        return 0;
    }
    return (uint16_t)next;
}

uint32_t block_bytes(const memory_block &b)
{
    return (uint32_t)b.paragraphs * 16u;
}

bool signature_matches(uint16_t psp)
{
    for (uint16_t i = 0; i < sizeof resident_signature; ++i)
        if (far_read8(psp, (uint16_t)(resident_header_offset + i)) != (uint8_t)resident_signature[i])
            return false;
    return far_read8(psp, resident_header_offset + offsetof(resident_header, layout_version)) ==
           resident_layout_version;
}

// A copy is a program's own block (the owner is the PSP the block starts
// with) that begins as every PSP does, with INT 20h, and carries the
// signature where the resident part puts it. A block that only holds the
// bytes somewhere, belongs to another program or is free (still holding a
// removed copy) is none, nor is one whose header could not be right: its
// entry outside the block, or a saved vector into the block itself, which
// would be set to point into freed memory.
bool read_copy(const memory_block &b, resident_copy *copy)
{
    const uint16_t psp = (uint16_t)(b.mcb + 1u);
    if (b.owner != psp || psp == 0)
        return false;
    if (block_bytes(b) < resident_header_offset + sizeof(resident_header))
        return false;
    if (far_read8(psp, 0) != 0xCD || far_read8(psp, 1) != 0x20)
        return false;
    if (!signature_matches(psp))
        return false;

    const uint16_t at = resident_header_offset;
    resident_header h;
    for (uint16_t i = 0; i < sizeof h.signature; ++i)
        h.signature[i] = resident_signature[i];
    h.layout_version = resident_layout_version;
    h.entry_offset = far_read16(psp, at + offsetof(resident_header, entry_offset));
    h.old_tick_vector.offset = far_read16(psp, at + offsetof(resident_header, old_tick_vector));
    h.old_tick_vector.segment = far_read16(psp, at + offsetof(resident_header, old_tick_vector) + 2);

    if (h.entry_offset >= block_bytes(b))
        return false;
    const uint32_t begin = (uint32_t)psp * 16u, end = begin + block_bytes(b);
    const uint32_t saved = linear_address(h.old_tick_vector);
    if (saved >= begin && saved < end)
        return false;

    copy->psp = psp;
    copy->paragraphs = b.paragraphs;
    copy->environment = 0;
    copy->environment_paragraphs = 0;
    copy->header = h;
    return true;
}

// The copy's environment, if it still has one of its own: the PSP names
// it, and the chain holds a block there that the copy owns. A PSP may
// name a block long since freed or handed to someone else.
void find_environment(resident_copy *copy)
{
    const uint16_t env = far_read16(copy->psp, psp_environment_offset);
    if (env == 0 || env == copy->psp)
        return;
    uint16_t damaged = 0;
    memory_block b;
    for (uint16_t mcb = dos_first_memory_block(); mcb != 0; mcb = next_block(b, &damaged)) {
        read_block(mcb, &b);
        if (b.type != mcb_middle && b.type != mcb_last)
            return;
        if (b.mcb + 1u == env) {
            if (b.owner == copy->psp) {
                copy->environment = env;
                copy->environment_paragraphs = b.paragraphs;
            }
            return;
        }
    }
}

// The program's name in the header of the block that holds its PSP, if
// that header is one and names it: DOS 4 and later write up to 8
// characters there, padded with NULs; older DOSes leave other bytes.
void read_owner_name(uint16_t owner, char name[9])
{
    name[0] = '\0';
    const uint16_t mcb = (uint16_t)(owner - 1u);
    const uint8_t type = far_read8(mcb, mcb_type);
    if (owner == 0 || (type != mcb_middle && type != mcb_last) || far_read16(mcb, mcb_owner) != owner)
        return;
    uint8_t n = 0;
    for (; n < 8; ++n) {
        const uint8_t c = far_read8(mcb, (uint16_t)(mcb_name + n));
        if (c == 0)
            break;
        if (c <= ' ' || c >= 0x7F) {
            name[0] = '\0';
            return;
        }
        name[n] = (char)c;
    }
    name[n] = '\0';
}

bool holds(const memory_block &b, far_ptr p)
{
    const uint32_t begin = ((uint32_t)b.mcb + 1u) * 16u, at = linear_address(p);
    return at >= begin && at < begin + block_bytes(b);
}

} // namespace

void survey_memory_chain(far_ptr tick_vector, chain_survey *survey)
{
    survey->copies = 0;
    survey->target_found = false;
    survey->damaged_at = 0;
    survey->vector_owner[0] = '\0';

    memory_block b;
    for (uint16_t mcb = dos_first_memory_block(); mcb != 0; mcb = next_block(b, &survey->damaged_at)) {
        read_block(mcb, &b);
        if (b.type != mcb_middle && b.type != mcb_last) {
            survey->damaged_at = mcb;
            break;
        }
        if (b.owner != 0 && holds(b, tick_vector))
            read_owner_name(b.owner, survey->vector_owner);
        resident_copy copy;
        if (!read_copy(b, &copy))
            continue;
        if (survey->copies != 0xFFFF)
            ++survey->copies;
        if (tick_vector.segment == copy.psp && tick_vector.offset == copy.header.entry_offset) {
            survey->target = copy;
            survey->target_found = true;
        }
    }
    if (survey->damaged_at != 0) {
        survey->target_found = false;
        return;
    }
    if (survey->target_found)
        find_environment(&survey->target);
}
