// The machine's load average, printed beside a benchmark's figures: the machine is shared, and a
// figure taken under other work reads slower.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// The load average over the last 1, 5 and 15 minutes, as "1.0 0.8 0.5"; "?" where unknown.
inline std::string LoadAverage() {
    double load[3] = {};
    if (getloadavg(load, 3) != 3) return "?";
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %.1f %.1f", load[0], load[1], load[2]);
    return text;
}
