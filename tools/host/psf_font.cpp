#include "psf_font.h"

#include <zlib.h>

#ifndef KROMALT_FONT
#define KROMALT_FONT "/usr/share/consolefonts/default8x16.psf.gz"
#endif

const char default_font_path[] = KROMALT_FONT;

namespace {

uint32_t le32(const std::vector<uint8_t> &d, size_t at)
{
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | (uint32_t)d[at + 3] << 24;
}

// PSF1 tables hold 16-bit code points: FFFFh ends a glyph's list, FFFEh
// starts combining sequences, which a text screen never needs.
void read_psf1_table(const std::vector<uint8_t> &d, size_t at, psf_font *font)
{
    bool in_sequence = false;
    for (unsigned g = 0; g < font->glyph_count && at + 1 < d.size(); at += 2) {
        uint16_t v = (uint16_t)(d[at] | d[at + 1] << 8);
        if (v == 0xFFFF) {
            ++g;
            in_sequence = false;
        } else if (v == 0xFFFE) {
            in_sequence = true;
        } else if (!in_sequence) {
            font->unicode[g].push_back(v);
        }
    }
}

// PSF2 tables hold UTF-8: FFh ends a glyph's list, FEh starts sequences.
void read_psf2_table(const std::vector<uint8_t> &d, size_t at, psf_font *font)
{
    bool in_sequence = false;
    for (unsigned g = 0; g < font->glyph_count && at < d.size();) {
        uint8_t b = d[at];
        if (b == 0xFF) {
            ++g;
            ++at;
            in_sequence = false;
            continue;
        }
        if (b == 0xFE) {
            in_sequence = true;
            ++at;
            continue;
        }
        unsigned length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        uint32_t c = length == 1 ? b : b & (0x3F >> (length - 1));
        for (unsigned i = 1; i < length && at + i < d.size(); ++i)
            c = c << 6 | (d[at + i] & 0x3F);
        if (!in_sequence)
            font->unicode[g].push_back(c);
        at += length;
    }
}

} // namespace

bool load_psf_font(const std::string &path, psf_font *font, std::string *error)
{
    // gzread passes an uncompressed file through unchanged.
    gzFile f = gzopen(path.c_str(), "rb");
    if (f == nullptr) {
        *error = "cannot open the font " + path;
        return false;
    }
    std::vector<uint8_t> d;
    uint8_t buffer[4096];
    int n;
    while ((n = gzread(f, buffer, sizeof buffer)) > 0)
        d.insert(d.end(), buffer, buffer + n);
    bool read_failed = n < 0;
    gzclose(f);
    if (read_failed) {
        *error = "cannot read the font " + path;
        return false;
    }

    *font = psf_font{};
    size_t glyphs_at;
    bool has_table;
    bool psf2 = false;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        uint8_t mode = d[2];
        font->width = 8;
        font->height = d[3];
        font->glyph_count = (mode & 0x01) ? 512 : 256;
        has_table = (mode & 0x06) != 0;
        glyphs_at = 4;
    } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572) {
        glyphs_at = le32(d, 8);
        has_table = le32(d, 12) & 1;
        font->glyph_count = le32(d, 16);
        font->height = le32(d, 24);
        font->width = le32(d, 28);
        psf2 = true;
        if (le32(d, 20) != (font->width + 7) / 8 * font->height) {
            *error = path + ": unexpected glyph size";
            return false;
        }
    } else {
        *error = path + " is not a PSF font";
        return false;
    }
    font->row_bytes = (font->width + 7) / 8;
    size_t glyph_bytes = (size_t)font->glyph_count * font->height * font->row_bytes;
    if (font->width == 0 || font->height == 0 || glyphs_at + glyph_bytes > d.size()) {
        *error = path + ": the font is cut short";
        return false;
    }
    font->glyphs.assign(d.begin() + glyphs_at, d.begin() + glyphs_at + glyph_bytes);
    font->unicode.assign(font->glyph_count, {});
    if (has_table) {
        if (psf2)
            read_psf2_table(d, glyphs_at + glyph_bytes, font);
        else
            read_psf1_table(d, glyphs_at + glyph_bytes, font);
    }
    return true;
}
