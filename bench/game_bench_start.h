// The game's start-up as the benchmarks of its frames need it: the library in window mode (or
// full screen, whose 16-bit display the Direct3D stand-in draws to as a player's game does), the
// back screen as target, the key colour and the default key bindings.
#pragma once

#include <benchmark/benchmark.h>

#include "game/frame/game_graphics.h"
#include "game/frame/key_bindings.h"
#include "library/base/library.h"
#include "library/base/window.h"
#include "library/graphics/draw_params.h"
#include "tests/fixtures/own_runtime_dir.h"

#include <cstdlib>

// False (and the benchmark skipped) when the library does not start.
inline bool StartGameForBench(benchmark::State &state, bool vsyncWait, bool fullScreen = false) {
    // Without a display (a session's folder would hold its sockets), beside other checkouts' games.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) UseOwnRuntimeDir();
    ChangeWindowMode(fullScreen ? 0 : 1);
    SetMainWindowTitle("Brisgal");
    SetVSyncWait(vsyncWait ? 1 : 0);
    if (InitLibrary() == -1) {
        state.SkipWithError("the library does not start");
        return false;
    }
    GameGraphicsCalls &g = GameGraphics();
    g.setDrawTarget(kBackPage);
    g.setTransparentKey(123, 250, 3);
    SetDefaultKeyBindings();
    return true;
}
