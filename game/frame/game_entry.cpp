/*
 * Runs the program from the screen question to the library's end. RunBrisgal asks Yes/No/Cancel
 * and sets the window mode before anything starts. StartBrisgalLibrary then applies the bindings,
 * title and icon, starts the library, makes the back screen the draw target, times the refresh
 * rate and loads the sounds. Only after that is the game object made and its loop run. The object
 * is destroyed before the library is ended.
 */
#include "game/frame/game_entry.h"

#include <memory>
#include <new>

#include "game/frame/cur_game.h"
#include "game/frame/game_graphics.h"
#include "game/frame/key_bindings.h"
#include "game/frame/key_config.h"
#include "game/frame/sound_lists.h"
#include "game/library_seam.h"

// The clock and the present call are parameters, so a caller can time any pair, not only the
// library's.
void MeasureRefreshRateWith(MillisecondClock clock, int (*present)())
{
    int t = clock();
    float sum = 0.0f;
    for (int i = 0; i < 100; i++) {
        present();
        int n = clock();
        // Each interval runs from the previous reading, so every present's full time is counted
        // once.
        sum += (float)ElapsedMs(t, n);
        t = n;
    }
    // All 100 presents inside one millisecond: no meaningful rate.
    if (sum <= 0.0f) {
        g_measuredRefreshRate = 0;
        return;
    }
    // Average frame time in milliseconds, inverted and truncated: a sum of 1667 gives 16.67 ms and
    // 1000 / 16.67 = 59.98, stored as 59.
    g_measuredRefreshRate = (int)(1000.0 / (sum / 100.0));
}

void MeasureRefreshRate() { MeasureRefreshRateWith(GetMillisecondCount, GameGraphics().presentBackScreen); }

namespace {
// The loading text is shown at once: the loads that follow run for seconds without a frame.
void ShowLoadingText()
{
    GameGraphicsCalls &g = GameGraphics();
    g.drawLoadingText();
    g.presentBackScreen();
}
} // namespace

int StartBrisgalLibrary()
{
    SetDefaultKeyBindings();
    SetMainWindowTitle("Brisgal");
    ChangeWindowIcon(101);
    if (InitLibrary() == -1) return -1;
    GameGraphicsCalls &g = GameGraphics();
    if (g.setDrawTarget(kBackPage) != 0) return -1;
    MeasureRefreshRate();
    g.setTransparentKey(123, 250, 3);
    SetLoadingTextHook(ShowLoadingText);
    GetSoundLists().LoadSoundLists();
    return 0;
}

int RunBrisgal()
{
    int answer = MessageBoxW(nullptr, L"フルスクリーンモードで起動しますか？", L"スクリーン設定",
                             MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return -1;
    // Any other failed answer keeps the library's default window mode.
    if (answer == IDYES) ChangeWindowMode(0);
    else if (answer == IDNO) ChangeWindowMode(1);

    if (StartBrisgalLibrary() == -1) return -1;
    // With nothrow a failed allocation gives null instead of throwing, so the library can still be
    // ended and -1 returned.
    std::unique_ptr<CurGame> game(new (std::nothrow) CurGame());
    if (!game) {
        EndLibrary();
        return -1;
    }
    // An input lock of 1 would make every frame clear the counters instead of reading the devices.
    GetGameInput().inputLock = 0;
    game->RunGameLoop();
    game.reset();
    EndLibrary();
    return 0;
}
