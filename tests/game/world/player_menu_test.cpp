// The player menu's pages and the script dialogs, driven by pressed buttons and read back from
// the overlay entries and the recorded draws.
#include <gtest/gtest.h>

#include <string>

#include "game/actors/actors.h"
#include "game/frame/game_input.h"
#include "game/frame/hud.h"
#include "game/frame/status_window.h"
#include "game/frame/text_overlay.h"
#include "game/world/effects.h"
#include "game/world/field_objects.h"
#include "game/world/inventory.h"
#include "game/world/physics_manager.h"
#include "game/world/player_menu.h"
#include "game/world/world_services.h"
#include "tests/game/draw_recorder.h"
#include "tests/game/world/grid_fixture.h"

namespace {
// Item ids for the tests. SetUp gives each of them but kOrb a shop stock of 1, and the status test
// expects kOrb to show under its unidentified name.
constexpr int kKnife = 5, kGun = 6, kGrenade = 3, kHealing = 11, kArmour = 20, kOrb = 75;

// Builds a menu over live inventory, arms, status, overlay and field records, and drives it one
// frame at a time. The graphics calls are swapped for a recorder so that each frame's draws and
// sounds can be read back.
class PlayerMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous graphics calls are kept so that TearDown can put them back.
        savedGraphics_ = InstallDrawRecorder();
        GetGameInput() = GameInput{};
        // Each button is assigned to the pad slot with its own index, so setting
        // padCounters[button] presses exactly that button.
        for (int b = 0; b < BUTTON_COUNT; b++) GetGameInput().padAssign[b] = b;
        InitStatusWindow(status);
        status.hpMax = 40;
        // HP starts at 10 of 40, so the healing item's effect shows: the item test expects 30
        // afterwards.
        status.hp = 10;
        hud.overlay = &overlay;
        inventory.status = &status;
        inventory.messageBox = &hud;
        inventory.arms = &arms;
        arms.inventory = &inventory;
        arms.weapon = 0;
        arms.weaponCount = 0;
        grid = SizedGrid(40, 30);
        // The discard test reads the pick-ups it drops from these linked field records.
        LinkFieldRecords(objects, physics, effects, grid, companion);
        physics.CreatePhysicsWorld();
        player.x = 100;
        player.y = 50;
        player.direction = 0;
        menu.arms = &arms;
        menu.messageBox = &hud;
        menu.inventory = &inventory;
        menu.overlay = &overlay;
        menu.status = &status;
        menu.fieldObjects = &objects;
        menu.player = &player;
        // Loads the cursor sheet and window fill that HasCursor and HasWindow compare draws
        // against.
        LoadPlayerMenuImages(menu);
        // Gives a stock of 1 to each listed item.
        for (int item : {kKnife, kGun, kGrenade, kHealing, kArmour}) inventory.stock[item] = 1;
    }
    void TearDown() override {
        // Clears the pad state so that no press leaks into the next test.
        GetGameInput() = GameInput{};
        RemoveDrawRecorder(savedGraphics_);
    }

    // One frame with the button pressed this frame (-1: none); the frame's overlay and draws kept.
    void Press(int button) {
        // Only the pressed button's counter is 1, which makes it a press on this frame and not a
        // held button.
        GameInput &in = GetGameInput();
        in.padCounters.fill(0);
        if (button >= 0) in.padCounters[button] = 1;
        // Overlay entries, draws and sounds are cleared before the frame runs, so every check sees
        // only the next run's output.
        overlay.FreeEntries();
        Recorded().calls.clear();
        Recorded().sounds.clear();
    }
    // Returns RunPlayerMenu's result. The tests expect 1 while a page is shown and -1 when JUMP
    // leaves from the status page.
    int Menu(int button = -1) {
        Press(button);
        return RunPlayerMenu(menu);
    }
    // Matches one text entry at an exact position. Entries of kind 3 hold numbers, which are left
    // to HasNumber.
    bool HasText(int x, int y, const std::string &text) const {
        for (const OverlayEntry &e : overlay.Entries())
            if (e.x == x && e.y == y && e.kind != 3 && e.text == text) return true;
        return false;
    }
    bool HasNumber(int x, int y, int n) const {
        for (const OverlayEntry &e : overlay.Entries())
            if (e.x == x && e.y == y && e.kind == 3 && e.number == n) return true;
        return false;
    }
    // The cursor counts as drawn only if a Part call from the cursor sheet, with exactly these
    // source arguments, lands at (x, y).
    bool HasCursor(int x, int y) const {
        for (const DrawCall &c : Recorded().calls)
            if (c == Part(x, y, 16, 0, 16, 16, menu.window.cursorSheet, 1)) return true;
        return false;
    }
    // A window is a single stretched draw of the fill, from corner (x1, y1) to corner (x2, y2).
    bool HasWindow(int x1, int y1, int x2, int y2) const {
        for (const DrawCall &c : Recorded().calls)
            if (c == Stretch(x1, y1, x2, y2, menu.window.windowFill, 1)) return true;
        return false;
    }
    std::string Name(int item) const { return GetItemKind(item)->name; }

    StatusWindow status;
    TextOverlay overlay;
    Hud hud;
    Inventory inventory;
    Arms arms;
    MapGrid grid;
    PhysicsManager physics;
    Effects effects;
    Companion companion;
    FieldObjects objects;
    Player player;
    PlayerMenu menu;
    // Holds what InstallDrawRecorder returned, for TearDown.
    GameGraphicsCalls savedGraphics_;
};

TEST_F(PlayerMenuTest, StatusPageShowsTheHeaderCarriedItemsAndEquipmentHelp) {
    inventory.ids = {kKnife, kGrenade, kOrb, 0, 0, 0, 0, 0};
    // Counts hold extra pieces: the grenade's 4 is expected to show as 5, and the knife's 0 shows
    // no number.
    inventory.counts = {0, 4, 0, 0, 0, 0, 0, 0};
    inventory.money = 50;
    arms.armour1 = kArmour;
    EXPECT_EQ(Menu(), 1);
    EXPECT_EQ(menu.page, MENU_STATUS);
    EXPECT_TRUE(HasWindow(95, 5, 310, 105));
    EXPECT_TRUE(HasWindow(5, 200, 315, 235));
    EXPECT_TRUE(HasText(103, 9, "NAME:VEDAZ"));
    EXPECT_TRUE(HasText(103, 25, "AT."));
    EXPECT_TRUE(HasText(103, 35, "---"));
    EXPECT_TRUE(HasText(103, 47, "A1."));
    EXPECT_TRUE(HasText(103, 57, Name(kArmour)));
    EXPECT_TRUE(HasText(103, 69, "A2."));
    EXPECT_TRUE(HasText(103, 79, "---"));
    EXPECT_TRUE(HasText(103, 91, "\\"));
    EXPECT_TRUE(HasNumber(155, 91, 50));
    EXPECT_TRUE(HasText(199, 9, Name(kKnife)));
    EXPECT_TRUE(HasText(199, 21, Name(kGrenade)));
    EXPECT_TRUE(HasNumber(295, 21, 5));  // a counted weapon shows its pieces
    EXPECT_FALSE(HasNumber(295, 9, 1));
    EXPECT_TRUE(HasText(199, 33, GetItemKind(kOrb)->unidentifiedName));  // never seen: its other name
    EXPECT_TRUE(HasCursor(86, 23));
    // The 13 entries are: the eight header texts, the money number, the three carried names and
    // the grenade's count. Cursor row 0 is the empty weapon slot, so there is no help text.
    EXPECT_EQ(overlay.Entries().size(), 13u);  // no help for an empty hand

    // Status rows are 22 pixels apart. On the A1 row, the worn armour's description fills the help
    // box.
    Menu(BUTTON_DOWN);
    EXPECT_TRUE(HasCursor(86, 45));
    EXPECT_TRUE(HasText(13, 204, GetItemKind(kArmour)->description));
    Menu(BUTTON_DOWN);
    Menu(BUTTON_DOWN);
    Menu(BUTTON_DOWN);
    // The fourth Down from row 0 is held at the last row, 3 (the log row), and does not wrap.
    EXPECT_EQ(menu.cursor, 3);
    // JUMP leaves the menu. The page and cursor are reset so that the next opening starts on
    // status row 0.
    EXPECT_EQ(Menu(BUTTON_JUMP), -1);
    EXPECT_EQ(menu.page, MENU_STATUS_OPEN);
    EXPECT_EQ(menu.cursor, 0);
}

TEST_F(PlayerMenuTest, ItemListUsesAHealingItemAndRefusesAWeapon) {
    inventory.ids = {kKnife, kHealing, 0, 0, 0, 0, 0, 0};
    // Right opens the item list. The _OPEN page lasts one frame, and the next frame shows
    // MENU_ITEMS.
    Menu(BUTTON_RIGHT);
    Menu();
    EXPECT_EQ(menu.page, MENU_ITEMS);
    EXPECT_TRUE(HasCursor(181, 7));
    EXPECT_TRUE(HasText(13, 204, GetItemKind(kKnife)->description));
    // A weapon cannot be used: effect 28 and back to the list.
    Menu(BUTTON_SHOT);
    EXPECT_EQ(menu.page, MENU_USE_OR_DISCARD);
    Menu(BUTTON_SHOT);
    // Press clears sounds each frame, so both sounds come from that one SHOT frame.
    EXPECT_EQ(Recorded().sounds, (std::vector<int>{24, 28}));
    EXPECT_EQ(menu.page, MENU_ITEMS_OPEN);
    EXPECT_EQ(inventory.ids[0], kKnife);

    Menu(BUTTON_DOWN);
    Menu(BUTTON_SHOT);
    Menu();
    // The use/discard choice has a small window with the use line at y 126 and the discard line at
    // y 136. The cursor starts on use.
    EXPECT_TRUE(HasWindow(245, 112, 315, 148));
    EXPECT_TRUE(HasText(253, 126, "ﾂｶｳ"));
    EXPECT_TRUE(HasText(253, 136, "ｽﾃﾙ"));
    EXPECT_TRUE(HasCursor(234, 124));
    Menu(BUTTON_SHOT);
    EXPECT_EQ(menu.page, MENU_USING);
    Menu();  // the item's message waits for SHOT
    // The item is not spent until its message is dismissed.
    EXPECT_EQ(inventory.ids[1], kHealing);
    // The message alone in the message box: the description is not drawn on under it.
    EXPECT_TRUE(HasText(13, 154, "ヴェダズの　ＨＰが　かいふくした！"));
    EXPECT_FALSE(HasText(13, 204, GetItemKind(kHealing)->description));
    Menu(BUTTON_SHOT);
    // The healing raised HP from 10 to 30.
    EXPECT_EQ(status.hp, 30);
    EXPECT_EQ(inventory.ids[1], 0);
    EXPECT_EQ(menu.page, MENU_ITEMS_OPEN);
    // The item page reopens on the row it was left on.
    Menu();
    EXPECT_EQ(menu.cursor, 1);
}

TEST_F(PlayerMenuTest, DiscardingAStackOfTwoDropsThreePickUps) {
    inventory.ids = {kGrenade, kKnife, 0, 0, 0, 0, 0, 0};
    inventory.counts = {2, 0, 0, 0, 0, 0, 0, 0};
    // Left also opens the item list.
    Menu(BUTTON_LEFT);
    Menu(BUTTON_SHOT);
    Menu(BUTTON_UP);  // the choice wraps from use to discard
    EXPECT_TRUE(HasCursor(234, 134));
    Menu(BUTTON_SHOT);
    // Count 2 means three pieces, and each piece becomes its own field object at one spot.
    EXPECT_EQ(objects.nodes.size(), 3u);
    for (const FieldObjectNode &n : objects.nodes) {
        EXPECT_EQ(n.row, 2);
        EXPECT_EQ(n.value, kGrenade);
        EXPECT_FLOAT_EQ(n.x, 88.0f);
        EXPECT_FLOAT_EQ(n.y, 48.0f);
    }
    // The slots close up after the grenade leaves, so the knife moves to slot 0.
    EXPECT_EQ(inventory.ids[0], kKnife);
    EXPECT_EQ(inventory.ids[1], 0);
    EXPECT_EQ(Recorded().sounds.back(), 18);
}

TEST_F(PlayerMenuTest, WeaponPageEquipsTakesOffAndKeepsTheWeaponWhenSlotsAreFull) {
    inventory.ids = {kGun, kKnife, kHealing, 0, 0, 0, 0, 0};
    Menu(BUTTON_SHOT);  // status cursor 0: the weapon page
    EXPECT_EQ(menu.page, MENU_WEAPON_OPEN);
    Menu();
    EXPECT_EQ(menu.page, MENU_WEAPON);
    // The weapon list keeps only the weapons among the carried ids, in carried order, so the
    // healing item is skipped.
    EXPECT_EQ(menu.weaponList, (std::array<int32_t, 8>{kGun, kKnife, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(HasText(199, 9, Name(kGun)));
    EXPECT_TRUE(HasText(199, 21, Name(kKnife)));
    EXPECT_TRUE(HasText(13, 204, "アイテムを外します"));
    // Cursor 0 is the take-off entry beside the status rows, and its help line says so.
    EXPECT_TRUE(HasCursor(83, 23));
    EXPECT_TRUE(HasCursor(83, 23));
    Menu(BUTTON_RIGHT);  // to the remembered list row 1
    Menu(BUTTON_DOWN);
    EXPECT_EQ(menu.cursor, 2);
    // List cursors start at 1, one row per 12 pixels from y 7: cursor 2 gives 7 + 12 = 19.
    EXPECT_TRUE(HasCursor(181, 19));
    EXPECT_TRUE(HasText(13, 204, GetItemKind(kKnife)->description));
    Menu(BUTTON_SHOT);
    EXPECT_EQ(arms.weapon, kKnife);
    // The equipped knife leaves the carried slots, and the healing item shifts up into slot 1.
    EXPECT_EQ(inventory.ids, (std::array<int32_t, 8>{kGun, kHealing, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Recorded().sounds.back(), 55);
    // Equipping the gun returns the knife to the carried slots.
    Menu();
    Menu(BUTTON_RIGHT);  // back to row 2, where the knife was
    EXPECT_EQ(menu.cursor, 2);
    Menu(BUTTON_UP);
    Menu(BUTTON_SHOT);
    EXPECT_EQ(arms.weapon, kGun);
    // The gun leaves slot 0 and the knife it replaced is put after the remaining carried items.
    EXPECT_EQ(inventory.ids, (std::array<int32_t, 8>{kHealing, kKnife, 0, 0, 0, 0, 0, 0}));
    // Take-off.
    Menu();
    // After an equip, the page comes back with the cursor on take-off.
    EXPECT_EQ(menu.cursor, 0);
    Menu(BUTTON_SHOT);
    EXPECT_EQ(arms.weapon, 0);
    // A weapon taken off goes into the first free slot, here slot 2.
    EXPECT_EQ(inventory.ids[2], kGun);
    EXPECT_EQ(Recorded().sounds.back(), 28);
    // With every slot taken the weapon stays in the hand.
    arms.weapon = kKnife;
    inventory.ids = {kHealing, kHealing, kHealing, kHealing, kHealing, kHealing, kHealing, kHealing};
    Menu();
    Menu(BUTTON_SHOT);
    EXPECT_EQ(arms.weapon, kKnife);
    EXPECT_EQ(inventory.ids[7], kHealing);
    // JUMP from a sub-page returns 1 and goes back to the status page.
    EXPECT_EQ(Menu(BUTTON_JUMP), 1);
    EXPECT_EQ(menu.page, MENU_STATUS_OPEN);
}

TEST_F(PlayerMenuTest, ArmourPagesListArmoursAndApplyTheirEffects) {
    inventory.ids = {kArmour, kKnife, 0, 0, 0, 0, 0, 0};
    Menu(BUTTON_DOWN);
    Menu(BUTTON_SHOT);
    Menu();
    EXPECT_EQ(menu.page, MENU_ARMOUR1);
    // Only armour ids go into the list, so the knife is left out.
    EXPECT_EQ(menu.armourList1, (std::array<int32_t, 8>{kArmour, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(HasCursor(83, 45));
    Menu(BUTTON_LEFT);
    Menu(BUTTON_SHOT);
    EXPECT_EQ(arms.armour1, kArmour);
    EXPECT_EQ(arms.appliedArmour1, kArmour);
    Menu(BUTTON_JUMP);
    // Back on status the cursor is at row 0, so two Downs reach A2, the third status row (row 2).
    Menu(BUTTON_DOWN);
    Menu(BUTTON_DOWN);
    Menu(BUTTON_SHOT);
    Menu();
    EXPECT_EQ(menu.page, MENU_ARMOUR2);
    EXPECT_TRUE(HasCursor(83, 67));
    Menu(BUTTON_JUMP);
    Menu(BUTTON_DOWN);
    Menu(BUTTON_SHOT);
    Menu();
    Menu(BUTTON_SHOT);  // take armour 1 off
    EXPECT_EQ(arms.armour1, 0);
    EXPECT_EQ(arms.appliedArmour1, 0);
    // The armour taken off is put after the knife in the carried slots.
    EXPECT_EQ(inventory.ids[1], kArmour);
}

TEST_F(PlayerMenuTest, EventLogShowsTitlesOfStartedRowsAndTheFurthestText) {
    SetStoryFlag(0, status);
    SetStoryFlag(5, status);
    SetStoryFlag(10, status);
    SetStoryFlag(19, status);
    for (int b : {BUTTON_DOWN, BUTTON_DOWN, BUTTON_DOWN}) Menu(b);
    Menu(BUTTON_SHOT);
    Menu();
    EXPECT_EQ(menu.page, MENU_LOG);
    EXPECT_TRUE(HasWindow(95, 5, 310, 130));
    EXPECT_TRUE(HasText(103, 9, EventLogTable[0].title));
    EXPECT_TRUE(HasText(103, 21, EventLogTable[1].title));
    // A log row whose story has not started shows a rule instead of its title.
    EXPECT_TRUE(HasText(103, 33, "========================"));
    EXPECT_TRUE(HasText(13, 154, EventLogTable[0].text2));
    EXPECT_TRUE(HasCursor(85, 7));
    Menu(BUTTON_DOWN);
    EXPECT_TRUE(HasText(13, 154, EventLogTable[1].text3));
    Menu(BUTTON_DOWN);
    EXPECT_TRUE(HasText(13, 154, "（未発生）"));
    for (int i = 0; i < 8; i++) Menu(BUTTON_DOWN);
    EXPECT_EQ(menu.cursor, 7);
    // Log rows are 12 pixels apart, and Down is held at row 7: 7 + 12 × 7 = 91.
    EXPECT_TRUE(HasCursor(85, 91));
    Menu(BUTTON_JUMP);
    EXPECT_EQ(menu.page, MENU_STATUS_OPEN);
}

TEST_F(PlayerMenuTest, YesNoAndNumberEntry) {
    Press(-1);
    EXPECT_EQ(RunYesNo(menu), 0);
    EXPECT_TRUE(HasText(267, 150, "コマンド？"));
    EXPECT_TRUE(HasText(253, 126, "YES"));
    EXPECT_TRUE(HasText(253, 136, "NO"));
    EXPECT_TRUE(HasCursor(234, 124));
    Press(BUTTON_UP);
    // Up wraps from YES to NO.
    EXPECT_EQ(RunYesNo(menu), 0);
    EXPECT_TRUE(HasCursor(234, 134));
    Press(BUTTON_SHOT);
    // The first SHOT returns -1 and the cursor is no longer drawn. The next call returns 1.
    EXPECT_EQ(RunYesNo(menu), -1);
    EXPECT_FALSE(HasCursor(234, 134));
    Press(BUTTON_SHOT);
    EXPECT_EQ(RunYesNo(menu), 1);

    menu.number = 3;
    Press(BUTTON_LEFT);
    EXPECT_EQ(RunNumberEntry(menu), -1);
    // Left takes 3 down to 0, and Up leaves 0 as it is. Right adds 10 and Down adds 1. SHOT
    // returns the number and JUMP returns 0, and neither press changes the number.
    EXPECT_EQ(menu.number, 0);
    EXPECT_TRUE(HasNumber(283, 136, 2));
    EXPECT_TRUE(HasText(253, 126, "ｵﾌﾞｼﾞｴ?"));
    struct Step {
        int button, result, number;
    } steps[] = {
        {BUTTON_UP, -1, 0}, {BUTTON_RIGHT, -1, 10}, {BUTTON_DOWN, -1, 11}, {BUTTON_SHOT, 11, 11}, {BUTTON_JUMP, 0, 11}};
    for (const Step &s : steps) {
        Press(s.button);
        EXPECT_EQ(RunNumberEntry(menu), s.result) << s.button;
        EXPECT_EQ(menu.number, s.number) << s.button;
    }
}

TEST_F(PlayerMenuTest, CodeEntryStepsThroughDigitsAndLetters) {
    Press(BUTTON_UP);
    // Up steps the selected character from A back to 9. Down steps 9 to A and Z to 1, and Up goes
    // the other way. There is one overlay entry per character.
    EXPECT_EQ(RunCodeEntry(menu, 4), 0);
    EXPECT_EQ(std::string(menu.code, 4), "9AAA");
    EXPECT_TRUE(HasText(20, 136, "9"));
    EXPECT_TRUE(HasText(30, 137, "A"));
    EXPECT_TRUE(HasWindow(15, 135, 305, 148));
    EXPECT_EQ(overlay.Entries().size(), 4u);
    menu.code[1] = 'Z';
    menu.code[2] = '1';
    struct Step {
        int button;
        const char *code;
        int position;
    } steps[] = {{BUTTON_DOWN, "AZ1A", 0},  {BUTTON_RIGHT, "AZ1A", 1}, {BUTTON_DOWN, "A11A", 1},
                 {BUTTON_RIGHT, "A11A", 2}, {BUTTON_UP, "A1ZA", 2},    {BUTTON_LEFT, "A1ZA", 1},
                 {BUTTON_LEFT, "A1ZA", 0},  {BUTTON_LEFT, "A1ZA", -1}, {BUTTON_UP, "A1ZA", -1}};
    for (const Step &s : steps) {
        Press(s.button);
        EXPECT_EQ(RunCodeEntry(menu, 4), 0) << s.button;
        EXPECT_EQ(std::string(menu.code, 4), s.code) << s.button;
        EXPECT_EQ(menu.dialogCursor, s.position) << s.button;
    }
    // At position -1, the line's end mark is drawn. There, Up edits nothing and SHOT confirms.
    EXPECT_TRUE(HasText(292, 137, "*"));
    Press(BUTTON_SHOT);
    EXPECT_EQ(RunCodeEntry(menu, 4), 1);
    EXPECT_EQ(menu.dialogCursor, 0);
    // Confirming returns 1, puts the cursor back on the first character and plays sound 37.
    EXPECT_EQ(Recorded().sounds, (std::vector<int>{37}));
    // Lengths are held to 1..30.
    Press(BUTTON_LEFT);
    RunCodeEntry(menu, 0);
    // Length 0 is treated as at least 1: Left from 0 reaches the end mark.
    EXPECT_EQ(menu.dialogCursor, -1);
    Press(-1);
    RunCodeEntry(menu, 99);
    // Length 99 is held to 30: 30 characters plus the end mark make 31 entries.
    EXPECT_EQ(overlay.Entries().size(), 31u);
    Press(BUTTON_LEFT);
    RunCodeEntry(menu, 99);
    // Left from the end mark wraps to the last character, 29.
    EXPECT_EQ(menu.dialogCursor, 29);
}

TEST_F(PlayerMenuTest, AWindowOfNoWidthOrHeightDrawsNothing) {
    Press(-1);
    DrawPlayerMenuWindow(menu, 10, 10, 10, 50);
    DrawPlayerMenuWindow(menu, 10, 10, 50, 10);
    // A zero width or a zero height draws nothing at all.
    EXPECT_TRUE(Recorded().calls.empty());
    DrawPlayerMenuWindow(menu, 100, 50, 150, 60);
    EXPECT_EQ(Recorded().calls.back(), Stretch(100, 50, 150, 60, menu.window.windowFill, 1));
    // The call also leaves these values in the window's scratch fields, and the test checks them.
    EXPECT_EQ(menu.window.scratch[0], 2);
    EXPECT_EQ(menu.window.scratch[1], 5);
}
}  // namespace
