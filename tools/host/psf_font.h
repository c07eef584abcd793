// A PC console font in the PSF format (version 1 or 2, gzip or plain), as
// Linux consoles use: the glyphs in code-page order, with the font's own
// table of the Unicode characters each glyph shows.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

struct psf_font {
    unsigned width = 0;
    unsigned height = 0;
    unsigned glyph_count = 0;
    unsigned row_bytes = 0;                  // bytes of one glyph row
    std::vector<uint8_t> glyphs;             // glyph_count * height * row_bytes
    std::vector<std::vector<uint32_t>> unicode;   // per glyph; empty without a table

    bool pixel(unsigned glyph, unsigned x, unsigned y) const
    {
        uint8_t row = glyphs[(glyph * height + y) * row_bytes + x / 8];
        return row & (0x80 >> (x % 8));
    }
};

// Debian's console-data: the PC's own 8x16 font, code page 437 order.
extern const char default_font_path[];

bool load_psf_font(const std::string &path, psf_font *font, std::string *error);
