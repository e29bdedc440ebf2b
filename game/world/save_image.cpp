/*
 * Converts SaveFields to the save image's first kSaveBlocks bytes and back, and checks decoded
 * fields before a load uses them. Put and Get write and read every 32-bit value as four
 * little-endian bytes at the offsets the header fixes. Arrays are stored as consecutive four-byte
 * entries, flags as one byte each, and floats by their bit pattern, so EncodeSaveFields followed
 * by DecodeSaveFields gives back the same fields. Each check returns the reason for the first
 * group it finds out of range, or null.
 */
#include "game/world/save_image.h"

#include <algorithm>
#include <bit>

namespace {
// Byte i takes bits 8i to 8i+7, so 0x11223344 is written as 44 33 22 11.
void Put(uint8_t *at, uint32_t v)
{
    for (int i = 0; i < 4; i++) at[i] = (uint8_t)(v >> (8 * i));
}
// The top byte is widened to 32 bits before the shift because a byte of 0x80 or more, shifted 24
// places as an int, would go past the int range.
uint32_t Get(const uint8_t *at) { return at[0] | at[1] << 8 | at[2] << 16 | (uint32_t)at[3] << 24; }

// Entry i lands at offset + 4i, so the 8 carried ids fill bytes 400 to 431, just before the
// carried counts at 432.
template <size_t N> void PutArray(uint8_t *image, size_t offset, const std::array<int32_t, N> &values)
{
    for (size_t i = 0; i < N; i++) Put(image + offset + 4 * i, (uint32_t)values[i]);
}
template <size_t N> void GetArray(const uint8_t *image, size_t offset, std::array<int32_t, N> &values)
{
    for (size_t i = 0; i < N; i++) values[i] = (int32_t)Get(image + offset + 4 * i);
}

// Id 0 passes too; the upper bound is the number of item kinds.
bool ValidItem(int32_t id) { return id >= 0 && id < kItemKindCount; }
template <size_t N> bool ValidItems(const std::array<int32_t, N> &ids)
{
    for (int32_t id : ids)
        if (!ValidItem(id)) return false;
    return true;
}
bool ValidCount(int32_t count) { return count >= 0 && count <= kMaxSavedCount; }
template <size_t N> bool ValidCounts(const std::array<int32_t, N> &counts)
{
    for (int32_t count : counts)
        if (!ValidCount(count)) return false;
    return true;
}
} // namespace

void EncodeSaveFields(const SaveFields &f, uint8_t *image)
{
    PutArray(image, kSaveBoxIds, f.boxIds);
    PutArray(image, kSaveBoxCounts, f.boxCounts);
    PutArray(image, kSaveCarriedIds, f.carriedIds);
    PutArray(image, kSaveCarriedCounts, f.carriedCounts);
    // Signed values pass through as two's complement: money -5 is written FB FF FF FF and decodes
    // to -5 again.
    Put(image + kSaveMoney, (uint32_t)f.money);
    Put(image + kSaveWeapon, (uint32_t)f.weapon);
    Put(image + kSaveWeaponCount, (uint32_t)f.weaponCount);
    Put(image + kSaveArmour1, (uint32_t)f.armour1);
    Put(image + kSaveArmour2, (uint32_t)f.armour2);
    for (int i = 0; i < kSaveFlagBytes; i++) image[kSaveFlags + i] = f.flags[i];
    Put(image + kSaveTalk, (uint32_t)f.talk);
    Put(image + kSaveHpMax, (uint32_t)f.hpMax);
    Put(image + kSaveMpMax, (uint32_t)f.mpMax);
    Put(image + kSaveHp, (uint32_t)f.hp);
    Put(image + kSaveMp, (uint32_t)f.mp);
    // bit_cast keeps the float's exact bits, so a resume position survives the round trip
    // unchanged.
    Put(image + kSaveResumeX, std::bit_cast<uint32_t>(f.resumeX));
    Put(image + kSaveResumeY, std::bit_cast<uint32_t>(f.resumeY));
    Put(image + kSaveResumeArea, (uint32_t)f.resumeArea);
    PutArray(image, kSaveStock, f.stock);
}

SaveFields DecodeSaveFields(const uint8_t *image)
{
    SaveFields f;
    GetArray(image, kSaveBoxIds, f.boxIds);
    GetArray(image, kSaveBoxCounts, f.boxCounts);
    GetArray(image, kSaveCarriedIds, f.carriedIds);
    GetArray(image, kSaveCarriedCounts, f.carriedCounts);
    f.money = (int32_t)Get(image + kSaveMoney);
    f.weapon = (int32_t)Get(image + kSaveWeapon);
    f.weaponCount = (int32_t)Get(image + kSaveWeaponCount);
    f.armour1 = (int32_t)Get(image + kSaveArmour1);
    f.armour2 = (int32_t)Get(image + kSaveArmour2);
    for (int i = 0; i < kSaveFlagBytes; i++) f.flags[i] = image[kSaveFlags + i];
    f.talk = (int32_t)Get(image + kSaveTalk);
    f.hpMax = (int32_t)Get(image + kSaveHpMax);
    f.mpMax = (int32_t)Get(image + kSaveMpMax);
    f.hp = (int32_t)Get(image + kSaveHp);
    f.mp = (int32_t)Get(image + kSaveMp);
    f.resumeX = std::bit_cast<float>(Get(image + kSaveResumeX));
    f.resumeY = std::bit_cast<float>(Get(image + kSaveResumeY));
    f.resumeArea = (int32_t)Get(image + kSaveResumeArea);
    GetArray(image, kSaveStock, f.stock);
    return f;
}

// Ids are checked before counts, and stock is checked last; the reason returned is for the first
// group that fails.
const char *CheckSaveItems(const SaveFields &f)
{
    if (!ValidItems(f.boxIds)) return "預かり箱のアイテム番号が範囲外です";
    if (!ValidItems(f.carriedIds)) return "持ち物のアイテム番号が範囲外です";
    if (!ValidItem(f.weapon) || !ValidItem(f.armour1) || !ValidItem(f.armour2)) return "装備のアイテム番号が範囲外です";
    if (!ValidCounts(f.boxCounts)) return "預かり箱のアイテムの個数が範囲外です";
    if (!ValidCounts(f.carriedCounts)) return "持ち物のアイテムの個数が範囲外です";
    if (!ValidCount(f.weaponCount)) return "装備のアイテムの個数が範囲外です";
    // Stock n puts n - 1 pieces on sale, so it may run one past the largest count.
    for (int32_t s : f.stock)
        if (s < 0 || s > kMaxSavedCount + 1) return "店の在庫数が範囲外です";
    return nullptr;
}

const char *CheckSaveStats(const SaveFields &f)
{
    // A hero resumed with no HP falls at once, and the game over's save then halves the money.
    // Values past 999 are compared as they load, held to 999.
    auto held = [](int32_t v) { return std::min(v, kSavedStatCap); };
    // With the cap, hp 1200 against hpMax 1100 passes as 999 against 999, while hp 500 against
    // hpMax 400 is refused.
    if (f.hpMax < 1 || f.hp < 1 || held(f.hp) > held(f.hpMax)) return "HP の値が範囲外です";
    if (f.mpMax < 0 || f.mp < 0 || held(f.mp) > held(f.mpMax)) return "MP の値が範囲外です";
    return nullptr;
}
