#include "text_screen.h"

#include <png.h>

#include <cstdio>

#include "cp437.h"

const rgb_color text_palette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

rgb_image draw_text_page(const uint8_t *page, const psf_font &font, unsigned cell_width)
{
    rgb_image image;
    image.width = screen_columns * cell_width;
    image.height = screen_rows * font.height;
    image.pixels.assign((size_t)image.width * image.height * 3, 0);
    for (unsigned cell = 0; cell < screen_columns * screen_rows; ++cell) {
        uint8_t ch = page[2 * cell];
        uint8_t attr = page[2 * cell + 1];
        rgb_color fore = text_palette[shown_foreground(attr)];
        rgb_color back = text_palette[shown_background(attr)];
        bool line_drawing = ch >= 0xC0 && ch <= 0xDF;
        unsigned left = cell % screen_columns * cell_width;
        unsigned top = cell / screen_columns * font.height;
        for (unsigned y = 0; y < font.height; ++y) {
            for (unsigned x = 0; x < cell_width; ++x) {
                bool on;
                if (x < 8)
                    on = font.pixel(ch, x, y);
                else
                    on = line_drawing && font.pixel(ch, 7, y);
                rgb_color c = on ? fore : back;
                uint8_t *p = &image.pixels[((size_t)(top + y) * image.width + left + x) * 3];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
            }
        }
    }
    return image;
}

bool load_screen_font(const std::string &path, psf_font *font, std::string *error)
{
    if (!load_psf_font(path, font, error))
        return false;
    if (font->width != 8 || font->glyph_count < 256) {
        *error = path + ": a text screen needs 256 glyphs 8 pixels wide";
        return false;
    }
    return true;
}

bool write_png(const std::string &path, const rgb_image &image, std::string *error)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        *error = "cannot write " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        *error = "cannot write " + path;
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (unsigned y = 0; y < image.height; ++y)
        png_write_row(png, &image.pixels[(size_t)y * image.width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) != 0) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

std::string ansi_attribute(uint8_t attr, ansi_colors colors)
{
    if (colors == ansi_colors::none)
        return "";
    // The adapter counts blue, green, red as bits 0, 1, 2; ANSI the other way.
    static const unsigned ansi_order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    unsigned fore = shown_foreground(attr);
    unsigned back = shown_background(attr);
    char codes[64];
    if (colors == ansi_colors::rgb) {
        const rgb_color &f = text_palette[fore];
        const rgb_color &b = text_palette[back];
        std::snprintf(codes, sizeof codes, "38;2;%u;%u;%u;48;2;%u;%u;%u",
                      f.r, f.g, f.b, b.r, b.g, b.b);
    } else {
        std::snprintf(codes, sizeof codes, "%u;%u",
                      (fore & 8 ? 90 : 30) + ansi_order[fore & 7], 40 + ansi_order[back]);
    }
    // Underlined too, for terminals that do not blink.
    return std::string("\x1b[0;") + codes + (blinks(attr) ? ";5;4m" : "m");
}

static bool blank_cell(const uint8_t *page, unsigned cell)
{
    uint8_t ch = page[2 * cell];
    return (ch == 0x00 || ch == 0x20) && (page[2 * cell + 1] & 0xF0) == 0;
}

std::string text_page_to_ansi(const uint8_t *page, ansi_colors colors)
{
    unsigned used_rows = 0;
    unsigned row_end[screen_rows];
    for (unsigned row = 0; row < screen_rows; ++row) {
        row_end[row] = 0;
        for (unsigned col = 0; col < screen_columns; ++col)
            if (!blank_cell(page, row * screen_columns + col))
                row_end[row] = col + 1;
        if (row_end[row] != 0)
            used_rows = row + 1;
    }
    std::string out;
    for (unsigned row = 0; row < used_rows; ++row) {
        int current = -1;
        for (unsigned col = 0; col < row_end[row]; ++col) {
            unsigned cell = row * screen_columns + col;
            uint8_t attr = page[2 * cell + 1];
            if (attr != current) {
                out += ansi_attribute(attr, colors);
                current = attr;
            }
            out += utf8_of(cp437_unicode[page[2 * cell]]);
        }
        if (colors != ansi_colors::none && row_end[row] != 0)
            out += "\x1b[0m";
        out += '\n';
    }
    return out;
}
