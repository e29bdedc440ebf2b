// Writes the save-file fuzz driver's corpus into a folder: saves the game would write (a new
// game's, one in play with stacks, weapons, armours, box and flags), the same cut and grown, with
// counts, ids, stats, money, stock and the talk number at the ends of their ranges, the save
// point's world block full of objects at float extremes and unknown kinds (shot makers among
// them), and header bytes changed at random (a fixed seed).
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "fuzz/corpus_files.h"
#include "game/world/save_game.h"
#include "game/world/save_image.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes &b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void PutFloat(Bytes &b, size_t at, float v) { std::memcpy(b.data() + at, &v, 4); }

Bytes Image(const SaveFields &f) {
    Bytes b(kSaveImageBytes, 0);
    EncodeSaveFields(f, b.data());
    for (int k = 0; k < kWorldBlockCount; k++) b[kSaveBlocks + (size_t)k * kWorldBlockBytes] = 1;
    return b;
}

SaveFields NewGame() {
    SaveFields f;
    f.carriedIds[0] = 5;
    f.money = 50;
    f.hp = f.hpMax = 4;
    f.mp = f.mpMax = 20;
    f.resumeX = (float)kContinueX;
    f.resumeY = (float)kContinueY;
    f.resumeArea = kContinueArea;
    for (int item : {3, 5, 8, 10, 11, 12, 14, 15, 18, 19}) f.stock[(size_t)item] = 11;
    return f;
}

// Stacks of counted weapons and items, a weapon with a count in hand, both armours, a full box.
SaveFields InPlay() {
    SaveFields f = NewGame();
    f.carriedIds = {3, 6, 51, 144, 11, 20, 58, 47};
    f.carriedCounts = {4, 0, 2, 7, 3, 0, 0, 1};
    f.weapon = 40;
    f.weaponCount = 5;
    f.armour1 = 189;
    f.armour2 = 4;
    for (int i = 0; i < kSaveBoxSlots; i++) {
        f.boxIds[(size_t)i] = 1 + i * 3;
        f.boxCounts[(size_t)i] = i % 4;
    }
    f.flags.fill(0x5A);
    f.talk = 7;
    f.money = 123456;
    f.hp = 30, f.hpMax = 40, f.mp = 50, f.mpMax = 60;
    for (size_t i = 0; i < f.stock.size(); i++) f.stock[i] = (int32_t)(i % 5);
    return f;
}

// The save point's block (the area a loaded game enters) holding `count` objects.
Bytes WithObjects(Bytes b, int count, const std::function<void(int, float *, float *, int32_t *, float *)> &make) {
    const size_t block = kSaveBlocks + (size_t)kContinueArea * kWorldBlockBytes;
    for (int i = 0; i < count && i < kWorldBlockEntries; i++) {
        float x = 248, y = 300, angle = 0;
        int32_t kind = 1;
        make(i, &x, &y, &kind, &angle);
        const size_t at = block + 4 + 16 * (size_t)i;
        PutFloat(b, at, x);
        PutFloat(b, at + 4, y);
        Put32(b, at + 8, (uint32_t)kind);
        PutFloat(b, at + 12, angle);
    }
    return b;
}

}  // namespace

int main(int argc, char **argv) {
    const std::filesystem::path folder = CorpusFolder(argc, argv);
    if (folder.empty()) return 2;
    const Bytes fresh = Image(NewGame()), play = Image(InPlay());
    WriteCorpusFile(folder, "new-game", fresh);
    WriteCorpusFile(folder, "in-play", play);
    WriteCorpusFile(folder, "empty", {});
    WriteCorpusFile(folder, "cut-header", Bytes(play.begin(), play.begin() + 1000));
    WriteCorpusFile(folder, "cut-blocks", Bytes(play.begin(), play.end() - 1));
    Bytes longer = play;
    longer.push_back(0);
    WriteCorpusFile(folder, "one-byte-more", longer);

    // One field at a time at the ends of what it can hold, or past them.
    const int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
    const struct {
        const char *name;
        size_t at;
        int32_t value;
    } words[] = {
        {"carried-count-max", kSaveCarriedCounts, kMax},
        {"carried-count-most", kSaveCarriedCounts, kMaxSavedCount},
        {"carried-count-negative", kSaveCarriedCounts + 4, -1},
        {"box-count-max", kSaveBoxCounts, kMax},
        {"box-count-most", kSaveBoxCounts + 4, kMaxSavedCount},
        {"weapon-count-max", kSaveWeaponCount, kMax},
        {"weapon-count-most", kSaveWeaponCount, kMaxSavedCount},
        {"carried-id-299", kSaveCarriedIds, 299},
        {"carried-id-300", kSaveCarriedIds, 300},
        {"carried-id-192", kSaveCarriedIds + 4, 192},
        {"weapon-id-armour", kSaveWeapon, 20},
        {"armour-id-weapon", kSaveArmour1, 6},
        {"money-max", kSaveMoney, kMax},
        {"money-min", kSaveMoney, kMin},
        {"hp-zero", kSaveHp, 0},
        {"hp-min", kSaveHp, kMin},
        {"hp-max", kSaveHp, kMax},
        {"hp-max-zero", kSaveHpMax, 0},
        {"mp-min", kSaveMp, kMin},
        {"mp-max-min", kSaveMpMax, kMin},
        {"talk-666", kSaveTalk, 666},
        {"talk-669", kSaveTalk, 669},
        {"talk-min", kSaveTalk, kMin},
        {"talk-24", kSaveTalk, 24},
        {"stock-max", kSaveStock + 4 * 3, kMax},
        {"stock-min", kSaveStock + 4 * 5, kMin},
        {"resume-area-max", kSaveResumeArea, kMax},
    };
    for (const auto &w : words) {
        Bytes b = play;
        Put32(b, w.at, (uint32_t)w.value);
        WriteCorpusFile(folder, w.name, b);
    }
    Bytes flags = play;
    std::memset(flags.data() + kSaveFlags, 0xFF, kSaveFlagBytes);
    WriteCorpusFile(folder, "every-flag", flags);
    Bytes nanResume = play;
    PutFloat(nanResume, kSaveResumeX, std::nanf(""));
    PutFloat(nanResume, kSaveResumeY, -FLT_MAX);
    WriteCorpusFile(folder, "resume-place-nan", nanResume);

    // The save point's objects: every kind the factory knows and some it refuses, at float
    // extremes, and a full block.
    const float kPlaces[] = {std::nanf(""), INFINITY, -INFINITY, FLT_MAX, -FLT_MAX, FLT_MIN, -1e9f, 1e9f, 0, 639.9f};
    WriteCorpusFile(folder, "objects-every-kind",
                    WithObjects(play, 256, [](int i, float *x, float *, int32_t *kind, float *) {
                        *kind = i == 0 ? -2 : i - 1;  // -2, -1 (the dropped item), then 1.. (0 ends the list)
                        if (*kind == 0) *kind = 262;
                        *x = 20.0f + (float)(i % 40) * 15;
                    }));
    WriteCorpusFile(folder, "objects-refused-kinds",
                    WithObjects(play, 6, [](int i, float *, float *, int32_t *kind, float *) {
                        const int32_t kinds[] = {
                            263, 1000, -3, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 5};
                        *kind = kinds[i];
                    }));
    WriteCorpusFile(folder, "objects-float-ends",
                    WithObjects(play, 30, [&](int i, float *x, float *y, int32_t *kind, float *angle) {
                        *x = kPlaces[i % 10];
                        *y = kPlaces[(i / 3) % 10];
                        *angle = kPlaces[(i + 5) % 10];
                        *kind = 1 + i * 7;
                    }));
    // The rows that make a shot at their place, at places no int holds.
    WriteCorpusFile(folder, "objects-far-shots",
                    WithObjects(play, 20, [&](int i, float *x, float *y, int32_t *kind, float *) {
                        const int32_t kinds[] = {51, 192, 194, 196, 198};
                        *kind = kinds[i % 5];
                        *x = i < 10 ? kPlaces[3 + i % 2] : 248;
                        *y = i < 10 ? 300 : kPlaces[3 + i % 2];
                    }));

    // Header bytes changed at random.
    std::mt19937 random(20261212);
    for (int n = 0; n < 12; n++) {
        Bytes b = n % 2 ? play : fresh;
        for (int k = 0; k < 1 + n; k++) b[random() % kSaveBlocks] = (uint8_t)random();
        WriteCorpusFile(folder, "header-bytes-" + std::to_string(n), b);
    }
    return 0;
}
