/*
 * Turns the text of a screen, given as a string of bytes, into a text page of character and
 * attribute pairs. The encoding is settled once for the whole input: valid UTF-8 with something
 * beyond ASCII is translated to code page 437, anything else is taken byte for byte. The page
 * writer relies on that check when it steps over sequences without testing them again. On failure
 * the reason goes to the error string and the page stays partly filled.
 */
#include "checker_input.h"

#include <cstdio>

#include "cp437.h"
#include "text_screen.h"

bool is_utf8_beyond_ascii(const std::string &bytes)
{
    bool beyond = false;
    for (size_t i = 0; i < bytes.size();) {
        if ((unsigned char)bytes[i] < 0x80) {
            ++i;
            continue;
        }
        uint32_t c;
        size_t n = utf8_sequence(bytes, i, &c);
        if (n == 0)
            return false;
        beyond = true;
        i += n;
    }
    return beyond;
}

bool screen_text_to_page(const std::string &bytes, uint8_t page[text_page_bytes], std::string *error)
{
    // Only character bytes are written later, so every cell keeps attribute 07h.
    for (unsigned cell = 0; cell < screen_columns * screen_rows; ++cell) {
        page[2 * cell] = ' ';
        page[2 * cell + 1] = 0x07;
    }
    bool utf8 = is_utf8_beyond_ascii(bytes);
    size_t i = 0;
    if (utf8 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        i = 3;   // a byte-order mark is no part of the screen

    unsigned row = 0, col = 0;
    char reason[120];
    for (; i < bytes.size(); ++i) {
        uint8_t b = (uint8_t)bytes[i];
        if (b == '\n') {
            ++row;
            col = 0;
            continue;
        }
        // Only a CR in front of a LF is dropped; a lone one takes a cell.
        if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        if (utf8 && b >= 0x80) {
            uint32_t c;
            // One less than the sequence's length, as the loop's own ++i adds the last step.
            i += utf8_sequence(bytes, i, &c) - 1;
            if (!cp437_from_unicode(c, &b)) {
                std::snprintf(reason, sizeof reason,
                              "line %u: U+%04X has no character in code page 437", row + 1, (unsigned)c);
                *error = reason;
                return false;
            }
        }
        // A tab runs to the next multiple of 8: from column 10 it fills 6 cells.
        unsigned width = b == '\t' ? 8 - col % 8 : 1;
        // Tested per character, so line ends after the last row are no error.
        if (col + width > screen_columns || row >= screen_rows) {
            if (row >= screen_rows)
                std::snprintf(reason, sizeof reason, "more than %u lines", (unsigned)screen_rows);
            else
                std::snprintf(reason, sizeof reason, "line %u: longer than %u columns",
                              row + 1, (unsigned)screen_columns);
            *error = reason;
            return false;
        }
        for (unsigned k = 0; k < width; ++k)
            page[2 * (row * screen_columns + col++)] = b == '\t' ? ' ' : b;
    }
    return true;
}
