// Descriptors 0, 1 and 2 closed when the program starts (a launcher's "2>&-"): the first file
// the program opened would take one of them, and whatever goes to standard error (the debugger
// output, a library's complaint) would be written into that file.
#pragma once

// Not the platform's: opens each of descriptors 0, 1 and 2 that is closed on /dev/null. Runs by
// itself before the program's static initialisers; later calls do nothing.
void PlatformOpenClosedStandardDescriptors();
