// Event scripts: every scripted sequence (talks, shop and storage visits, saving, the map
// gimmicks' exits and the three button actions) is an array of fixed commands run one command a
// frame by RunScriptStep. A command that waits (a message, a walk, a timer, a screen) leaves the
// position where it is and runs again on the next frame. All scripts share one position, so only
// one runs at a time; a frame in which no script ran puts it back to 0.
#pragma once

#include <array>
#include <cstdint>

struct Arms;
struct AreaTransition;
struct Companion;
struct ControlBytes;
struct Enemies;
struct FullScreenEffect;
struct MapGrid;
struct Player;
struct PlayerMenu;
struct SaveRecord;
struct ScreenEffect;
struct Shop;
struct StatusWindow;
struct StorageBox;
class Effects;
class FieldObjects;
class Gimmicks;
class Hud;
class Inventory;

// Command codes by what they do. The values are the scripts' own numbers (hex, as they were
// written); the codes missing between them are not commands. Jumps are relative to the command.
// clang-format off
enum ScriptCode : uint8_t {
    CMD_REMOVE_AND_END = 0x00,    // the gimmick whose exit runs is removed; end
    CMD_TYPED_MESSAGE = 0x01,     // text typed out; next once read
    CMD_STRIP_B = 0x02,           // the screen effect's strip B on, the rest off
    CMD_WAVE = 0x03,              // the wave on, the strips off
    CMD_IF_FEWER_COUNTED = 0x04,  // jump m when fewer than b of kind a were counted (CMD_COUNT_OBJECTS)
    CMD_SCREEN_EFFECT_OFF = 0x05, // strips and wave off
    CMD_FREEZE = 0x06,            // play freezes (only the gimmicks run)
    CMD_UNFREEZE = 0x07,
    CMD_MOVE_COMPANION = 0x08,    // toward (a, b); next once there
    CMD_NOTHING = 0x09,
    CMD_SET_FLAG = 0x10,          // story flag a
    CMD_CLEAR_FLAG = 0x11,
    CMD_IF_FLAG = 0x12,           // jump b when flag a is set
    CMD_IF_NOT_FLAG = 0x13,       // jump b when flag a is clear
    CMD_GIVE_ITEM = 0x14,         // item a (b more when b is not 0); jump m when it fits
    CMD_TAKE_ITEM = 0x15,         // item a out of the carried slots; jump b when it was there
    CMD_NOTIFY_ITEM = 0x16,       // item a's name as a notification
    CMD_WORLD_OFF = 0x17,         // the world is not drawn
    CMD_WORLD_ON = 0x18,
    CMD_SHOWN_MESSAGE = 0x19,     // text shown whole; next on JUMP
    CMD_SHOP = 0x20,              // the shop screen until it closes
    CMD_SAVE = 0x21,              // jump b when the file could not be written and b is not 0
    CMD_END = 0x22,
    CMD_PLAYER_MENU = 0x23,       // the player menu until it closes
    CMD_GIMMICK_CELLS = 0x24,     // gimmick slot m's cells (a, b), x frames every y
    CMD_LOAD_AREA = 0x25,         // area m at the place (a, b)
    CMD_GIMMICK_MOTION = 0x26,    // gimmick slot m moves by motion a with (x, y)
    CMD_MAKE_GIMMICK = 0x27,      // a gimmick of kind m at tile (a, b) into the next slot
    CMD_WIPE = 0x28,              // wipe a (b 0 covers, 1 uncovers) until done
    CMD_HIDE_PLAYER = 0x29,       // hidden while a is not 0
    CMD_PICTURE = 0x30,           // the full-screen picture on while a is not 0
    CMD_ASK_YES_NO = 0x31,        // text with a choice: YES jumps a, NO jumps b
    CMD_CHANGE_WEAPON = 0x32,
    CMD_ADD_HP_MP = 0x33,         // HP + a, MP + b
    CMD_EFFECT = 0x34,            // effect a at (x, y) from the place m names
    CMD_WAIT = 0x35,              // a frames
    CMD_HUD_OFF = 0x36,           // the HUD is not drawn while a is not 0
    CMD_SOUND = 0x37,             // effect sound a
    CMD_START_TALK = 0x38,        // the talk whose number is set starts (the script starts over)
    CMD_MUSIC = 0x39,             // track a, -1 none
    CMD_GIMMICK_BY_FACING = 0x40, // gimmick slot 0's cell row: a facing right, b left
    CMD_SPAWN_ENEMY = 0x41,       // kind m at (a, b); x 1 the boss, 2 the second tracked enemy
    CMD_MAKE_OBJECTS = 0x42,      // x field objects of kind m - 2 at (a, b)
    CMD_SET_CELL = 0x43,          // map cell (a, b) = m
    CMD_TALK_BACK_AND_END = 0x44, // the talk number goes down by 1; end
    CMD_PLAYER_POSE = 0x45,       // frame a, pose b
    CMD_COUNT_OBJECTS = 0x46,     // field objects by kind in (a, b)-(a + m, b + m)
    CMD_SET_TALK = 0x47,          // the talk number is a
    CMD_FREEZE_EFFECTS = 0x48,
    CMD_UNFREEZE_EFFECTS = 0x49,
    CMD_REQUEST_ENDING = 0x50,    // end
    CMD_RESET_WORLD = 0x51,       // every story flag and the world's blocks
    CMD_WARP_FLAG = 0x52,         // the transition's warp flag = (a not 0)
    CMD_NOTHING_53 = 0x53,
    CMD_STORAGE = 0x54,           // the storage screen until it closes
    CMD_FREE_ENEMIES = 0x57,
    CMD_CODE_ENTRY = 0x58,        // text, then a code of a characters into the context's code
    CMD_SET_CODE_TEXT = 0x59,     // the first a characters of text into the code entry
    CMD_IF_HAS_OBJECT_ITEM = 0x60, // jump b when item a - 2 is in hand, worn or carried
    CMD_END_SCREEN_EFFECT = 0x61, // the running full-screen effect to its last frames
    CMD_FORCE_POSE = 0x62,        // the player's forced pose: timer a, column b, row m
    CMD_COPY_WORLD = 0x63,        // the live world's blocks into the save record
    CMD_NUMBER_OBJECT = 0x64,     // a number entry; a field object of that kind by the companion
    CMD_SHOW_STORED_COUNT = 0x65, // the count of kind b stored in block a, shown
    CMD_IF_PLAIN = 0x66,          // jump a when only plain items are carried, none worn, else b
    CMD_FORCE_WARP = 0x67,        // the transition takes warp a
    CMD_DROP_EVERYTHING = 0x68,   // everything carried, in hand and worn as pick-ups
    CMD_SAVE_WITH_PENALTY = 0x69, // as CMD_SAVE, with the death penalty
    CMD_PAY = 0x70,               // money - a; jump b when paid
    CMD_SYNC_OBJECTS = 0x71,      // the field objects take their bodies' places
    CMD_RELEASE_OBJECTS = 0x72,
    CMD_IF_STORED_FEWER = 0x73,   // next when fewer than m of kind b are stored in block a, else jump x
    CMD_REMOVE_OBJECTS = 0x74,    // up to y of kind x in (a, b)-(a + m, b + m)
    CMD_IF_COSTUME = 0x75,        // jump b when the costume is a
    CMD_JUMP = 0x76,              // jump a
    CMD_SET_COSTUME = 0x77,
    CMD_WEAR_ARMOUR = 0x78,       // item a in armour slot 1
    CMD_PICK_AREA = 0x79,         // a number entry names the area to go to
    CMD_CAPTION = 0x80,           // caption strip a until done; 666 the cast roll
};
// clang-format on

constexpr int kScriptCodeCount = CMD_CAPTION + 1;

struct ScriptCommand {
    uint8_t code = 0;
    int32_t a = 0;
    int32_t b = 0; // also the relative jump of most tests
    const char *text = nullptr;
    int32_t m = 0; // also the relative jump of some tests
    float x = 0, y = 0;
};

// A script with its length and a name for the log.
struct Script {
    const char *name = "";
    const ScriptCommand *commands = nullptr;
    int length = 0;
};

constexpr int kTalkScriptCount = 24;
constexpr int kScriptGimmickSlots = 3;
constexpr int kScriptCodeLength = 30;

// What the event scripts reach, pointers only: WireModules (game/frame/module_wiring.h) sets each
// one, and a test checks that none is left null. A command whose record is null answers at once.
struct ScriptContextLinks {
    Shop *shop = nullptr;
    StorageBox *storage = nullptr;
    Inventory *inventory = nullptr;
    Companion *companion = nullptr;
    ScreenEffect *screenEffect = nullptr; // the strips and the wave
    Hud *messageBox = nullptr;
    SaveRecord *save = nullptr;
    Gimmicks *gimmicks = nullptr;
    PlayerMenu *menu = nullptr;
    StatusWindow *status = nullptr;
    AreaTransition *transition = nullptr;
    Effects *effects = nullptr; // with the wipe and the full-screen picture flag
    Player *player = nullptr;
    Arms *arms = nullptr;
    uint8_t *talkActive = nullptr; // the event context's
    Enemies *enemies = nullptr;
    FieldObjects *fieldObjects = nullptr;
    MapGrid *grid = nullptr;
    FullScreenEffect *fullScreen = nullptr;
    ControlBytes *control = nullptr; // freezes, drawing off, HUD off, player hidden, ending request
};

struct ScriptContext : ScriptContextLinks {
    int position = 0;
    int waitCounter = 0;
    uint8_t ranThisFrame = 0;
    int scriptGimmickCount = 0;       // made by scripts since the last area load, 0..3
    char code[kScriptCodeLength + 1]; // a code entry's characters

    ScriptContext();
};

// The talks run on the one script record and read the status window for their whole life, so
// they are made with both.
struct EventContext {
    EventContext(ScriptContext &context, StatusWindow &status) : context(context), status(status) {}

    uint8_t talkActive = 0;
    ScriptContext &context;
    StatusWindow &status; // its requested talk selects the talk
    int finished = 0;
    int currentTalk = 0;
    int finishedResult = 0; // 1 when a special talk (666..669) ended
    std::array<const Script *, kTalkScriptCount> talkScripts{};
};

struct ButtonScripts {
    explicit ButtonScripts(ScriptContext &context) : context(context) {}

    ScriptContext &context;
    uint8_t statusRunning = 0;
    uint8_t changeRunning = 0;
    uint8_t resetRunning = 0;
};

// One command of the script at the context's position: 0 when the script ended on this step
// (the position is then 0), else 1. An unknown code, a jump outside the script or a step past
// its end ends it with a log line and lets play go on (freezes, drawing off, HUD off and the
// hidden player cleared).
int RunScriptStep(const Script *script, ScriptContext &context);
// After a frame: a script that ran keeps its place; otherwise the position goes back to 0.
void EndScriptFrame(ScriptContext &context);

// One frame of the current talk: 1 on the frame it ended. The talk number is read when its script
// starts (position 0). Talk numbers without a script end at once.
int RunTalkStep(EventContext &events);
void SetTalkScripts(EventContext &events);
// A finished special talk's result, returned once; otherwise starts the talk and answers 0.
int RequestTalk(EventContext &events, int talk);

// One frame of a button's script, or the button's count when it is not running.
int RunChangeButtonScript(ButtonScripts &buttons);
int RunResetButtonScript(ButtonScripts &buttons);
int RunStatusButtonScript(ButtonScripts &buttons);
// The weapon in hand goes back to the carried slots and the first carried weapon comes to hand.
void ChangeWeapon(ScriptContext &context);

// The authored scripts: talks 0..23 and 666..669, map exit scripts 1..73 (null where there is none).
const Script *TalkScript(int talk);
const Script *MapExitScript(int n);
