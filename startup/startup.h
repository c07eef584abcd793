// Start-up: from the program's entry to the resident installation.
#pragma once

#include <stdint.h>
#include "platform/platform.h"
#include "resident/resident.h"

// Called by the platform's entry once the memory check has passed, static
// storage is zero and the stack is set up.
extern "C" [[noreturn]] void program_main();

[[noreturn]] void run_driver(uint8_t argc, char **argv);
void show_banner();
[[noreturn]] void show_usage();
void setup_screen();
[[noreturn]] void install_resident();
