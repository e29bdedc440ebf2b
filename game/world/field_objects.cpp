/*
 * Keeps the map's loose physical objects, each a node that pairs a physics body with a sheet
 * image, a row of kind data and item state, and saves them into fixed byte blocks of world state.
 * CreateFieldObject maps a kind to a row, makes the body, attaches any shot or enemy the row
 * carries and appends a node. Each frame, UpdateFieldObjects pulls positions from the bodies,
 * applies floor and water pushes, counts down item lifetimes and destroys nodes marked taken
 * (image -1) or off the map. UpdateObjectScreenPositions reads the places the update leaves, and
 * DrawFieldObjects advances the frame counter that paces animation, sparkles and water lifts.
 * StoreMapObjects writes persistent nodes as 16-byte little-endian entries, RestoreMapObjects
 * rebuilds them through CreateFieldObject, and the free functions at the end forward to one
 * instance.
 */
#include "game/world/field_objects.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "game/actors/actors.h"
#include "game/actors/arms.h"
#include "game/frame/game_graphics.h"
#include "game/frame/game_random.h"
#include "game/frame/sound_lists.h"
#include "game/world/camera.h"
#include "game/world/effect_numbers.h"
#include "game/world/effects.h"
#include "game/world/item_drop_table.h"
#include "game/world/map_grid.h"
#include "game/world/physics_manager.h"
#include "game/world/world_services.h" // the entries the actors call, as they declare them
#include "kelmor/kelmor.h"

namespace {

// The instance the free CreateFieldObject forwards to; while it is null, that function returns -1.
FieldObjects *g_gameObjects = nullptr;

// Table of the three actor entries objects reach. Each lambda only forwards; CreateShot takes the
// place truncated to int and the flag narrowed to one byte. FieldObjectActors hands the table out
// by non-const reference, so its entries can be replaced.
FieldObjectActorCalls g_actorCalls = {
    [](Arms &arms, float x, float y, int type, int value, int flag, int owner, int a, int b) {
        CreateShot(arms, (int)x, (int)y, type, value, (uint8_t)flag, owner, a, b, nullptr);
    },
    [](Enemies &enemies, int n, float x, float y, int flag, int body) { SpawnEnemy(n, enemies, x, y, flag, body); },
    [](Enemies &enemies, float radius, float x, float y) { MarkEnemiesNear(enemies, radius, x, y); },
};
// A shot a row makes at its object, bound to the object's body (type 47, value 0, flag 1 and no
// extra values unless the row says otherwise).
struct RowShot {
    int type, value, flag, a, b;
};

// Writes v as four bytes, lowest first, whatever the host's byte order: 0x11223344 becomes 44 33
// 22 11, so a block reads back the same on any machine.
void PutWord(uint8_t *at, uint32_t v)
{
    for (int k = 0; k < 4; k++) at[k] = (uint8_t)(v >> (8 * k));
}
// Inverse of PutWord: byte k is shifted into bits 8k to 8k+7.
uint32_t GetWord(const uint8_t *at)
{
    uint32_t v = 0;
    for (int k = 0; k < 4; k++) v |= (uint32_t)at[k] << (8 * k);
    return v;
}
// A block is a 4-byte header followed by 16-byte entries: entry i starts at 4 + 16i, so entry 2 is
// at byte 36. Each entry holds x, y, kind and angle words, in that order.
uint8_t *Entry(uint8_t *block, int i) { return block + 4 + 16 * i; }
const uint8_t *Entry(const uint8_t *block, int i) { return block + 4 + 16 * i; }
// The kind word is read as signed, so stored negative kinds come back negative: 0xFFFFFFFE reads
// as -2.
int EntryKind(const uint8_t *block, int i) { return (int32_t)GetWord(Entry(block, i) + 8); }

// Guards every method that takes a block; a bad number is logged with the caller's name, and the
// caller then returns -1.
bool ValidBlock(int block, const char *who)
{
    if (block >= 0 && block < kWorldBlockCount) return true;
    WriteLogFmt("ワールド状態のブロック番号 %d が範囲外です in %s", block, who);
    return false;
}

} // namespace

FieldObjectActorCalls &FieldObjectActors() { return g_actorCalls; }

FieldObjects::FieldObjects() : store((size_t)kWorldBlockCount * kWorldBlockBytes) { InitFieldObjects(); }

void FieldObjects::InitFieldObjects()
{
    nodes.clear();
    release = 0;
    frameCounter = 0;
    std::fill(store.begin(), store.end(), 0);
    // Zeroing leaves every entry's kind at 0, which ends each scan of a block, so a fresh block
    // reads as empty; only each block's first header byte is set to 1.
    for (int n = 0; n < kWorldBlockCount; n++) Block(n)[0] = 1;
}

void FieldObjects::LoadObjectSheets()
{
    GameGraphicsCalls &g = GameGraphics();
    int at = 0;
    for (const ObjectSheet &s : kObjectSheets) {
        // Sheets fill consecutive slots of images in table order. A sheet that fails to open has
        // its slots set to -1 while at still advances by its total, so later sheets keep the
        // indices their rows' image fields point to.
        if (g.openImageAsDivGraphs(s.path, s.total, s.columns, s.rows, s.cellWidth, s.cellHeight, &images[at], 0) != 0)
            std::fill(images.begin() + at, images.begin() + at + s.total, -1);
        at += s.total;
    }
}

int FieldObjects::CreateFieldObject(float x, float y, int kind, int value, float vx, float vy, int persistent,
                                    int itemFlag, int lifetime, float angle)
{
    // Accepted kinds run from -2 to 262, and without physics nothing can be made. A failure
    // returns -1 and adds no node.
    if (!physics || kind > 262 || kind < -2) return -1;
    int row;
    // Kind to row of kFieldObjectKinds: -2 gives row 0, -1 gives row 2, 0 gives row 0 one time in
    // four and row 1 otherwise, and any other kind k gives row k + 2, so kind 262 lands on row
    // 264.
    if (kind == -2) row = 0;
    else if (kind == -1) row = 2;
    else if (kind == 0) row = GameRand() % 4 == 0 ? 0 : 1;
    else row = kind + 2;
    const FieldObjectKind &k = kFieldObjectKinds[row];

    // Rows with a variant get a compound body placed by angle only; the others get a box body that
    // also takes the starting velocity.
    int body = k.variant != 0 ? physics->CreateCompoundBody(x, y, angle, k.variant, k.weight)
                              : physics->CreateObjectBody(x, y, k.width, k.height, k.weight, k.shape, vx, vy, angle);
    if (body < 0) return -1;

    // Shots and enemies made here get the new body as owner. Each one is skipped while arms or
    // enemies is unset.
    auto shot = [&](RowShot s) {
        if (arms) g_actorCalls.createShot(*arms, x, y, s.type, s.value, s.flag, body, s.a, s.b);
    };
    auto enemy = [&](int n) {
        if (enemies) g_actorCalls.spawnEnemy(*enemies, n, x, y, 0, body);
    };
    // clang-format off
    switch (row) {
    case 53:
        if (arms) arms->detonation = 0; // a fresh remote bomb must not go off at once
        shot({50, 10, 0, 0, 0});
        break;
    case 194: shot({111, 0, 1, 0, 0}); break;
    case 195: physics->HangBodyFromPoint(x, y, body); break;
    case 196: case 226: case 227: case 228: shot({47, 20, 1, 0, 0}); break;
    case 197: case 199: shot({79, 0, 1, 2, 2}); break;
    case 198:
        shot({80, 0, 1, 2, 2});
        physics->HangBodyFromPoint(x, y, body);
        break;
    case 200: shot({77, 0, 1, 64, 64}); break;
    case 216: shot({84, 1, 1, 0, 0}); break;
    case 219: case 220: enemy(121); break;
    case 223: case 224: case 225: shot({47, 9999, 1, 0, 0}); break;
    case 229: shot({92, 0, 1, 0, 0}); break;
    case 238: case 239: case 240: case 241: case 242: shot({104, 20, 1, 0, 0}); break;
    case 243: enemy(122); break;
    case 263: shot({47, 2, 1, 0, 0}); break;
    case 264: enemy(144); break;
    default: break;
    }
    // clang-format on

    // The node starts exactly where it was asked for (the body holds it in units), so stored
    // positions survive a restore and a second store unchanged.
    FieldObjectNode n;
    n.x = x;
    n.y = y;
    n.angle = angle;
    // Rows from 196 on start with a saved place equal to where they were made, so a store before
    // any sync writes that place rather than the live one.
    if (row >= 196) {
        n.savedX = n.x;
        n.savedY = n.y;
        n.savedAngle = angle;
    }
    n.width = (int)k.width;
    n.height = (int)k.height;
    n.bodyId = body;
    n.image = k.image;
    n.persistent = (uint8_t)(persistent != 0);
    // A nonzero itemFlag argument makes an item with the given lifetime; otherwise the row
    // decides, and the lifetime is unlimited.
    if (itemFlag != 0) {
        n.itemFlag = 1;
        n.lifetime = lifetime;
    } else {
        n.itemFlag = k.itemFlag;
        n.lifetime = kLifetimeUnlimited;
    }
    // Only row 2, the kind -1 item drop, takes the caller's value; every other row takes its own.
    n.value = row == 2 ? value : k.value;
    n.row = row;
    n.weight = (int)k.weight;
    n.hitSound = k.hitSound;
    nodes.push_back(n);
    return body;
}

void FieldObjects::UpdateFieldObjects()
{
    // Map size in pixels for the off-map test; an object exactly on the edge still counts as
    // inside.
    const float mapW = grid ? (float)(grid->width * kMapTileSize) : 0.0f;
    const float mapH = grid ? (float)(grid->height * kMapTileSize) : 0.0f;
    for (auto it = nodes.begin(); it != nodes.end();) {
        FieldObjectNode &n = *it;
        float ux, uy;
        // A body the physics no longer knows drops its node without a destroy call.
        if (!physics || physics->GetBodyPositionById(n.bodyId, &ux, &uy) != 0) {
            it = nodes.erase(it);
            continue;
        }
        // Taken objects (image -1; the pick-up marks its row -1) and those that left the map.
        if (n.image == -1 || n.row < 0 || !(n.x >= 0 && n.x <= mapW && n.y >= 0 && n.y <= mapH)) {
            // The place tested here is last update's pixel place, read before the body's new one,
            // so an object that leaves the map goes one update later.
            physics->DestroyBodyById(n.bodyId);
            it = nodes.erase(it);
            continue;
        }
        n.x = ux * kPixelsPerUnit;
        n.y = uy * kPixelsPerUnit;
        physics->GetBodyAngleById(n.bodyId, &n.angle);

        // Conveyors under the object.
        if (grid) {
            // The cell under the object's base (y + height) decides a one-unit conveyor push, left
            // for attribute 14 and right for 15. The push is set again on each update while the
            // object stands there.
            int attribute = CellAttribute(CellAt(*grid, PixelToCell(n.x), PixelToCell(n.y + n.height)));
            if (attribute == 14) physics->SetBodyVelocityById(n.bodyId, -1, 0);
            else if (attribute == 15) physics->SetBodyVelocityById(n.bodyId, 1, 0);
            // Water lifts light objects every other frame.
            if (frameCounter % 2 == 0 && n.weight <= 4) {
                // The cell above (y - height) is read on even values of the draw's counter, for
                // objects of weight 4 or less: link 13 pushes up and right, 14 up and left, 15
                // straight up.
                int link = CellLink(CellAt(*grid, PixelToCell(n.x), PixelToCell(n.y - n.height)));
                if (link == 13) physics->SetBodyVelocityById(n.bodyId, 1, -1);
                else if (link == 14) physics->SetBodyVelocityById(n.bodyId, -1, -1);
                else if (link == 15) physics->SetBodyVelocityById(n.bodyId, 0, -1);
            }
        }

        n.contactCounter++;
        if (physics->GetBodyContact(n.bodyId) == CONTACT_ADDED) {
            n.hitCounter++;
            // A new contact plays the sound only if 31 or more updates have passed since the last
            // one. Two bumps 20 updates apart give one sound, though both raise hitCounter. The
            // sound also marks enemies within 50 of the object.
            if (n.hitSound != 0 && n.contactCounter >= 31) {
                PlayEffectSound(n.hitSound);
                if (enemies) g_actorCalls.markEnemiesNear(*enemies, 50, n.x, n.y);
                n.contactCounter = 0;
            }
        }

        // A limited item is marked taken once its lifetime is below 1. Lifetime 2 goes to 1, then
        // 0, is marked on the third update and is removed on the fourth.
        if (n.lifetime != kLifetimeUnlimited && n.itemFlag) {
            if (n.lifetime < 1) n.image = -1;
            n.lifetime--;
        }

        // A velocity left in vx and vy is applied once, then cleared so it does not repeat.
        if (n.pendingVelocity == 1) {
            physics->SetBodyVelocityById(n.bodyId, (float)n.vx, (float)n.vy);
            n.pendingVelocity = 0;
            n.vx = n.vy = 0;
        }
        // release is a one-update request: while it is 1, objects of negative weight get their
        // body's mass set, and the reset after the loop makes it act once.
        if (release == 1 && n.weight < 0) physics->SetBodyMassById(n.bodyId);
        ++it;
    }
    release = 0;
}

void FieldObjects::UpdateObjectScreenPositions()
{
    if (!grid) return;
    CameraPoint camera = ClampCamera(*grid, focus ? focus->x : 0.0f, focus ? focus->y : 0.0f);
    for (FieldObjectNode &n : nodes) {
        float sx = ScreenX(camera, n.x), sy = ScreenY(camera, n.y);
        // Objects inside the box from -64 to 384 across and -64 to 304 down keep a place truncated
        // to whole pixels; all others are parked at -32,-32.
        if (sx > -64 && sx < 384 && sy > -64 && sy < 304) {
            n.screenX = (float)(int)sx;
            n.screenY = (float)(int)sy;
        } else {
            n.screenX = n.screenY = -32;
        }
    }
}

// Copies each body's present place and angle into the saved fields, which StoreMapObjects writes
// in preference to the live ones. A node whose body is gone keeps its old saved values.
void FieldObjects::SyncObjectsFromBodies()
{
    if (!physics) return;
    for (FieldObjectNode &n : nodes) {
        float ux, uy;
        if (physics->GetBodyPositionById(n.bodyId, &ux, &uy) != 0) continue;
        n.savedX = ux * kPixelsPerUnit;
        n.savedY = uy * kPixelsPerUnit;
        physics->GetBodyAngleById(n.bodyId, &n.savedAngle);
    }
}

void FieldObjects::DrawNode(const FieldObjectNode &n, int image)
{
    // Past the last cell there is nothing to draw.
    if (image < 0 || image >= kObjectImageCount) return;
    GameGraphics().drawGraphRotatedAt((int)n.screenX, (int)n.screenY, 1.0, n.angle, images[image], 1, 0);
}

// With every at 50, an effect appears only on draw frames that are multiples of 50, so all objects
// that share an every value sparkle on the same frame.
void FieldObjects::Sparkle(int type, float x, float y, int every)
{
    if (effects && frameCounter % every == 0) SpawnEffect(*effects, x, y, type);
}

void FieldObjects::DrawFieldObjects()
{
    // The counter advances here, once per draw, and the update's water lift reads it too.
    frameCounter++;
    // alternate is 0 on frames 0 to 9, 1 on frames 10 to 19, and so on, so image + alternate swaps
    // between two cells every 10 frames.
    const int alternate = (frameCounter / 10) % 2;
    for (const FieldObjectNode &n : nodes) {
        // The first pass draws only non-items; the second draws items, over them.
        if (n.image == -1 || n.itemFlag != 0) continue;
        // clang-format off
        switch (n.image) {
        // These rows continue past the plain draw, so the node is drawn once, with the alternating
        // cell.
        case 34: case 121: DrawNode(n, n.image + alternate); continue;
        case 77: Sparkle(FX_TWINKLE, n.x, n.y - 8, 40); break;
        case 6: case 22: case 36: case 181: case 182: case 183: case 184: Sparkle(FX_GLEAM, n.x + 3, n.y - 4, 50); break;
        case 54: case 187: case 199: case 246: Sparkle(FX_GLINT, n.x + 4, n.y - 4, 50); break;
        case 70: case 71: case 92: Sparkle(FX_DOT, n.x, n.y, 20); break;
        case 93: Sparkle(FX_SPARKLE, n.x, n.y, 50); break;
        default: break;
        }
        // clang-format on
        DrawNode(n, n.image);
    }
    // Items on top.
    for (const FieldObjectNode &n : nodes) {
        if (n.image == -1 || n.itemFlag != 1) continue;
        // A dark item is drawn with brightness 0 and followed by a gleam; brightness is set back
        // before anything else draws.
        if (n.dark) {
            GameGraphics().setBrightnessRGB(0, 0, 0);
            DrawNode(n, n.image);
            GameGraphics().setBrightnessRGB(254, 254, 254);
            Sparkle(FX_GLEAM, n.x, n.y, 50);
            continue;
        }
        switch (n.image) {
        case 144: Sparkle(FX_GLEAM, n.x, n.y, 50); break;
        case 346: Sparkle(FX_GLINT, n.x, n.y, 20); break;
        case 202: DrawNode(n, n.image + alternate); continue;
        default: break;
        }
        DrawNode(n, n.image);
    }
}

void FieldObjects::FreeFieldObjects() { nodes.clear(); }

int FieldObjects::StoreMapObjects(int block)
{
    if (!ValidBlock(block, "StoreMapObjects")) return -1;
    uint8_t *b = Block(block);
    // Entries are cleared but the 4-byte header is kept; the kind 0 of the first unfilled entry
    // ends the block.
    std::memset(b + 4, 0, kWorldBlockBytes - 4);
    int count = 0;
    for (const FieldObjectNode &n : nodes) {
        // At most kWorldBlockEntries nodes are kept, in list order; the rest are not written.
        if (count == kWorldBlockEntries) break;
        // Row 1 would come back as a random coin and row 2 (kind 0) would cut the list.
        if (!n.persistent || n.row == 1 || n.row == 2) continue;
        // A saved place of exactly 0,0 reads as none, and the live place is written instead.
        bool saved = n.savedX != 0 || n.savedY != 0;
        uint8_t *e = Entry(b, count++);
        PutWord(e, std::bit_cast<uint32_t>(saved ? n.savedX : n.x));
        PutWord(e + 4, std::bit_cast<uint32_t>(saved ? n.savedY : n.y));
        // Kind is stored as row - 2, the inverse of CreateFieldObject's mapping: row 53 is stored
        // as 51 and made again as row 53, and row 0 is stored as -2 and comes back as row 0.
        PutWord(e + 8, (uint32_t)(n.row - 2));
        PutWord(e + 12, std::bit_cast<uint32_t>(saved ? n.savedAngle : n.angle));
    }
    return 0;
}

int FieldObjects::RestoreMapObjects(int block)
{
    if (!ValidBlock(block, "RestoreMapObjects")) return -1;
    const uint8_t *b = Block(block);
    // The largest map's extent: the update drops an object outside its map at once, and a
    // damaged save's place past this (1e30) would reach a shot's int place.
    constexpr float kMostX = (float)(kMapMaxWidth * kMapTileSize), kMostY = (float)(kMapMaxHeight * kMapTileSize);
    int outside = 0;
    // Reading stops at the first kind 0, which StoreMapObjects leaves after its last entry.
    for (int i = 0; i < kWorldBlockEntries; i++) {
        int kind = EntryKind(b, i);
        if (kind == 0) break;
        const uint8_t *e = Entry(b, i);
        const float x = std::bit_cast<float>(GetWord(e)), y = std::bit_cast<float>(GetWord(e + 4));
        // Written as a negated inside test, so a NaN place, for which every comparison is false,
        // is skipped as well.
        if (!(x >= 0 && x <= kMostX && y >= 0 && y <= kMostY)) {
            outside++;
            continue;
        }
        // Restored objects are persistent, not items, with value 0 and no velocity; they join any
        // nodes already in the list.
        CreateFieldObject(x, y, kind, 0, 0, 0, 1, 0, 0, std::bit_cast<float>(GetWord(e + 12)));
    }
    if (outside > 0)
        WriteLogFmt("ワールド状態のブロック %d の %d 個の物体は場所がマップの外なので置きません in RestoreMapObjects",
                    block, outside);
    return 0;
}

int FieldObjects::CountStoredObjects(int block, int kind) const
{
    if (!ValidBlock(block, "CountStoredObjects")) return -1;
    const uint8_t *b = Block(block);
    int count = 0;
    for (int i = 0; i < kWorldBlockEntries; i++) {
        // kind is compared in stored form, row - 2. A bad block returns -1, which a caller must
        // not take for a count.
        int k = EntryKind(b, i);
        if (k == 0) break;
        if (k == kind) count++;
    }
    return count;
}

const std::array<int, kCountedRows> &FieldObjects::CountObjectsInRect(int x1, int y1, int x2, int y2)
{
    // The counts live in a member, so the returned reference is overwritten by the next call. Rows
    // at or past kCountedRows are not counted; the rectangle is inclusive, with places truncated
    // to int.
    kindCounts.fill(0);
    for (const FieldObjectNode &n : nodes) {
        int x = (int)n.x, y = (int)n.y;
        if (n.row >= 0 && n.row < kCountedRows && x >= x1 && x <= x2 && y >= y1 && y <= y2) kindCounts[n.row]++;
    }
    return kindCounts;
}

void FieldObjects::RemoveObjectsInRect(int count, int x1, int y1, int x2, int y2, int row)
{
    for (FieldObjectNode &n : nodes) {
        if (count <= 0) break;
        int x = (int)n.x, y = (int)n.y;
        // Marks up to count nodes of the row inside the inclusive rectangle as taken, in list
        // order; the next update destroys their bodies.
        if (n.row != row || n.image == -1 || x < x1 || x > x2 || y < y1 || y > y2) continue;
        n.image = -1;
        count--;
    }
}

bool FieldObjects::TakeObjectTouchingBody(int row, int bodyId, float *x, float *y)
{
    if (!physics) return false;
    for (FieldObjectNode &n : nodes) {
        // row -1 matches any row. The first untaken node in list order that touches the body is
        // taken: its place goes to x and y where given, and its image becomes -1.
        if (n.image == -1 || (row != -1 && n.row != row)) continue;
        if (physics->GetContactBetweenBodies(n.bodyId, bodyId) == -1) continue;
        if (x) *x = n.x;
        if (y) *y = n.y;
        n.image = -1;
        return true;
    }
    return false;
}

bool FieldObjects::IsBodyTouchingObject(int bodyId) const
{
    if (!physics) return false;
    for (const FieldObjectNode &n : nodes) {
        // Rows 155 to 157 and the body's own node never count as touching.
        if ((n.row >= 155 && n.row <= 157) || n.bodyId == bodyId) continue;
        if (physics->GetContactBetweenBodies(n.bodyId, bodyId) != -1) return true;
    }
    return false;
}

void FieldObjects::SpawnItemDrop(int row, float x, float y)
{
    if (row < 0 || row >= kDropRowCount) return;
    int d = GameRand() % 1000;
    // d below 100 gives entry 5 (10 percent), below 250 entry 4 (15), below 450 entry 3 (20),
    // below 700 entry 2 (25), and anything else entry 1 (30); d = 300 gives entry 3.
    int entry = d < 100 ? 5 : d < 250 ? 4 : d < 450 ? 3 : d < 700 ? 2 : 1;
    // The drop is made as kind -1 with the table's value minus 2, before x is jittered.
    CreateFieldObject(x, y, -1, kItemDropTable[row][entry - 1] - 2, 0, 0, 0, 0, 0, 0);
    // The jitter of -4 to +3 pixels moves only the effect, whose number is offset from
    // FX_RISING_SPARK_1 by the entry less one.
    x += GameRand() % 8 - 4;
    if (effects) SpawnEffect(*effects, x, y, FX_RISING_SPARK_1 + entry - 1);
}

// ---- the game's field objects and the free entries -----------------------------------------

void LinkFieldRecords(FieldObjects &objects, PhysicsManager &physics, Effects &effects, const MapGrid &grid,
                      const Companion &focus)
{
    // Only pointers are kept, so all five records must outlive the objects. Arms and enemies are
    // not set here.
    objects.grid = &grid;
    objects.physics = &physics;
    objects.effects = &effects;
    objects.focus = &focus;
    physics.grid = &grid;
    physics.companion = &focus;
    effects.grid = &grid;
    effects.focus = &focus;
}

void SetGameFieldObjects(FieldObjects *objects) { g_gameObjects = objects; }
FieldObjects *GameFieldObjects() { return g_gameObjects; }

int CreateFieldObject(float x, float y, int kind, int value, float vx, float vy, int persistent, int itemFlag,
                      int lifetime, float angle)
{
    return g_gameObjects
               ? g_gameObjects->CreateFieldObject(x, y, kind, value, vx, vy, persistent, itemFlag, lifetime, angle)
               : -1;
}
void SpawnItemDrop(FieldObjects &objects, int row, float x, float y) { objects.SpawnItemDrop(row, x, y); }
// Any -1 from a bad block is dropped here.
void StoreMapObjects(FieldObjects &objects, int slot) { objects.StoreMapObjects(slot); }
void RestoreMapObjects(FieldObjects &objects, int slot) { objects.RestoreMapObjects(slot); }
bool TakeObjectTouchingBody(int row, FieldObjects &objects, int id, float *x, float *y)
{
    return objects.TakeObjectTouchingBody(row, id, x, y);
}
bool IsBodyTouchingObject(FieldObjects &objects, int id) { return objects.IsBodyTouchingObject(id); }
