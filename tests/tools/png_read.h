// Reads a PNG back with libpng, for the tests of what the tools draw.
#pragma once

#include <png.h>

#include <cstdio>
#include <string>

#include "text_screen.h"

// False when the file is no 8-bit RGB PNG.
inline bool read_rgb_png(const std::string &path, rgb_image *image)
{
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    bool rgb8 = png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB &&
                png_get_bit_depth(png, info) == 8;
    if (rgb8) {
        image->width = png_get_image_width(png, info);
        image->height = png_get_image_height(png, info);
        image->pixels.assign((size_t)image->width * image->height * 3, 0);
        for (unsigned y = 0; y < image->height; ++y)
            png_read_row(png, &image->pixels[(size_t)y * image->width * 3], nullptr);
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return rgb8;
}
