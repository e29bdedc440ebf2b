// What an earlier end (or anyone) left at the name of the save's or the key file's ".new" sibling,
// met by the prayer at the save point and by KEY CONFIG's save through the game's frame over the
// demo data: a link to the file itself, a link to another file, a link to nothing, a hard link to
// the file, a plain stale file. Each is removed, never written through: the file is then a plain
// file of its own holding the new bytes, what a link pointed at is as it was, and no sibling stays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/world/save_game.h"
#include "game/world/save_image.h"
#include "tests/game/play_frames.h"

namespace {

namespace fs = std::filesystem;

constexpr const char *kOther = "other.dat";
const std::vector<uint8_t> kOtherBytes = {'k', 'e', 'e', 'p', ' ', 'm', 'e'};

class PlantedLinkTest : public DemoGameTest {
protected:
    // CONTINUE, then the prayer under the altar's east crystal, answered YES: the save.
    static void PrayAtTheCrystal(CurGame &game) {
        ChooseOnTitle(game, 1);
        ASSERT_EQ(game.topState, TOP_PLAY);
        ASSERT_EQ(game.transition.currentArea, kContinueArea);
        for (int i = 0; i < 5; i++) PlayFrame(game);
        game.inventory.money = 4321;
        game.player.x = 330;
        game.player.y = 298;
        game.player.vx = game.player.vy = 0;
        for (int i = 0; i < 5 && game.gimmicks.exitRunning == 0; i++) PlayFrame(game, {BUTTON_DOWN});
        ASSERT_EQ(game.gimmicks.exitRunning, 1);
        for (int i = 0; i < 20; i++) PlayFrame(game);
        PlayFrame(game, {BUTTON_SHOT});  // YES
        ReadWhile(game, [&] { return game.gimmicks.exitRunning == 1; });
        ASSERT_EQ(game.gimmicks.exitRunning, 0);
    }
    // KEY CONFIG: UP takes S (a swap with nothing), Z saves.
    static void SaveKeyConfig(CurGame &game) {
        ChooseOnTitle(game, 2);
        ASSERT_EQ(game.topState, TOP_KEY_CONFIG);
        for (int i = 0; i < 25; i++) KeysFrame(game, {});
        KeysFrame(game, {GAMEKEY_X});
        KeysFrame(game, {});
        KeysFrame(game, {31});
        KeysFrame(game, {});
        KeysFrame(game, {GAMEKEY_Z});
        ASSERT_EQ(game.topState, TOP_TITLE);
    }
};

TEST_F(PlantedLinkTest, WhatStandsAtTheNewFilesNameIsRemovedNeverWrittenThrough) {
    // A save to pray over and a key file to save over, the game's own.
    ASSERT_NO_FATAL_FAILURE(SaveANewGame());
    ASSERT_TRUE(WriteKeyConfFile(DefaultKeyAssignments()));
    const struct {
        const char *file;
        std::function<void(CurGame &)> write;
        std::function<void(const std::vector<uint8_t> &)> expectNew;
    } files[] = {
        {kSaveFileName, PrayAtTheCrystal,
         [](const std::vector<uint8_t> &b) {
             ASSERT_EQ(b.size(), (size_t)kSaveImageBytes);
             EXPECT_EQ(DecodeSaveFields(b.data()).money, 4321);
             EXPECT_EQ(DecodeSaveFields(b.data()).resumeArea, kContinueArea);
         }},
        {kKeyConfFile, SaveKeyConfig,
         [](const std::vector<uint8_t> &b) {
             ASSERT_EQ(b.size(), (size_t)kKeyConfBytes);
             EXPECT_EQ(b[4], 31) << "UP's key";
         }},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.file);
        const std::string sibling = std::string(f.file) + ".new";
        const std::vector<uint8_t> before = ReadBytes(f.file);
        const struct {
            const char *name;
            std::function<void()> plant;
        } left[] = {
            {"a link to the file itself", [&] { fs::create_symlink(f.file, sibling); }},
            {"a link to another file", [&] { fs::create_symlink(kOther, sibling); }},
            {"a link to nothing", [&] { fs::create_symlink("nowhere/at/all", sibling); }},
            {"a hard link to the file", [&] { fs::create_hard_link(f.file, sibling); }},
            {"a stale file",
             [&] {
                 WriteFile(sibling, {1, 2, 3});
             }},
        };
        for (const auto &l : left) {
            SCOPED_TRACE(l.name);
            fs::remove(f.file);
            WriteFile(f.file, before);
            WriteFile(kOther, kOtherBytes);
            l.plant();
            CurGame game;
            game.OnLoad();
            ASSERT_NO_FATAL_FAILURE(f.write(game));
            std::error_code ec;
            EXPECT_FALSE(fs::is_symlink(f.file, ec));
            EXPECT_TRUE(fs::is_regular_file(f.file, ec)) << ec.message();
            EXPECT_EQ(fs::hard_link_count(f.file, ec), 1u);
            f.expectNew(ReadBytes(f.file));
            EXPECT_EQ(ReadBytes(kOther), kOtherBytes);
            EXPECT_FALSE(fs::exists(fs::symlink_status(sibling)));
        }
    }
}

}  // namespace
