// The one save slot and the initial world state: saving the game into "EX03_19_SCORE_DATA.DAT",
// resuming it, starting a new game from "META_MUSIC_BUFFER_DATA.INT", and the world reset and
// copy that event scripts ask for.
#pragma once

#include <cstdint>

#include "game/world/file_bytes.h"

struct Arms;
struct AreaTransition;
struct StatusWindow;
struct StorageBox;
class FieldObjects;
class Inventory;

// Where a new game starts: the new-game room, beside its door.
constexpr int kNewGameArea = 111;
constexpr int kNewGameX = 104, kNewGameY = 168;
// A loaded game always resumes here, whatever the file says.
constexpr int kContinueArea = 99;
constexpr int kContinueX = 248, kContinueY = 328;

// The siblings SaveRecord reaches, pointers only: WireModules (game/frame/module_wiring.h) sets each one,
// and a test checks that none is left null.
struct SaveRecordLinks {
    Inventory *inventory = nullptr;
    FieldObjects *fieldObjects = nullptr;
    StorageBox *storage = nullptr;
    Arms *arms = nullptr;
    StatusWindow *status = nullptr;
    AreaTransition *transition = nullptr;
};

struct SaveRecord : SaveRecordLinks {
    SaveRecord();

    FileBytes image;          // the save file's bytes as last saved or loaded
    FileBytes templateBlocks; // the initial world state; blocks start empty (header byte 1)
    bool holdsGame = false;   // the image holds a game saved or loaded in this run
};

// Fills the image from the live game and writes it through a sibling file that replaces the old
// save. With the penalty the file holds half the money and HP and MP 1; the live game keeps its
// values, except that HP, MP and their maxima are capped at 999. 0, or -1 with a log line when
// the file could not be written (the old save stays whole).
int SaveGame(SaveRecord &save, int penalty);
// Reads the save file, checks it, restores the live game from it and enters area 99 at
// (248, 328). Without a file the image of this run's last save or load is resumed. -1 with
// nothing changed when the file is refused (one that is there but does not read included), there
// is nothing to resume or area 99's map does not load.
int LoadGame(SaveRecord &save);
// The new-game state from the initial world state (without its file, the template in memory);
// enters the new-game room. -1 with nothing changed when the initial world state's file is there
// but refused, or the room's map does not load.
int StartNewGame(SaveRecord &save);
// Restocks the shop (item 75 keeps its stock) and puts every world block but 92 back to the
// initial world state.
void ResetWorldState(SaveRecord &save);
// The live world blocks become the template (memory only).
void CopyWorldToTemplate(SaveRecord &save);
// Reads "META_MUSIC_BUFFER_DATA.INT" into the template: -1 with a log line, the template
// unchanged, when it is missing, does not read or is not 820,000 bytes.
int ReadWorldTemplate(SaveRecord &save);
