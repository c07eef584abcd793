// The renderer: the page drawn in the PC's font with the VGA's colours,
// read back from the PNG; the font's order; the terminal text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unistd.h>

#include "cp437.h"
#include "png_read.h"
#include "psf_font.h"
#include "text_screen.h"

namespace {

struct screen_page {
    uint8_t bytes[screen_page_bytes];
    screen_page()
    {
        for (unsigned c = 0; c < screen_page_bytes / 2; ++c) {
            bytes[2 * c] = ' ';
            bytes[2 * c + 1] = 0x07;
        }
    }
    void put(unsigned row, unsigned col, const std::string &text, uint8_t attr)
    {
        for (size_t i = 0; i < text.size(); ++i) {
            unsigned cell = row * 80 + col + (unsigned)i;
            bytes[2 * cell] = (uint8_t)text[i];
            bytes[2 * cell + 1] = attr;
        }
    }
};

const psf_font &font()
{
    static psf_font f;
    static bool loaded = [] {
        std::string error;
        bool ok = load_screen_font(default_font_path, &f, &error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }();
    (void)loaded;
    return f;
}

constexpr rgb_color black{0x00, 0x00, 0x00}, blue{0x00, 0x00, 0xAA}, red{0xAA, 0x00, 0x00},
    brown{0xAA, 0x55, 0x00}, light_grey{0xAA, 0xAA, 0xAA}, yellow{0xFF, 0xFF, 0x55},
    white{0xFF, 0xFF, 0xFF};

// The pixel at (x, y) inside cell (row, col) of a 9x16 picture.
rgb_color cell_pixel(const rgb_image &image, unsigned row, unsigned col, unsigned x, unsigned y)
{
    return image.at(col * 9 + x, row * 16 + y);
}

// The row of a glyph that is fully set, as the middle of a horizontal line.
int full_row(uint8_t glyph)
{
    for (unsigned y = 0; y < font().height; ++y) {
        bool full = true;
        for (unsigned x = 0; x < 8; ++x)
            full = full && font().pixel(glyph, x, y);
        if (full)
            return (int)y;
    }
    return -1;
}

// The font must be in code page 437 order: every glyph's own Unicode list
// holds the character that byte shows on a PC.
TEST(Font, IsInCodePage437Order)
{
    ASSERT_EQ(font().height, 16u);
    ASSERT_GE(font().glyph_count, 256u);
    ASSERT_EQ(font().unicode.size(), font().glyph_count) << "the font has no Unicode table";
    for (unsigned b = 1; b < 256; ++b) {
        const std::vector<uint32_t> &u = font().unicode[b];
        EXPECT_NE(std::find(u.begin(), u.end(), (uint32_t)cp437_unicode[b]), u.end())
            << "glyph " << std::hex << b << " is not U+" << cp437_unicode[b];
    }
}

TEST(Font, BadFilesAreRefused)
{
    psf_font f;
    std::string error;
    EXPECT_FALSE(load_screen_font("/nonexistent/font.psf.gz", &f, &error));
    EXPECT_NE(error.find("/nonexistent/font.psf.gz"), std::string::npos);
    EXPECT_FALSE(load_screen_font(KROMALT_EXAMPLES "/KEYWORDS.TXT", &f, &error));
    EXPECT_NE(error.find("not a PSF font"), std::string::npos);
}

class Picture : public ::testing::Test {
protected:
    void SetUp() override
    {
        page.put(0, 0, "A", 0x1E);                       // yellow on blue
        page.put(0, 1, "\xC4\xC4", 0x4F);                // line drawing: joined
        page.put(0, 3, "\xB3", 0x4F);                    // below C0h: ninth column blank
        page.put(0, 4, "\xDB", 0x4F);                    // full block, ninth column too
        page.put(1, 0, " ", 0x60);                       // colour 6 is brown
        page.put(1, 1, "B", 0xCE);                       // blinking: its visible phase
        page.put(24, 79, "\xDB", 0x0F);                  // the last cell
        path = ::testing::TempDir() + "render_test_" + std::to_string(getpid()) + ".png";
        std::string error;
        ASSERT_TRUE(write_png(path, draw_text_page(page.bytes, font()), &error)) << error;
        ASSERT_TRUE(read_rgb_png(path, &image));
    }
    void TearDown() override { std::remove(path.c_str()); }

    screen_page page;
    std::string path;
    rgb_image image;
};

TEST_F(Picture, IsTheVgaTextScreen)
{
    EXPECT_EQ(image.width, 720u);
    EXPECT_EQ(image.height, 400u);
    // Untouched cells: a blank in light grey on black shows black only.
    EXPECT_EQ(cell_pixel(image, 12, 40, 4, 8), black);
}

TEST_F(Picture, GlyphPixelsInForegroundAndBackground)
{
    unsigned on = 0, off = 0;
    for (unsigned y = 0; y < 16; ++y) {
        for (unsigned x = 0; x < 9; ++x) {
            bool set = x < 8 && font().pixel('A', x, y);
            EXPECT_EQ(cell_pixel(image, 0, 0, x, y), set ? yellow : blue) << x << "," << y;
            (set ? on : off)++;
        }
    }
    EXPECT_GT(on, 10u);   // it is a glyph, not an empty cell
    EXPECT_EQ(cell_pixel(image, 24, 79, 8, 15), white);
}

TEST_F(Picture, NinthColumnRepeatsTheEighthForLineDrawing)
{
    int line = full_row(0xC4);
    ASSERT_GE(line, 0) << "C4h should be a horizontal line";
    for (unsigned x = 0; x < 18; ++x)   // two cells of C4h: one unbroken line
        EXPECT_EQ(image.at(9 + x, (unsigned)line), white) << "x " << x;
    for (unsigned y = 0; y < 16; ++y) {
        EXPECT_EQ(cell_pixel(image, 0, 3, 8, y), red) << "B3h, row " << y;
        EXPECT_EQ(cell_pixel(image, 0, 4, 8, y), white) << "DBh, row " << y;
    }
}

TEST_F(Picture, PaletteBrownAndTheVisiblePhaseOfBlink)
{
    EXPECT_EQ(cell_pixel(image, 1, 0, 4, 8), brown);
    // CEh: bit 7 blinks; shown is yellow on red, the background from bits 4-6.
    bool seen_fore = false;
    for (unsigned y = 0; y < 16; ++y)
        for (unsigned x = 0; x < 8; ++x) {
            rgb_color p = cell_pixel(image, 1, 1, x, y);
            EXPECT_EQ(p, font().pixel('B', x, y) ? yellow : red);
            seen_fore = seen_fore || p == yellow;
        }
    EXPECT_TRUE(seen_fore);
}

TEST(Picture8, NarrowCells)
{
    screen_page page;
    rgb_image image = draw_text_page(page.bytes, font(), 8);
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 400u);
}

TEST(Terminal, AnsiTextOfAPage)
{
    screen_page page;
    page.put(0, 0, "ab", 0x07);
    page.put(0, 2, "X", 0x8C);
    page.put(0, 3, "\xC9\x01", 0x1E);
    page.put(2, 0, "end", 0x07);
    EXPECT_EQ(text_page_to_ansi(page.bytes, ansi_colors::palette),
              "\x1b[0;37;40mab\x1b[0;91;40;5;4mX\x1b[0;93;44m\u2554\u263a\x1b[0m\n"
              "\n"
              "\x1b[0;37;40mend\x1b[0m\n");
    EXPECT_EQ(text_page_to_ansi(page.bytes, ansi_colors::none), "abX\u2554\u263a\n\nend\n");
    EXPECT_EQ(ansi_attribute(0x4F, ansi_colors::rgb), "\x1b[0;38;2;255;255;255;48;2;170;0;0m");
}

TEST(Terminal, BlankPageIsEmpty)
{
    screen_page page;
    EXPECT_EQ(text_page_to_ansi(page.bytes, ansi_colors::palette), "");
    page.put(5, 10, " ", 0x10);   // a coloured blank is not blank
    EXPECT_EQ(text_page_to_ansi(page.bytes, ansi_colors::none), "\n\n\n\n\n           \n");
}

} // namespace
