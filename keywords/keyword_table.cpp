#include "keywords/keyword_table.h"

keyword_names_t keyword_names;
file_stream *keyword_stream;
