#include "keywords/keyword_table.h"
#include "keywords/white_space.h"
#include "platform/file_stream.h"
#include "platform/strings.h"
#include "platform/text_out.h"

static file_stream keyword_file;

// Each group is read here first, then copied into the table.
static char keyword_word[keyword_text_size];
static char fore_word[color_name_size];
static char back_word[color_name_size];

// Reads the next white-space separated word. A word longer than the buffer
// is cut to fit and the rest of it is passed over. False at the end of the
// file before any word character.
static bool read_word(char *buffer, uint8_t size)
{
    int16_t c;
    do
        c = stream_get(keyword_stream);
    while (is_white_space(c));
    if (c == end_of_stream)
        return false;

    uint8_t length = 0;
    do {
        if (length + 1 < size)
            buffer[length++] = (char)c;
        c = stream_get(keyword_stream);
    } while (c != end_of_stream && !is_white_space(c));
    buffer[length] = '\0';
    return true;
}

// The number of words of the group that were read, 0 to 3.
static uint8_t read_group()
{
    if (!read_word(keyword_word, sizeof keyword_word))
        return 0;
    if (!read_word(fore_word, sizeof fore_word))
        return 1;
    if (!read_word(back_word, sizeof back_word))
        return 2;
    return 3;
}

static void echo_group()
{
    out_text(keyword_word);
    out_char(' ');
    out_text(fore_word);
    out_char(' ');
    out_text(back_word);
    out_char('\n');
}

// Editors of the DOS era end a file with a Ctrl-Z byte after the last
// line; that lone byte is no keyword and deserves no complaint.
static bool is_end_of_file_mark(const char *word)
{
    return word[0] == '\x1A' && word[1] == '\0';
}

static void report_short_group(uint8_t words)
{
    if (words == 1 && is_end_of_file_mark(keyword_word))
        return;
    out_text("incomplete last group ignored: ");
    out_text(keyword_word);
    if (words == 2) {
        out_char(' ');
        out_text(fore_word);
    }
    out_char('\n');
}

void load_keyword_file(const char *keyword_filename)
{
    if (!stream_open(&keyword_file, keyword_filename)) {
        keyword_stream = nullptr;
        out_text("filename error\n");
        return;
    }
    load_keyword_stream(&keyword_file);
}

void load_keyword_stream(file_stream *stream)
{
    keyword_stream = stream;
    uint8_t count = 0;
    for (;;) {
        if (count == keyword_capacity) {
            bool more = read_word(keyword_word, sizeof keyword_word);
            if (more && is_end_of_file_mark(keyword_word))
                more = read_word(keyword_word, sizeof keyword_word);
            if (more)
                out_text("keyword table full, rest of file ignored\n");
            break;
        }
        uint8_t words = read_group();
        if (stream_was_cut(keyword_stream)) {
            // The limit fell inside this group: it may be only part of one.
            out_text("keyword file too long, rest ignored\n");
            break;
        }
        if (words == 0)
            break;
        if (words < 3) {
            report_short_group(words);
            break;
        }
        echo_group();
        string_copy(keyword_table[count].keyword_text, keyword_word, keyword_text_size);
        resolve_colors(count, fore_word, back_word);
        ++count;
    }
    keyword_count = count;
}
