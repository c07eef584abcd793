// The colour names of every entry, for the programs that report on them
// (the checkers); KROMALT itself keeps none. Linking kept_names.cpp puts
// its store in place of KROMALT's.
#pragma once

#include "keywords/keyword_table.h"

// Entry i belongs to entry i of keyword_table.
struct keyword_color_names {
    char fore_name[keyword_capacity][color_name_size];
    char back_name[keyword_capacity][color_name_size];
};

extern keyword_color_names keyword_names;
