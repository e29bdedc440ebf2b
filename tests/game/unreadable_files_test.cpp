// The game's own files there but not to be read (a folder in the file's place, a link that loops:
// the tests run as root, whom a file's mode does not stop) or cut short, met through the game's
// frame over the demo data. CONTINUE from such a save and NEW GAME from such an initial world
// state stay on the title, and a key file of the kind plays on the defaults; each time one line on
// the screen and in the log names the file as there but not read. A missing save or initial world
// state is told in the log alone, as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/start_dir.h"
#include "game/world/save_image.h"
#include "tests/game/play_frames.h"

namespace {

namespace fs = std::filesystem;

enum Harm { MISSING, FOLDER, LOOP, CUT };

class UnreadableFilesTest : public DemoGameTest {
protected:
    void SetUp() override {
        DemoGameTest::SetUp();
        ASSERT_FALSE(StartLogInCurrentFolder().empty());
    }
    void TearDown() override {
        SetLogStartDirectory(nullptr);
        DemoGameTest::TearDown();
    }
    // Puts the damage in the file's place.
    void Damage(const char *name, Harm damage, const std::vector<uint8_t> &whole) {
        fs::remove_all(dir_ / name);
        if (damage == FOLDER) fs::create_directory(dir_ / name);
        if (damage == LOOP) fs::create_symlink(name, dir_ / name);
        if (damage == CUT) WriteFile(name, std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));
    }
    void Mend(const char *name, const std::vector<uint8_t> &whole) {
        fs::remove_all(dir_ / name);
        WriteFile(name, whole);
    }
    // The one line on the screen since the last clear: "FILE: WHAT in WHO", in the log as well.
    void ExpectOneLine(const std::string &start) {
        std::vector<std::string> &lines = screenLog_.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind(start, 0), 0u) << lines[0];
        EXPECT_NE(LogBytes().find(lines[0]), std::string::npos) << lines[0];
        lines.clear();
    }
    ScreenLogCapture screenLog_;
};

TEST_F(UnreadableFilesTest, ContinueOrNewGameFromAFileThereButNotReadStaysOnTheTitleAndSaysSo) {
    ASSERT_NO_FATAL_FAILURE(SaveANewGame());
    const std::vector<uint8_t> save = ReadBytes(kSaveFileName), world = ReadBytes(kWorldTemplateFileName);
    ASSERT_EQ(world.size(), (size_t)kWorldTemplateBytes);
    constexpr int kNewGame = 0, kContinue = 1;  // the title's DOWN presses
    const struct {
        const char *name;
        const char *file;
        int choice;
        Harm damage;
        const char *says;  // null: no line on the screen
    } cases[] = {
        {"the save missing", kSaveFileName, kContinue, MISSING, nullptr},
        {"the save a folder", kSaveFileName, kContinue, FOLDER,
         "EX03_19_SCORE_DATA.DAT: ありますが読めません in LoadGame"},
        {"the save a link that loops", kSaveFileName, kContinue, LOOP,
         "EX03_19_SCORE_DATA.DAT: ありますが読めません in LoadGame"},
        {"the save cut to half", kSaveFileName, kContinue, CUT, "EX03_19_SCORE_DATA.DAT: 大きさが"},
        {"the world state a folder", kWorldTemplateFileName, kNewGame, FOLDER,
         "META_MUSIC_BUFFER_DATA.INT: ありますが読めません in StartNewGame"},
        {"the world state a link that loops", kWorldTemplateFileName, kNewGame, LOOP,
         "META_MUSIC_BUFFER_DATA.INT: ありますが読めません in StartNewGame"},
        {"the world state cut to half", kWorldTemplateFileName, kNewGame, CUT, "META_MUSIC_BUFFER_DATA.INT: 大きさが"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> &whole = c.file == kSaveFileName ? save : world;
        Damage(c.file, c.damage, whole);
        CurGame game;
        game.OnLoad();
        screenLog_.lines().clear();
        ChooseOnTitle(game, c.choice);
        EXPECT_EQ(game.topState, TOP_TITLE);
        EXPECT_EQ(game.transition.currentArea, 0);
        if (c.says) {
            ExpectOneLine(c.says);
        } else {
            EXPECT_TRUE(screenLog_.lines().empty());
            EXPECT_NE(LogBytes().find("EX03_19_SCORE_DATA.DAT がなく、続ける記録がありません in LoadGame"),
                      std::string::npos);
        }
        // Mended, the same choice goes in.
        Mend(c.file, whole);
        for (int i = 0; i < 5; i++) KeysFrame(game, {});
        ChooseOnTitle(game, 0);
        EXPECT_EQ(game.topState, TOP_PLAY);
        EXPECT_EQ(game.transition.currentArea, c.choice == kContinue ? kContinueArea : kNewGameArea);
        if (c.choice == kNewGame) { EXPECT_TRUE(std::ranges::equal(game.save.templateBlocks, world)); }
        EXPECT_TRUE(screenLog_.lines().empty());
    }
    // Without the world state a new game starts from the template in memory, told in the log alone.
    fs::remove(dir_ / kWorldTemplateFileName);
    CurGame game;
    game.OnLoad();
    screenLog_.lines().clear();
    ChooseOnTitle(game, kNewGame);
    EXPECT_EQ(game.topState, TOP_PLAY);
    EXPECT_TRUE(screenLog_.lines().empty());
    EXPECT_NE(LogBytes().find("META_MUSIC_BUFFER_DATA.INT がありません in StartNewGame"), std::string::npos);
}

TEST_F(UnreadableFilesTest, AKeyFileThereButNotReadPlaysOnTheDefaultsAndSaysSo) {
    const KeyAssignments defaults = DefaultKeyAssignments();
    for (Harm damage : {FOLDER, LOOP}) {
        SCOPED_TRACE(damage == FOLDER ? "a folder" : "a link that loops");
        Damage(kKeyConfFile, damage, {});
        GetGameInput() = GameInput{};
        screenLog_.lines().clear();
        CurGame game;
        game.OnLoad();
        EXPECT_EQ(GetGameInput().keyAssign, defaults.keys);
        EXPECT_EQ(GetGameInput().padAssign, defaults.pads);
        ExpectOneLine("KEY_CONF.DAT: あるが読めず標準設定で遊びます in LoadKeyBindings");
    }
    fs::remove_all(dir_ / kKeyConfFile);
}

}  // namespace
