// The 80 x 25 colour text page at B800:0000: a character byte and an
// attribute byte a cell, row by row. Every program, test and tool that
// lays out or walks the page takes its size from here.
#pragma once

#include <stdint.h>

enum : uint16_t {
    text_page_segment = 0xB800,
    text_columns = 80,
    text_rows = 25,
    text_page_cells = text_columns * text_rows,
    text_page_bytes = 2 * text_page_cells,
};
