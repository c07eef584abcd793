#include "checker/palette.h"

// Colour 6 shows as brown, 7 as light grey, 8 as dark grey.
const char *const palette_names[16] = {
    "black",     "blue",       "green",       "cyan",
    "red",       "magenta",    "brown",       "light grey",
    "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",   "white",
};
