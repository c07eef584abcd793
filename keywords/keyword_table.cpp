/*
 * Defines the shared keyword globals, which start zeroed, the stream pointer null.
 */
#include "keywords/keyword_table.h"

keyword_color_names keyword_names;
file_stream *keyword_stream;
