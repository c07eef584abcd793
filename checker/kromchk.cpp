// KROMCHK: the checker on the DOS machine, where keyword files are written.
// KROMALT's own loader reads the file and echoes it as KROMALT does (its
// control bytes shown, shown_out_text.cpp); the file is then read once more
// for the checker's rules, and each line of the report goes out on lines
// of at most 79 columns.
#include "checker/checker.h"
#include "checker/kromchk.h"
#include "keywords/keyword_table.h"
#include "platform/file_stream.h"
#include "platform/platform.h"
#include "platform/strings.h"
#include "platform/text_out.h"
#include "startup/command_line.h"

static const char usage_text[] =
    "Syntax:  KROMCHK [/A] KEYWORDS.TXT\n"
    "Checks a keyword file for KROMALT: what KROMALT takes in silence, with\n"
    "what was probably meant, one warning a line with its line number.\n"
    "  /A  also keywords that meet only where they abut\n"
    "ERRORLEVEL 0 no warnings, 1 warnings, 2 a file or a command line it cannot\n"
    "use, 254 not enough memory.\n";

enum : uint8_t {
    line_width = 79,
    continued_indent = 2,
    name_size = 128,
};

enum : uint8_t { status_clean = 0, status_warnings = 1, status_unreadable = 2 };

static file_stream reading;
static char file_name[name_size];
static char line_text[name_size + checker_text_size + 32];

[[noreturn]] static void finish(uint8_t status)
{
    out_flush();
    dos_terminate(status);
}

[[noreturn]] static void refuse(const char *why, const char *what)
{
    out_text("KROMCHK: ");
    out_text(why);
    out_text(what);
    out_char('\n');
    out_text(usage_text);
    finish(status_unreadable);
}

// A finding's bytes: it shows a file's control bytes as "^[" already, so
// the one left is the dash between two line numbers, drawn with the code
// page's line.
static void out_shown(char c)
{
    out_char(c == range_dash ? '\xC4' : c);
}

// At most line_width columns a line, broken at blanks; the lines after
// the first are indented.
static void out_wrapped(const char *text)
{
    uint16_t length = string_length(text), at = 0;
    uint8_t width = line_width;
    while (length - at > width) {
        uint16_t end = (uint16_t)(at + width);
        uint16_t cut = end;
        while (cut > at && text[cut] != ' ')
            --cut;
        if (cut == at)
            cut = end;   // no blank: a hard break
        for (uint16_t k = at; k < cut; ++k)
            out_shown(text[k]);
        out_char('\n');
        for (uint8_t k = 0; k < continued_indent; ++k)
            out_char(' ');
        at = text[cut] == ' ' ? (uint16_t)(cut + 1) : cut;
        width = line_width - continued_indent;
    }
    for (; at < length; ++at)
        out_shown(text[at]);
    out_char('\n');
}

static void append(char *buffer, uint16_t size, const char *text)
{
    uint16_t n = string_length(buffer);
    string_copy(buffer + n, text, (uint16_t)(size - n));
}

// Here the user saves the file again, as EDIT writes it.
void checker_advice(conversion how, char *text, uint16_t size)
{
    switch (how) {
    case conversion::from_utf16:
    case conversion::from_utf16le:
    case conversion::from_utf16be:
    case conversion::from_utf8:
        append(text, size, "save it again as plain DOS text (code page 437), as EDIT saves it");
        break;
    case conversion::without_mark:
        append(text, size, "save it again without it, as plain DOS text (code page 437)");
        break;
    }
}

// The command tail's words, split as KROMALT splits its own: options and
// the file's name.
static bool read_arguments(bool *all)
{
    char *words[max_words + 1];
    const uint8_t count = split_command_tail(psp_command_tail(), words);
    bool have_file = false;
    for (uint8_t n = 1; n < count; ++n) {
        const char *word = words[n];
        if (word[0] == '/') {
            if (equal_ignoring_case(word, "/A"))
                *all = true;
            else if (word[1] == '?' && word[2] == '\0') {
                out_text(usage_text);
                finish(status_clean);
            } else
                refuse("unknown option ", word);
        } else if (have_file) {
            refuse("one keyword file at a time", "");
        } else {
            string_copy(file_name, word, name_size);
            have_file = true;
        }
    }
    return have_file;
}

void checker_main()
{
    out_start();
    bool all = false;
    if (!read_arguments(&all)) {
        out_text(usage_text);
        finish(status_unreadable);
    }
    // A device would be read twice, and may never end (NUL on some DOSes,
    // the console): only a file can be checked.
    const bool opened = stream_open(&reading, file_name);
    const bool device = opened && reading.is_device;
    if (!opened || device) {
        stream_close(opened ? &reading : nullptr);
        out_text("KROMCHK: cannot read ");
        out_text(file_name);
        out_text(device ? ": a device, not a file\n" : "\n");
        finish(status_unreadable);
    }

    // KROMALT's reading, with its echo; the colours resolved as it stores.
    load_keyword_stream(&reading);
    stream_close(&reading);

    bool cut = true;
    if (stream_open(&reading, file_name)) {
        checker_start();
        for (int16_t c; (c = stream_get(&reading)) != end_of_stream;)
            checker_take((uint8_t)c);
        checker_end();
        cut = stream_was_cut(&reading);
        stream_close(&reading);
    }
    if (cut || !checker_agrees_with_table()) {
        out_text("KROMCHK: the file read differently the second time\n");
        finish(status_unreadable);
    }
    checker_run(all);

    for (uint8_t n = 0; n < checker_report_lines(); ++n) {
        checker_report_line(n, file_name, line_text, sizeof line_text);
        out_wrapped(line_text);
    }
    finish(checker_warning_count() == 0 ? status_clean : status_warnings);
}
