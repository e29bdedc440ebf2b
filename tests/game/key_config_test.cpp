// "KEY_CONF.DAT" bytes, loading (missing, damaged, full) and the key configuration screen's rules.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/frame/game_input.h"
#include "game/frame/key_config.h"
#include "game/frame/text_overlay.h"
#include "game_fixture.h"
#include "library/base/input.h"
#include "library/base/log.h"
#include "platform/dinput/devices.h"
#include "platform/kernel32/kernel32.h"

namespace {

std::vector<uint8_t> Le32s(std::initializer_list<int32_t> v) {
    std::vector<uint8_t> b;
    for (int32_t x : v)
        for (int k = 0; k < 4; k++) b.push_back((uint8_t)((uint32_t)x >> (8 * k)));
    return b;
}

class KeyConfigTest : public GameFolderTest {
public:
    // One screen frame with the given keys down (counters kept across frames like the main loop).
    int Frame(std::initializer_list<int> keys, int pad = 0) {
        char states[256] = {};
        for (int k : keys) states[k] = 1;
        GetGameInput().UpdateKeyCountersFrom(states);
        return screen.UpdateKeyConfigWith(pad);
    }
    void PassBlackout() {
        for (int i = 0; i < 20; i++) ASSERT_EQ(Frame({}), 0);
    }
    void SelectRow(int row) {
        while (screen.cursor < row) {
            Frame({GAMEKEY_DOWN});
            Frame({});
        }
    }
    KeyConfigScreen screen;
};

TEST_F(KeyConfigTest, LoadTakesDefaultsAndFullFiles) {
    screen.LoadKeyBindings();
    const GameInput &in = GetGameInput();
    EXPECT_EQ(in.keyAssign, (std::array<int32_t, 9>{203, 200, 205, 208, 45, 44, 16, 30, -1}));
    EXPECT_EQ(in.padAssign, (std::array<int32_t, 9>{1, 3, 2, 0, 4, 5, 6, 7, -1}));

    auto full = Le32s({10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 1, 2, 3, 4, 5, 6, 7, 8});
    WriteFile(kKeyConfFile, full);
    // Read-only files still load.
    chmod((dir_ / kKeyConfFile).c_str(), 0444);
    screen.LoadKeyBindings();
    EXPECT_EQ(in.keyAssign[8], 18);
    EXPECT_EQ(in.padAssign[8], 8);
    EXPECT_EQ(EncodeKeyConf(DecodeKeyConf([&] {
                  std::array<uint8_t, 72> a{};
                  std::copy(full.begin(), full.end(), a.begin());
                  return a;
              }())),
              ([&] {
                  std::array<uint8_t, 72> a{};
                  std::copy(full.begin(), full.end(), a.begin());
                  return a;
              }()));
}

// A key outside the keyboard's codes 1..255 or a pad outside 0..15 reads as -1 (none); with a pad
// attached, a file whose buttons play needs can each be pressed alone on it is taken with such
// values, without a word. With none attached its keys give way to the defaults, with one line.
TEST_F(KeyConfigTest, ValuesOutOfRangeBindNothing) {
    static std::vector<std::string> screenLog;
    SetGameScreenLogHook([](const char *text) { screenLog.push_back(text); });
    WriteFile(kKeyConfFile, Le32s({300, -5, 0, 255, 1, 256, -1, 44, 45, 1, 3, 2, 0, 4, 5, 99, 7, 1 << 30}));
    const std::array<int32_t, 9> keys{-1, -1, -1, 255, 1, -1, -1, 44, 45}, pads{1, 3, 2, 0, 4, 5, -1, 7, -1};
    for (int padCount : {1, 0}) {
        SCOPED_TRACE(padCount);
        ShutdownDirectInput();
        PlatformInputReset();
        PlatformInputSetPadCount(padCount);
        screenLog.clear();
        screen.LoadKeyBindings();
        const std::array<int32_t, 9> inForce = padCount ? keys : DefaultKeyAssignments().keys;
        EXPECT_EQ(GetGameInput().keyAssign, inForce);
        EXPECT_EQ(GetGameInput().padAssign, pads);
        screen.frameCount = 0;
        screen.UpdateKeyConfigWith(0);
        EXPECT_EQ(screen.work.keys, inForce);
        EXPECT_EQ(screen.work.pads, pads);
        EXPECT_EQ(screenLog.size(), padCount ? 0u : 2u);
        for (const std::string &line : screenLog) EXPECT_EQ(line.rfind("KEY_CONF.DAT: キーが足りず", 0), 0u) << line;
    }
    ShutdownDirectInput();
    PlatformInputReset();
    SetGameScreenLogHook(nullptr);
}

// A file that cannot be played with: another length, one that does not read, values that are
// neither keys nor pads, a button play needs left without a pad counter of its own. Start-up and
// the screen's entry take the defaults, each with one line naming the file in the log and on the
// screen, and the file stays as it was. A missing file takes them without a word.
TEST_F(KeyConfigTest, FilesThatCannotBePlayedWithGiveTheDefaultsAndOneLine) {
    static std::vector<std::string> screenLog;
    SetGameScreenLogHook([](const char *text) { screenLog.push_back(text); });
    ASSERT_FALSE(StartLogInCurrentFolder().empty());
    const auto linesInLog = [&] {
        const std::string log = LogBytes();
        int n = 0;
        for (size_t at = log.find("KEY_CONF.DAT: "); at != std::string::npos; at = log.find("KEY_CONF.DAT: ", at + 1))
            n++;
        return n;
    };
    const KeyAssignments defaults = DefaultKeyAssignments();
    std::vector<uint8_t> longer = Le32s({10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 1, 2, 3, 4, 5, 6, 7, 8});
    longer.push_back(0);
    std::vector<uint8_t> random(72);
    uint32_t seed = 55;
    for (uint8_t &b : random) b = (uint8_t)((seed = seed * 1103515245u + 12345u) >> 16);
    // JUMP with its key but no pad, as assigning JUMP's pad button to RESET leaves it.
    const std::vector<uint8_t> jumpWithoutPad =
        Le32s({203, 200, 205, 208, 45, 44, 16, 30, -1, 1, 3, 2, 0, 4, -1, 6, 7, 5});
    // LEFT's pad counter held by RESET as well.
    const std::vector<uint8_t> leftShared = Le32s({203, 200, 205, 208, 45, 44, 16, 30, -1, 1, 3, 2, 0, 4, 5, 6, 7, 1});
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        int stands;  // 1 a folder where the file should be (it opens, but does not read), 2 a link that loops
        const char *says;
    } cases[] = {
        {"missing", {}, 0, nullptr},
        {"empty", {}, 0, "長さが違う"},
        {"short", Le32s({1, 2, 3}), 0, "長さが違う"},
        {"one byte long", longer, 0, "長さが違う"},
        {"a folder", {}, 1, "あるが読めず"},
        {"a link that loops", {}, 2, "あるが読めず"},
        {"random bytes", random, 0, "ボタンが足りず"},
        {"all 0xFF", std::vector<uint8_t>(72, 0xFF), 0, "ボタンが足りず"},
        {"all zero", std::vector<uint8_t>(72, 0), 0, "ボタンが足りず"},
        {"JUMP without a pad", jumpWithoutPad, 0, "ボタンが足りず"},
        {"LEFT's pad shared", leftShared, 0, "ボタンが足りず"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir_ / kKeyConfFile);
        if (c.stands == 1) std::filesystem::create_directory(dir_ / kKeyConfFile);
        else if (c.stands == 2) std::filesystem::create_symlink(kKeyConfFile, dir_ / kKeyConfFile);
        else if (c.says) WriteFile(kKeyConfFile, c.bytes);
        screenLog.clear();
        const int logged = linesInLog();
        GetGameInput().keyAssign.fill(77);
        screen.LoadKeyBindings();
        EXPECT_EQ(GetGameInput().keyAssign, defaults.keys);
        EXPECT_EQ(GetGameInput().padAssign, defaults.pads);
        // The screen's entry shows what holds in play.
        screen.frameCount = 0;
        screen.UpdateKeyConfigWith(0);
        EXPECT_EQ(screen.work.keys, defaults.keys);
        EXPECT_EQ(screen.work.pads, defaults.pads);
        if (!c.says) {
            EXPECT_TRUE(screenLog.empty());
            EXPECT_EQ(linesInLog(), logged);
            continue;
        }
        ASSERT_EQ(screenLog.size(), 2u);
        const std::string told = "KEY_CONF.DAT: ";
        EXPECT_EQ(screenLog[0].rfind(told + c.says, 0), 0u) << screenLog[0];
        EXPECT_NE(screenLog[0].find("標準設定で遊びます in LoadKeyBindings"), std::string::npos) << screenLog[0];
        EXPECT_NE(screenLog[1].find("in UpdateKeyConfig"), std::string::npos) << screenLog[1];
        EXPECT_EQ(linesInLog(), logged + 2) << "the log has the lines too";
        if (!c.stands) { EXPECT_EQ(ReadBytes(kKeyConfFile), c.bytes); }
    }
    std::filesystem::remove_all(dir_ / kKeyConfFile);
    SetLogStartDirectory(nullptr);
    SetGameScreenLogHook(nullptr);
}

TEST_F(KeyConfigTest, BlackoutSwapAndByteExactSave) {
    screen.LoadKeyBindings();
    // The confirm key that opened the screen is ignored for 20 frames.
    for (int i = 0; i < 20; i++) ASSERT_EQ(Frame({GAMEKEY_Z}), 0);
    Frame({});
    // Row 4 is SHOT: X enters waiting mode but X itself is not taken while held.
    SelectRow(4);
    Frame({GAMEKEY_X});
    EXPECT_EQ(screen.waiting, 1);
    Frame({GAMEKEY_X});
    EXPECT_EQ(screen.waiting, 1);
    Frame({});
    // Z is JUMP's key: SHOT takes it, JUMP receives X.
    Frame({GAMEKEY_Z});
    EXPECT_EQ(screen.waiting, 0);
    EXPECT_EQ(screen.work.keys[BUTTON_SHOT], GAMEKEY_Z);
    EXPECT_EQ(screen.work.keys[BUTTON_JUMP], GAMEKEY_X);
    // Not applied until saved.
    EXPECT_EQ(GetGameInput().keyAssign[BUTTON_SHOT], GAMEKEY_X);
    Frame({});
    EXPECT_EQ(Frame({GAMEKEY_Z}), -1);
    EXPECT_EQ(GetGameInput().keyAssign[BUTTON_SHOT], GAMEKEY_Z);
    EXPECT_EQ(ReadBytes(kKeyConfFile), Le32s({203, 200, 205, 208, 44, 45, 16, 30, -1, 1, 3, 2, 0, 4, 5, 6, 7, -1}));
    EXPECT_EQ(screen.frameCount, 0);
}

TEST_F(KeyConfigTest, AFailedSaveLeavesTheOldFileWhole) {
    KeyAssignments a{};
    for (int i = 0; i < BUTTON_COUNT; i++) a.keys[i] = 100 + i, a.pads[i] = i;
    ASSERT_TRUE(WriteKeyConfFile(a));
    const std::vector<uint8_t> saved = ReadBytes(kKeyConfFile);
    ASSERT_EQ(saved.size(), 72u);
    EXPECT_NE(access("KEY_CONF.DAT.new", F_OK), 0);
    // The save's own file cannot be made: the call fails and the bindings on disk stay.
    ASSERT_EQ(mkdir("KEY_CONF.DAT.new", 0700), 0);
    a.keys[0] = 1;
    EXPECT_FALSE(WriteKeyConfFile(a));
    EXPECT_EQ(ReadBytes(kKeyConfFile), saved);
    rmdir("KEY_CONF.DAT.new");
}

// Z where "KEY_CONF.DAT" cannot be written: the screen still goes back to the title with the new
// bindings in force for this run, but the log and the screen log say the file keeps the old ones,
// and the next visit shows the bindings in force, not the file's.
TEST_F(KeyConfigTest, ASaveThatCannotBeWrittenIsToldAndTheScreenShowsTheBindingsInForce) {
    static std::vector<std::string> screenLog;
    screenLog.clear();
    SetGameScreenLogHook([](const char *text) { screenLog.push_back(text); });
    screen.LoadKeyBindings();
    KeyAssignments a{};
    for (int i = 0; i < BUTTON_COUNT; i++) a.keys[i] = 100 + i, a.pads[i] = i;
    ASSERT_TRUE(WriteKeyConfFile(a));
    const std::vector<uint8_t> saved = ReadBytes(kKeyConfFile);
    ASSERT_EQ(mkdir("KEY_CONF.DAT.new", 0700), 0);
    PassBlackout();
    SelectRow(0);
    Frame({GAMEKEY_X});
    Frame({});
    Frame({31});  // S
    Frame({});
    EXPECT_EQ(Frame({GAMEKEY_Z}), -1);
    EXPECT_EQ(GetGameInput().keyAssign[BUTTON_UP], 31);
    EXPECT_EQ(ReadBytes(kKeyConfFile), saved);
    ASSERT_EQ(screenLog.size(), 1u);
    EXPECT_NE(screenLog[0].find("KEY_CONF.DAT"), std::string::npos);
    EXPECT_NE(screenLog[0].find("前の設定のまま"), std::string::npos) << screenLog[0];
    // Back on the screen: the bindings in force.
    Frame({});
    PassBlackout();
    EXPECT_EQ(screen.work.keys[BUTTON_UP], 31);
    rmdir("KEY_CONF.DAT.new");
    // Written at last: no line, and the next visit reads the file again.
    screenLog.clear();
    Frame({GAMEKEY_Z});
    EXPECT_EQ(Frame({}), 0);
    EXPECT_TRUE(screenLog.empty());
    EXPECT_FALSE(screen.unsaved);
    SetGameScreenLogHook(nullptr);
}

TEST_F(KeyConfigTest, ResetHoldsAKeyOrAPadNeverBoth) {
    screen.LoadKeyBindings();
    PassBlackout();
    SelectRow(8);
    Frame({GAMEKEY_X});
    Frame({});
    // Pad button 2 (counter 5, JUMP's) goes to RESET; JUMP gets RESET's -1 and RESET has no key.
    Frame({}, 1 << 5);
    EXPECT_EQ(screen.work.pads[BUTTON_RESET], 5);
    EXPECT_EQ(screen.work.pads[BUTTON_JUMP], -1);
    EXPECT_EQ(screen.work.keys[BUTTON_RESET], -1);
    Frame({});
    Frame({GAMEKEY_X});
    Frame({});
    Frame({19});
    EXPECT_EQ(screen.work.keys[BUTTON_RESET], 19);
    EXPECT_EQ(screen.work.pads[BUTTON_RESET], -1);
    // A key wins over a pad button on the same frame.
    Frame({});
    Frame({GAMEKEY_X});
    Frame({});
    Frame({20}, 1 << 9);
    EXPECT_EQ(screen.work.keys[BUTTON_RESET], 20);
    EXPECT_EQ(screen.work.pads[BUTTON_RESET], -1);
}

// A pad button given to RESET leaves its button without one: saving that would make JUMP dead
// for the run and be set aside at the next start, so the screen keeps it unsaved and says why
// until the button has a pad button again.
TEST_F(KeyConfigTest, BindingsThatLeaveAButtonDeadAreNotSaved) {
    static std::vector<std::string> screenLog;
    screenLog.clear();
    SetGameScreenLogHook([](const char *text) { screenLog.push_back(text); });
    screen.LoadKeyBindings();
    PassBlackout();
    SelectRow(8);
    Frame({GAMEKEY_X});
    Frame({});
    Frame({}, 1 << 5);  // JUMP's pad button to RESET
    ASSERT_EQ(screen.work.pads[BUTTON_JUMP], -1);
    Frame({});
    EXPECT_EQ(Frame({GAMEKEY_Z}), 0);
    EXPECT_FALSE(std::filesystem::exists(kKeyConfFile));
    EXPECT_EQ(GetGameInput().padAssign[BUTTON_JUMP], 5) << "the bindings in force stay";
    ASSERT_EQ(screenLog.size(), 1u);
    EXPECT_NE(screenLog[0].find("KEY_CONF.DAT"), std::string::npos) << screenLog[0];
    EXPECT_NE(screenLog[0].find("ボタンが足りない"), std::string::npos) << screenLog[0];
    // JUMP (row 5) given pad counter 9: saved, and the file plays at the next start.
    Frame({});
    while (screen.cursor > 5) {
        Frame({GAMEKEY_UP});
        Frame({});
    }
    Frame({GAMEKEY_X});
    Frame({});
    Frame({}, 1 << 9);
    Frame({});
    EXPECT_EQ(Frame({GAMEKEY_Z}), -1);
    EXPECT_EQ(GetGameInput().padAssign[BUTTON_JUMP], 9);
    KeyAssignments read;
    EXPECT_EQ(ReadKeyConfFile(&read), KEYCONF_READ);
    EXPECT_EQ(screenLog.size(), 1u);
    SetGameScreenLogHook(nullptr);
}

TEST_F(KeyConfigTest, CursorClampsAndTheScreenTexts) {
    screen.LoadKeyBindings();
    PassBlackout();
    Frame({GAMEKEY_UP});
    EXPECT_EQ(screen.cursor, 0);
    for (int i = 0; i < 12; i++) {
        Frame({GAMEKEY_DOWN});
        Frame({});
    }
    EXPECT_EQ(screen.cursor, 8);
    g_measuredRefreshRate = 59;
    TextOverlay overlay;
    screen.DrawKeyConfig(overlay);
    const auto &e = overlay.Entries();
    ASSERT_EQ(e.size(), 4u + 27u);
    EXPECT_EQ(e[0].text, "FPS   MAX60");
    EXPECT_EQ(e[1].kind, 3);
    EXPECT_EQ(e[1].number, 59);
    EXPECT_EQ(e[2].y, 200);
    EXPECT_EQ(e[2].text, ">");
    EXPECT_EQ(e[3].text, "ｺﾝﾌｲｸﾞ");
    // Row 0 is UP: its label, "ｳｴ" and "PAD3".
    EXPECT_EQ(e[4].text, "UP");
    EXPECT_EQ(e[5].text, "ｳｴ");
    EXPECT_EQ(e[6].text, "PAD3");
    EXPECT_EQ(e[30].text, "ｼﾃｲﾅｼ");
    EXPECT_STREQ(KeyConfigScreen::KeyName(157), "Rｼﾌﾄ");
    EXPECT_STREQ(KeyConfigScreen::KeyName(13), "ｼﾃｲﾅｼ");
    EXPECT_STREQ(KeyConfigScreen::KeyName(-1), "ｼﾃｲﾅｼ");
    EXPECT_STREQ(KeyConfigScreen::PadName(15), "PAD15");
    EXPECT_STREQ(KeyConfigScreen::PadName(16), "ｼﾃｲﾅｼ");
}

}  // namespace
