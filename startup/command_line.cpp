#include "platform/platform.h"
#include "startup/command_line.h"

static char no_program_path[] = "";

start_only_code uint8_t split_command_tail(uint8_t *tail, char *argv[max_words + 1])
{
    uint8_t length = tail[0];
    if (length > max_tail_length)
        length = max_tail_length;
    char *text = (char *)tail + 1;

    uint8_t argc = 0;
    argv[argc++] = no_program_path;

    // The writer never passes the reader, so ending a word in place (or
    // dropping a quote or backslash) never touches an unread character.
    uint8_t at = 0;
    while (argc <= max_words) {
        while (at < length && text[at] == word_separator)
            ++at;
        if (at == length)
            break;

        char *word;
        uint8_t put;
        if (text[at] == '"') {
            ++at;
            word = text + at;
            put = 0;
            while (at < length && text[at] != '"') {
                if (text[at] == '\\' && at + 1 < length && text[at + 1] == '"')
                    ++at;
                word[put++] = text[at++];
            }
            if (at < length)
                ++at;   // the closing quote
        } else {
            word = text + at;
            put = 0;
            while (at < length && text[at] != word_separator)
                word[put++] = text[at++];
            if (at < length)
                ++at;   // the separator, about to be overwritten by the end
        }
        word[put] = '\0';
        argv[argc++] = word;
    }
    return argc;
}
