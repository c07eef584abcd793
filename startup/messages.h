// The banner and the usage screen, as the program writes them: a line end
// is LF here and CR LF on the way out. The tests read these same texts.
#pragma once

#include "platform/platform.h"

start_only_data static const char banner_text[] =
    "KROMALT Ver 1.00  keyword highlighter for the 80x25 colour text screen\n";

start_only_data static const char usage_text[] =
    " Syntax:  KROMALT [path]keyword_filename \n"
    "Loads as a TSR and highlights displayed text based on the list \n"
    "of keywords and associated color attributes stored in the\n"
    "keyword file. It works in 80x25 colour text mode only.\n"
    "\n"
    "KEYWORD FILE FORMAT     MEANING \n"
    " keywrd1 red white      display keywrd1 as red on white \n"
    " keywrd2 +bgreen black  display keywrd2 as bright blink green on black\n"
    " keywrd3 +cyan magenta  display keywrd3 as bright cyan on magenta \n";
