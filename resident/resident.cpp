#include "resident/resident.h"

keyword_entry keyword_table[keyword_capacity];
uint8_t keyword_count;
far_ptr screen_end;
far_ptr old_tick_vector;
uint16_t resident_paragraphs;
