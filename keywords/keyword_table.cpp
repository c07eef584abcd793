#include "keywords/keyword_table.h"

keyword_table_t keyword_table;
uint8_t keyword_count;
file_stream *keyword_stream;
