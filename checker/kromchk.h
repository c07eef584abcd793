// KROMCHK.COM's start, called by its entry (platform/dos/companion_start.S)
// once the stack and the static storage are set up; it does not return.
#pragma once

extern "C" [[noreturn]] void checker_main();
