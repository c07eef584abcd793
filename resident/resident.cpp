#include "resident/resident.h"

keyword_entry keyword_table[keyword_capacity];
uint8_t keyword_count;
far_ptr screen_end;
// old_tick_vector is a field of the resident header (resident/header.h),
// which the platform lays out.
