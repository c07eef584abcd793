// What both programs print when DOS's block cannot hold them, before any
// C++ runs: the DOS entries (assembly, which adds DOS's "$") and the test
// bed's stand-in for them print this one text.
#pragma once

#define NOT_ENOUGH_MEMORY_TEXT "Not enough memory"
