// Defaults for modules a program may be built without; theirs replace these when linked in.
#include "library/graphics/device_links.h"
#include "library/graphics/font.h"

__attribute__((weak)) int ReleaseAllModelDeviceResources() { return 0; }
__attribute__((weak)) int StartFontSystem() { return 0; }
__attribute__((weak)) int StopFontSystem() { return 0; }
