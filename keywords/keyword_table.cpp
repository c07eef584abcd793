/*
 * Holds the stream pointer the loader sets and reads words through.
 */
#include "keywords/keyword_table.h"

file_stream *keyword_stream;
