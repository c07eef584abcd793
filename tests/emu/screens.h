// Fixture screens for the emulator tests: what a DOS user has on the text
// page when the timer ticks, every cell light grey on black.
#pragma once

#include "machine.h"

#include <string>
#include <vector>

namespace emu {

constexpr uint8_t fixture_attr = 0x07;

// Rows of text from the top left; whatever they leave out is blank.
inline Page text_page(const std::vector<std::string> &rows)
{
    Page page(page_bytes);
    for (uint32_t cell = 0; cell < page_cells; ++cell) {
        uint32_t row = cell / 80, column = cell % 80;
        char c = row < rows.size() && column < rows[row].size() ? rows[row][column] : ' ';
        page[2 * cell] = (uint8_t)c;
        page[2 * cell + 1] = fixture_attr;
    }
    return page;
}

// `text` again and again from the first cell to the last, across row ends.
inline Page repeated(const std::string &text)
{
    std::vector<std::string> rows(25);
    for (uint32_t cell = 0; cell < page_cells; ++cell)
        rows[cell / 80] += text[cell % text.size()];
    return text_page(rows);
}

inline Page blank_screen() { return text_page({}); }

inline Page screen_of(char c) { return repeated(std::string(1, c)); }

inline Page directory_listing()
{
    return text_page({
        "C:\\GAMES\\KROMALT\\DEMO>DIR",
        "",
        " Volume in drive C is KROMALT",
        " Volume Serial Number is 1A2B-3C4D",
        " Directory of C:\\GAMES\\KROMALT\\DEMO",
        "",
        ".            <DIR>        12-22-26   6:17p",
        "..           <DIR>        12-22-26   6:17p",
        "KROMALT  COM         7,546 12-22-26   6:17p",
        "KEYWORDS TXT           251 12-22-26   6:17p",
        "README   TXT         9,188 12-22-26   6:17p",
        "CONFIG   SYS           312 12-22-26   6:17p",
        "AUTOEXEC BAT           455 12-22-26   6:17p",
        "COMMAND  COM        54,645 05-31-94   6:22a",
        "EDIT     COM        69,902 05-31-94   6:22a",
        "MEM      EXE        32,502 05-31-94   6:22a",
        "DEMO     BAT            87 12-22-26   6:17p",
        "SAVES        <DIR>        12-22-26   6:18p",
        "GAME     EXE       312,720 03-14-93  11:02a",
        "GAME     CFG         1,024 12-22-26   6:19p",
        "        12 file(s)        488,632 bytes",
        "         3 dir(s)     524,156,928 bytes free",
        "",
        "C:\\GAMES\\KROMALT\\DEMO>",
    });
}

// A page of running text, as an editor or a text viewer shows it.
inline Page prose_screen()
{
    return repeated("The timer ticks about eighteen times a second, and on every tick the "
                    "resident part looks for one keyword on the text page and paints its "
                    "occurrences in the colours the keyword file gave it. Character bytes are "
                    "never changed, and nothing is ever restored. ");
}

}  // namespace emu
