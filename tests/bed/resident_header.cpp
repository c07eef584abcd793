// On the test bed no other program looks for the resident header, so of
// its fields only the saved vector, which the start-up and the tick use.
#include "resident/resident.h"

far_ptr old_tick_vector;
