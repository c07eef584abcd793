// kromalt-render: a captured 80x25 text page (4000 bytes or more, as the
// DOS helper saves it) drawn in a terminal and/or as a PNG.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "psf_font.h"
#include "text_screen.h"

static const char usage[] =
    "usage: kromalt-render [--ansi] [--rgb|--plain] [--png OUT.png] [--narrow]\n"
    "                      [--font FONT.psf.gz] PAGE|-\n";

static bool read_all(const char *path, std::vector<uint8_t> *bytes)
{
    std::FILE *f = std::strcmp(path, "-") == 0 ? stdin : std::fopen(path, "rb");
    if (f == nullptr)
        return false;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes->insert(bytes->end(), buffer, buffer + n);
    bool ok = !std::ferror(f);
    if (f != stdin)
        std::fclose(f);
    return ok;
}

int main(int argc, char **argv)
{
    bool ansi = false;
    ansi_colors colors = ansi_colors::palette;
    const char *png = nullptr;
    const char *page_path = nullptr;
    std::string font_path = default_font_path;
    unsigned cell_width = 9;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--ansi")
            ansi = true;
        else if (a == "--rgb")
            colors = ansi_colors::rgb;
        else if (a == "--plain")
            colors = ansi_colors::none;
        else if (a == "--narrow")
            cell_width = 8;
        else if (a == "--png" && i + 1 < argc)
            png = argv[++i];
        else if (a == "--font" && i + 1 < argc)
            font_path = argv[++i];
        else if (page_path == nullptr && (a == "-" || a[0] != '-'))
            page_path = argv[i];
        else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (page_path == nullptr) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (png == nullptr)
        ansi = true;

    std::vector<uint8_t> page;
    if (!read_all(page_path, &page)) {
        std::fprintf(stderr, "kromalt-render: cannot read %s\n", page_path);
        return 2;
    }
    if (page.size() < screen_page_bytes) {
        std::fprintf(stderr, "kromalt-render: %s holds %zu bytes, a page needs %u\n",
                     page_path, page.size(), (unsigned)screen_page_bytes);
        return 2;
    }
    if (ansi)
        std::fputs(text_page_to_ansi(page.data(), colors).c_str(), stdout);
    if (png != nullptr) {
        psf_font font;
        std::string error;
        if (!load_screen_font(font_path, &font, &error) ||
            !write_png(png, draw_text_page(page.data(), font, cell_width), &error)) {
            std::fprintf(stderr, "kromalt-render: %s\n", error.c_str());
            return 2;
        }
    }
    return 0;
}
