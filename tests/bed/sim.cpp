/*
 * Plays DOS for the resident program on the host: sets up a fresh run, answers and logs its
 * service calls, and afterwards delivers timer ticks. sim_run resets the state, fills a PSP from
 * the config and enters program_main; the services read config and write through result until
 * end_run jumps back to sim_run. log_call can itself end the run at a chosen call number, so a
 * logged service may not return. Vectors, handles and block size stay as the run left them, which
 * is what sim_ticks and the query functions work on.
 */
#include "sim.h"
#include "command_tail.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/entry_messages.h"
#include "resident/scan.h"
#include "startup/startup.h"
#include "text_page.h"

uint8_t sim_text_page[text_page_bytes];
bool sim_page_fault;
uint8_t sim_char_reads[text_page_bytes / 2];
bool sim_interrupts_on = true;
uint8_t sim_video_mode = 3;
uint8_t sim_psp_bytes[256];

// Only the addresses of these two count: they bound the bytes that each run zeroes. The end is one
// past the last byte, so an object may finish exactly there.
extern "C" char kromalt_statics_begin[], kromalt_statics_end[];   // statics.ld

bool sim_is_program_static(const void *p, size_t size)
{
    const char *c = static_cast<const char *>(p);
    return c >= kromalt_statics_begin && c + size <= kromalt_statics_end;
}

namespace {

// What stands behind a handle opened during the run: a copy of the file's bytes, the read position
// and the device word for 4400h. After a close the entry stays in the map with open false until
// the handle number is taken again.
struct open_file {
    std::vector<uint8_t> bytes;
    size_t at = 0;
    uint16_t info = 0;
    bool open = false;
    bool console_output = false;
};

const sim_config *config;
sim_result *result;
std::jmp_buf run_end;
far_ptr vectors[256];
// Two values, because the program can change the field through set_psp_memory_top without resizing
// its block.
uint16_t memory_top_field;
uint16_t block_size;
std::map<uint16_t, open_file> handles;

// As DOS: the lowest free entry of the handle table, or false.
bool take_handle(uint16_t *handle)
{
    for (uint16_t h = 0; h < config->handle_count && h < sim_handle_count; ++h)
        if (sim_psp_bytes[sim_handle_table + h] == handle_unused) {
            // 5 + h is at most 24 here, so it can never be mistaken for FFh, the mark of a free
            // entry.
            sim_psp_bytes[sim_handle_table + h] = (uint8_t)(5 + h);   // its file table entry
            *handle = h;
            return true;
        }
    return false;
}

// Asks the PSP's table, not the map: handles inherited from the parent are in use without having
// an entry in handles. Services that need the file behind a handle look in the map as well.
bool handle_in_use(uint16_t handle)
{
    return handle < config->handle_count && handle < sim_handle_count && sim_psp_bytes[sim_handle_table + handle] != handle_unused;
}

[[noreturn]] void end_run(sim_end end, uint8_t status, uint16_t paragraphs);

bool same(far_ptr a, far_ptr b)
{
    return a.segment == b.segment && a.offset == b.offset;
}

// Every service call is logged on entry, where DOS looks for a Ctrl-C.
void log_call(const std::string &entry)
{
    result->calls.push_back(entry);
    // The number is compared after the push, so 1 means the first call and 0 never matches. The
    // "^C: ignored" line counts too: with a break at call 3 it becomes entry 4, and the next
    // service call is number 5.
    if (result->calls.size() != config->break_at_call)
        return;
    // dos_set_vector logs before it stores, so a Ctrl-C at the very call that sets INT 23h still
    // ends the run.
    if (!same(vectors[0x23], sim_break_address)) {
        result->calls.push_back("^C: ended");
        end_run(sim_end::ended_by_dos, 0, 0);
    }
    result->calls.push_back("^C: ignored");
}

// A critical error in the call just logged: true when the program's own
// handler answered Fail; without one the person answers Abort.
bool critical_error_failed()
{
    // Knows the call only by the length of the log, so it must be asked right after log_call,
    // before anything else is logged.
    if (result->calls.size() != config->critical_error_at_call)
        return false;
    if (!same(vectors[0x24], sim_critical_error_address)) {
        result->calls.push_back("critical error: Abort");
        end_run(sim_end::ended_by_dos, 0, 0);
    }
    result->calls.push_back("critical error: Fail");
    return true;
}

std::string hex(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

[[noreturn]] void end_run(sim_end end, uint8_t status, uint16_t paragraphs)
{
    result->end = end;
    result->status = status;
    result->kept_paragraphs = paragraphs;
    // Returns to the setjmp in sim_run, whose frame must still be live; the program is left
    // wherever it stood.
    std::longjmp(run_end, 1);
}

bool find_file(const std::string &path, sim_file *found)
{
    // The config's table is asked first, so an entry there hides a host file of the same name.
    auto entry = config->files.find(path);
    if (entry != config->files.end()) {
        *found = entry->second;
        return true;
    }
    if (config->host_directory.empty())
        return false;
    std::FILE *f = std::fopen((config->host_directory + "/" + path).c_str(), "rb");
    if (f == nullptr)
        return false;
    found->bytes.clear();
    // An int, so that a byte FFh in the file is not taken for EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF)
        found->bytes.push_back((uint8_t)c);
    std::fclose(f);
    found->char_device = false;
    return true;
}

// The test bed's stand-in for the DOS entry's check, which is assembly and
// runs before the stack exists: does the block reach the end of the
// transient part and its static storage, where the image ends?
bool block_holds_program(uint16_t psp, uint16_t memory_top, uint16_t needed)
{
    // With the default config the top is A000h and the PSP 1000h: 9000h paragraphs, enough for the
    // 0280h needed.
    return (uint16_t)(memory_top - psp) >= needed;
}

// Everything the program keeps in static storage starts at zero: the
// section statics.ld gathers. Byte by byte through a volatile pointer, so
// that no memset call becomes a sanitizer's check of the redzones between
// the variables.
__attribute__((no_sanitize("address")))
void clear_program_statics()
{
    for (volatile char *p = kromalt_statics_begin; p < kromalt_statics_end; ++p)
        *p = 0;
}

} // namespace

// ---------------------------------------------------------------- services

bool dos_device_info(uint16_t handle, uint16_t *info)
{
    log_call("4400 " + std::to_string(handle));
    if (!handle_in_use(handle))
        return false;
    if (handle == stdout_handle) {
        // A console is a character device; a file reports its drive only.
        *info = config->stdout_is_console ? 0x80D3 : 0x0002;
        return true;
    }
    auto h = handles.find(handle);
    if (h == handles.end() || !h->second.open)
        return false;
    *info = h->second.info;
    return true;
}

bool dos_set_device_info(uint16_t handle, uint16_t info)
{
    log_call("4401 " + std::to_string(handle) + " " + hex(info, 4));
    // Only a character device opened during the run takes a new device word. It is stored whole,
    // and unless the handle is standard output dos_device_info then reports it.
    auto h = handles.find(handle);
    if (h == handles.end() || !h->second.open || !(h->second.info & device_is_char))
        return false;
    h->second.info = info;
    return true;
}

// A handle opened on CON afresh writes to the console, not to the
// standard output the run began with.
bool console_handle(uint16_t handle)
{
    auto h = handles.find(handle);
    return handle_in_use(handle) && h != handles.end() && h->second.open && h->second.console_output;
}

void dos_display_char(char c)
{
    log_call("02");
    // The console is asked first, because handle 1 itself may have been closed and opened again on
    // CON. With handle 1 closed the character is lost.
    if (console_handle(stdout_handle))
        result->console.push_back(c);
    else if (handle_in_use(stdout_handle))
        result->output.push_back(c);
}

uint16_t dos_write(uint16_t handle, const char *data, uint16_t count)
{
    log_call("40 " + std::to_string(handle) + " " + std::to_string(count));
    if (!handle_in_use(handle))
        return 0;
    if (console_handle(handle))
        result->console.append(data, count);
    else if (handle == stdout_handle)
        result->output.append(data, count);
    // A handle that is neither the console nor standard output drops the data, yet the full count
    // is reported.
    return count;
}

bool dos_open_read(const char *path, uint16_t *handle)
{
    log_call(std::string("3D00 ") + path);
    sim_file file;
    // The file is looked up before a handle is taken, so a missing file uses up no table entry.
    if (!find_file(path, &file) || !take_handle(handle))
        return false;
    open_file &f = handles[*handle];
    // An earlier file may have left its entry under this number; wiping it puts the read position
    // back to 0.
    f = open_file{};
    f.bytes = file.bytes;
    f.info = !file.char_device ? 0x0002 : file.console ? 0x80D3 : 0x80C4;
    f.open = true;
    return true;
}

void dos_reopen_console()
{
    // Once all handles are closed, the two rounds take 0 and then 1, the lowest free ones, so
    // standard output leads to the console again. A round that finds no free handle opens nothing.
    for (int i = 0; i < 2; ++i) {
        log_call("3D01 CON");
        uint16_t handle;
        if (!take_handle(&handle))
            continue;
        open_file &f = handles[handle];
        f = open_file{};
        f.info = 0x80D3;
        f.open = true;
        f.console_output = true;
    }
}

uint16_t dos_read(uint16_t handle, char *buffer, uint16_t count)
{
    log_call("3F " + std::to_string(handle));
    auto h = handles.find(handle);
    if (h == handles.end() || !h->second.open)
        return 0;
    open_file &f = h->second;
    // `at` never passes the size, so this cannot wrap; at the end of the file it is 0, and so is
    // the result.
    size_t n = f.bytes.size() - f.at;
    if (n > count)
        n = count;
    // Forces short reads: with a limit of 10, a 25-byte file read 64 bytes at a time comes as 10,
    // 10, 5 and then 0.
    if (config->read_limit != 0 && n > config->read_limit)
        n = config->read_limit;
    // An empty vector's data may be null, which memcpy must not be given even for no bytes.
    if (n != 0)
        std::memcpy(buffer, f.bytes.data() + f.at, n);
    f.at += n;
    return (uint16_t)n;
}

void dos_close(uint16_t handle)
{
    log_call("3E " + std::to_string(handle));
    // The critical error check comes first, as it goes by the log's last entry. After a Fail the
    // handle stays open in both the table and the map.
    if (critical_error_failed() || !handle_in_use(handle))
        return;
    sim_psp_bytes[sim_handle_table + handle] = handle_unused;
    auto h = handles.find(handle);
    if (h != handles.end())
        h->second.open = false;
}

void dos_close_every_handle()
{
    // The test bed keeps the table where DOS starts it, inside the PSP.
    uint16_t count = (uint16_t)(sim_psp_bytes[0x32] | sim_psp_bytes[0x33] << 8);
    uint16_t offset = (uint16_t)(sim_psp_bytes[0x34] | sim_psp_bytes[0x35] << 8);
    uint16_t segment = (uint16_t)(sim_psp_bytes[0x36] | sim_psp_bytes[0x37] << 8);
    // The entries are read from sim_psp_bytes, so a table in another segment or running past its
    // 256 bytes cannot be followed, and the test program stops here.
    if (segment != config->psp || offset + count > (int)sizeof sim_psp_bytes) {
        std::fprintf(stderr, "handle table outside the PSP: %04X:%04X, %u entries\n", segment, offset, count);
        std::abort();
    }
    for (uint16_t handle = 0; handle < count; ++handle)
        if (sim_psp_bytes[offset + handle] != handle_unused)
            dos_close(handle);
}

far_ptr dos_get_vector(uint8_t vector)
{
    log_call("35 " + hex(vector, 2));
    return vectors[vector];
}

void dos_set_vector(uint8_t vector, far_ptr handler)
{
    log_call("25 " + hex(vector, 2) + " " + hex(handler.segment, 4) + ":" + hex(handler.offset, 4));
    vectors[vector] = handler;
}

bool dos_free_block(uint16_t segment)
{
    log_call("49 " + hex(segment, 4));
    // The environment is the one block known here. Nothing is changed on success: clearing PSP:2Ch
    // is left to the caller.
    return !config->refuse_free && segment == config->environment;
}

void dos_ignore_break_and_critical_errors()
{
    // INT 23h goes first, so a Ctrl-C at the second of these two logged calls is already ignored.
    dos_set_vector(0x23, sim_break_address);
    dos_set_vector(0x24, sim_critical_error_address);
}

void dos_shrink_and_keep(uint16_t paragraphs)
{
    const uint16_t whole = block_size;
    uint16_t kept = whole;
    // Only a real shrink makes the 4Ah call. With 0210h of 9000h paragraphs at PSP 1000h, the
    // block becomes 0210h and the top field 1210h. If the resize is refused, 31h keeps the whole
    // 9000h.
    if (paragraphs < whole) {
        log_call("4A " + hex(config->psp, 4) + " " + hex(paragraphs, 4));
        if (!config->refuse_resize) {
            block_size = kept = paragraphs;
            memory_top_field = (uint16_t)(config->psp + kept);
        }
    }
    log_call("31 00 " + hex(kept, 4));
    if (!config->keep_returns)
        end_run(sim_end::kept, 0, kept);
    // The keep call came back: the program gets its whole block again and goes on in the caller,
    // which still has to undo its hook.
    block_size = whole;
    memory_top_field = (uint16_t)(config->psp + whole);
}

void dos_terminate(uint8_t status)
{
    log_call("4C " + hex(status, 2));
    end_run(sim_end::terminated, status, 0);
}

// On DOS the resident part's static data lie over the start-only code
// until this clears them: the test bed fills them with junk at the start
// of each run, so that a use before the clear shows.
static void fill_resident_statics(uint8_t value)
{
    std::memset(keyword_table, value, sizeof keyword_table);
    std::memset(&keyword_count, value, sizeof keyword_count);
    std::memset(&screen_end, value, sizeof screen_end);
    std::memset(&scan_state, value, sizeof scan_state);
}

void clear_resident_statics() { fill_resident_statics(0); }

uint16_t psp_segment() { return config->psp; }
uint8_t *psp_command_tail() { return sim_psp_bytes + 0x80; }
// The field is kept in a variable of its own; bytes 2 and 3 of sim_psp_bytes do not follow it.
uint16_t psp_memory_top() { return memory_top_field; }
void set_psp_memory_top(uint16_t segment) { memory_top_field = segment; }
uint16_t psp_environment()
{
    const uint8_t *field = sim_psp_bytes + psp_environment_offset;
    return (uint16_t)(field[0] | field[1] << 8);
}

void set_psp_environment(uint16_t segment)
{
    sim_psp_bytes[psp_environment_offset] = (uint8_t)segment;
    sim_psp_bytes[psp_environment_offset + 1] = (uint8_t)(segment >> 8);
}

uint16_t resident_paragraphs_to(const void *end)
{
    const char *table = reinterpret_cast<const char *>(keyword_table);
    // `end` must point into keyword_table or just past it. A part paragraph counts as a whole one:
    // 20 bytes of entries give 2, so 0202h with the default fixed part, and no entries give 0200h.
    size_t bytes = static_cast<const char *>(end) - table;
    return (uint16_t)(config->resident_fixed_paragraphs + (bytes + 15) / 16);
}
far_ptr tick_handler_address() { return sim_handler_address; }

// ---------------------------------------------------------------- runs

sim_result sim_run(const sim_config &cfg)
{
    static sim_result run;
    run = sim_result{};
    config = &cfg;
    result = &run;

    clear_program_statics();
    // Has to come after the zeroing, which would wipe the junk from any of these variables inside
    // the cleared section.
    fill_resident_statics(0xCC);
    handles.clear();
    sim_interrupts_on = true;
    sim_video_mode = 3;
    sim_page_fault = false;
    for (far_ptr &v : vectors)
        v = far_ptr{};
    vectors[timer_tick_vector] = far_ptr{0xFF53, 0xF000};   // the BIOS's IRET

    block_size = cfg.block_paragraphs;
    memory_top_field = (uint16_t)(cfg.psp + cfg.block_paragraphs);
    std::memset(sim_psp_bytes, 0, sizeof sim_psp_bytes);
    sim_put_command_tail(sim_psp_bytes, cfg.command_tail);
    // All 20 entries are marked free first, so those the config does not list stay free; a longer
    // list is cut at 20.
    std::memset(sim_psp_bytes + sim_handle_table, handle_unused, sim_handle_count);
    std::memcpy(sim_psp_bytes + sim_handle_table, cfg.handles.data(),
                std::min<size_t>(cfg.handles.size(), sim_handle_count));
    sim_psp_bytes[0x32] = (uint8_t)cfg.handle_count;
    sim_psp_bytes[0x33] = (uint8_t)(cfg.handle_count >> 8);
    // The offset's high byte at 35h stays 0 from the memset. Size, offset and segment must agree
    // with what dos_close_every_handle checks.
    sim_psp_bytes[0x34] = sim_handle_table;
    sim_psp_bytes[0x36] = (uint8_t)cfg.psp;
    sim_psp_bytes[0x37] = (uint8_t)(cfg.psp >> 8);
    set_psp_environment(cfg.environment);

    // Returns before the setjmp with an empty log, as no program code ran. A file_paragraphs of 0
    // passes for any block.
    if (cfg.block_paragraphs < cfg.file_paragraphs) {
        run.end = sim_end::not_loaded;
        return run;
    }
    if (setjmp(run_end) == 0) {
        // The entry's own check, before any static storage is touched.
        if (!block_holds_program(cfg.psp, memory_top_field, cfg.image_paragraphs)) {
            // Message and status 254 end the run here, as dos_terminate does not return: a block
            // of 027Fh paragraphs for an image of 0280h never reaches program_main.
            log_call("09");
            result->output += NOT_ENOUGH_MEMORY_TEXT;
            dos_terminate(254);
        }
        program_main();
    }
    return run;
}

unsigned sim_ticks(unsigned count)
{
    far_ptr handler = vectors[timer_tick_vector];
    // If the tick vector does not hold the program's handler, because it was never hooked or was
    // put back, no tick is delivered and the count is 0.
    if (handler.segment != sim_handler_address.segment ||
        handler.offset != sim_handler_address.offset)
        return 0;
    for (unsigned i = 0; i < count; ++i) {
        // The page accessors count any access with interrupts on as a fault, so the flag must be
        // off before the body runs.
        sim_interrupts_on = false;   // as the INT leaves them, for the whole entry
        tick_handler_body();
        sim_interrupts_on = true;    // the interrupted flags, back by the chain
    }
    return count;
}

far_ptr sim_vector(uint8_t vector) { return vectors[vector]; }
uint16_t sim_block_paragraphs() { return block_size; }
bool sim_interrupts_enabled() { return sim_interrupts_on; }

unsigned sim_open_handles()
{
    unsigned n = 0;
    // Adds 1 for each entry still open. Handles inherited from the parent have no entry and are
    // not counted.
    for (auto &h : handles)
        n += h.second.open;
    return n;
}
