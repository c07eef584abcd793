// How the 16-colour text palette shows each colour, in words: the
// checker's findings and the host's renderer name them alike.
#pragma once

extern const char *const palette_names[16];
