#include "resident/resident.h"

keyword_table_t keyword_table;
uint8_t keyword_count;
far_ptr screen_end;
far_ptr old_tick_vector;
uint16_t resident_paragraphs;
