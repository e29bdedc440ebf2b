// SIGINT, SIGTERM and SIGHUP end a program with a window as the window's close button does: the
// handler only notes the signal, and the host's next poll reports a close of every window, which
// the window procedure answers as it answers the button. Work in hand (a save being written)
// finishes first, and the program shuts down as it does on any close.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/host.h"

namespace host {

// Catches the three signals from now on; a signal the process was started ignoring (nohup) stays
// ignored. The hosts call it when they show their first window.
void CatchEndSignals();
// True once for the signals caught since the last call. A second signal that comes before the
// first is taken finds the program not pumping its messages, and ends it as it would have.
bool TakeEndSignal();
// Adds a close of each of the windows that `out` does not close yet: a quit asked from outside.
void CloseEveryWindow(const std::vector<uintptr_t> &windows, std::vector<Event> &out);

}  // namespace host
