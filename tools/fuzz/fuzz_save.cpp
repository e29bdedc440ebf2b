// A libFuzzer-style entry point for the save file on the headless game, linked with
// fuzz_driver.cpp and run from a folder that holds the game's data (tools/make-demo-data):
// fuzz_save corpus/ ... Each input is written as "EX03_19_SCORE_DATA.DAT"; the title's CONTINUE
// loads it, play starts at the save point, and STATUS opens the player menu, whose pages are
// walked: the status page, the weapon page with an entry taken into the hand, both armour pages,
// the event log, the item list with its first slot discarded. The game then goes back to the
// title, as RESET leaves it, for the next input. The library and the game object start once.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>

#include "game/frame/cur_game.h"
#include "game/frame/game_entry.h"
#include "game/frame/game_graphics.h"
#include "game/frame/game_input.h"
#include "game/world/save_image.h"
#include "library/base/library.h"
#include "library/base/window.h"
#include "platform/testing.h"

namespace {

int g_started;  // 0 not yet, 1 running, -1 failed to start
std::unique_ptr<CurGame> g_game;

bool Started() {
    if (g_started != 0) return g_started == 1;
    g_started = -1;
    setenv("KELMOR_HOST", "headless", 0);
    if (!std::filesystem::exists(kWorldTemplateFileName)) {
        std::fprintf(stderr, "fuzz_save: no game data here (%s); run it in a folder tools/make-demo-data wrote\n",
                     kWorldTemplateFileName);
        return false;
    }
    ChangeWindowMode(1);
    if (StartBrisgalLibrary() != 0) return false;
    D3D9TestSetPacing(false);  // frames as fast as they draw
    g_game = std::make_unique<CurGame>();
    g_game->OnLoad();
    GetGameInput().inputLock = 0;
    g_started = 1;
    return true;
}

// One frame as the main loop runs it, with these keys down (the game's key codes; 0 is none).
void Frame(std::initializer_list<int> keys = {}) {
    char states[kKeyCounterCount] = {};
    for (int k : keys)
        if (k > 0 && k < kKeyCounterCount) states[k] = 1;
    ProcessWindowMessages();
    GameInput &input = GetGameInput();
    input.UpdateKeyCountersFrom(states);
    input.UpdatePadCountersFrom(0);
    GameGraphics().clearScreen();
    g_game->OnFrame();
    GameGraphics().presentBackScreen();
}

// One frame a key (0: none); a key pressed twice in a row gets a frame with none between, as a
// press is the first frame a key is down.
void Press(std::initializer_list<int> keys) {
    int last = 0;
    for (int key : keys) {
        if (key == last) Frame();
        Frame({key});
        last = key;
    }
    Frame();
}

void WalkPlayerMenu() {
    CurGame &game = *g_game;
    // STATUS opens the status page; the weapon page, its first entry into the hand, back.
    Press({GAMEKEY_A, 0, GAMEKEY_X, GAMEKEY_RIGHT, GAMEKEY_X, GAMEKEY_Z});
    // Armour 1, armour 2 and the event log from the status page's rows.
    Press({GAMEKEY_DOWN, GAMEKEY_X, 0, GAMEKEY_Z});
    Press({GAMEKEY_DOWN, GAMEKEY_DOWN, GAMEKEY_X, 0, GAMEKEY_Z});
    Press({GAMEKEY_DOWN, GAMEKEY_DOWN, GAMEKEY_DOWN, GAMEKEY_X, 0, GAMEKEY_Z});
    // The item list, its first slot discarded.
    Press({GAMEKEY_LEFT, GAMEKEY_X, GAMEKEY_DOWN, GAMEKEY_X, 0});
    for (int i = 0; i < 8 && game.buttons.statusRunning != 0; i++) Press({GAMEKEY_Z});
    Press({0, 0});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!Started()) return 0;
    std::ofstream(kSaveFileName, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), (std::streamsize)size);
    CurGame &game = *g_game;
    Press({GAMEKEY_UP, GAMEKEY_UP, GAMEKEY_DOWN, GAMEKEY_X});  // the cursor on NEW GAME, down to CONTINUE
    if (game.topState == TOP_PLAY) WalkPlayerMenu();
    game.topState = TOP_TITLE;
    game.ClearFieldLists();
    Frame();
    return 0;
}

extern "C" void FuzzerEnd() {
    if (g_started == 1) {
        g_game.reset();
        EndLibrary();
    }
    g_started = 0;
}
