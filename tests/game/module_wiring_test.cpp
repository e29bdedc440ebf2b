// The game object's modules each have every sibling they reach, and the check names a module
// that is left without one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frame/cur_game.h"
#include "game/frame/module_wiring.h"
#include "game_fixture.h"

namespace {

using ModuleWiringTest = GameFolderTest;

TEST_F(ModuleWiringTest, EveryModuleHasAllItsSiblings) {
    CurGame game;
    EXPECT_EQ(ModulesMissingLinks(game), std::vector<std::string>{});
    // The talks and the button scripts are made with the game's own records.
    EXPECT_EQ(&game.events.context, &game.script);
    EXPECT_EQ(&game.events.status, &game.status);
    EXPECT_EQ(&game.buttons.context, &game.script);
}

TEST_F(ModuleWiringTest, AModuleLeftWithoutASiblingIsNamed) {
    CurGame game;
    game.menu.arms = nullptr;                 // the first link of its record
    game.arms.effects = nullptr;              // one in the middle
    game.script.control = nullptr;            // the last of the script's twenty
    game.companion.transitionBusy = nullptr;  // a byte's link, not a module's
    EXPECT_EQ(ModulesMissingLinks(game), (std::vector<std::string>{"companion", "arms", "menu", "script"}));
}

}  // namespace
