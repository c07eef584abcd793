// The 80x25 colour text page drawn as a VGA shows it: as a picture in the
// PC's own font, or as ANSI text for a terminal. One renderer for the demo
// and the checker.
//
// Blinking: attribute bit 7 is taken as blink, the adapter's setting at
// start, and a blinking cell is shown in its visible phase: the background
// from bits 4-6, the character drawn in the foreground colour. In a
// terminal it also gets the ANSI blink and underline codes.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

#include "platform/page_geometry.h"
#include "psf_font.h"

enum : unsigned {
    screen_columns = text_columns,
    screen_rows = text_rows,
    screen_page_bytes = text_page_bytes,
};

struct rgb_color {
    uint8_t r, g, b;
    bool operator==(const rgb_color &o) const { return r == o.r && g == o.g && b == o.b; }
};

// The 16-colour text palette; colour 6 is brown.
extern const rgb_color text_palette[16];

// The colours a cell shows in the visible phase.
inline unsigned shown_foreground(uint8_t attr) { return attr & 0x0Fu; }
inline unsigned shown_background(uint8_t attr) { return (attr >> 4) & 0x07u; }
inline bool blinks(uint8_t attr) { return attr & 0x80u; }

struct rgb_image {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint8_t> pixels;   // 3 bytes a pixel, row by row

    rgb_color at(unsigned x, unsigned y) const
    {
        const uint8_t *p = &pixels[(y * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

// Cells of cell_width (9 as a VGA shows 80 columns, or 8) by the font's
// height; the font needs 256 glyphs of 8 pixels' width. The ninth column
// repeats the eighth for the line-drawing characters C0h-DFh, so their
// lines join, and is background for every other character.
rgb_image draw_text_page(const uint8_t *page, const psf_font &font, unsigned cell_width = 9);

// Loads a font and checks that it can draw the page: 256 glyphs or more,
// 8 pixels wide.
bool load_screen_font(const std::string &path, psf_font *font, std::string *error);

bool write_png(const std::string &path, const rgb_image &image, std::string *error);

enum class ansi_colors {
    palette,   // the terminal's own 16 colours
    rgb,       // 24-bit colours of the VGA palette
    none,      // characters only
};

// The SGR sequence that sets a cell's colours.
std::string ansi_attribute(uint8_t attr, ansi_colors colors);

// The page as lines of UTF-8 text, each ending in a line feed; blank cells
// at the ends of rows and blank rows at the bottom are left out.
std::string text_page_to_ansi(const uint8_t *page, ansi_colors colors);
