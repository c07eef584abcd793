// A screen given to the checker as text.
#pragma once

#include <stdint.h>
#include <string>

#include "platform/page_geometry.h"

// Whether some bytes are valid UTF-8 and hold anything beyond ASCII.
bool is_utf8_beyond_ascii(const std::string &bytes);

// A screen of up to 25 lines of 80 columns as a text page, attribute 07h
// as DOS leaves the screen. A file that is valid UTF-8 and holds anything
// beyond ASCII is taken as UTF-8 and converted to code page 437; any other
// file is code page 437 already. Tabs go to the next multiple of 8 columns.
// False, with a one-line reason, when the text does not fit or has a
// character code page 437 lacks.
bool screen_text_to_page(const std::string &bytes, uint8_t page[text_page_bytes], std::string *error);
