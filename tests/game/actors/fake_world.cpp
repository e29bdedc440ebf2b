/*
 * Swaps the game's world service table for functions that record each call into the one live
 * FakeWorld and answer from its fields, so actor tests can check sounds, music, objects, bodies
 * and inventory calls. The constructor installs the table and the destructor puts back the
 * defaults. The functions capture nothing and reach the fake through the static current_, so only
 * one fake may exist at a time, and it must be alive whenever the code under test calls a service.
 * NextFrame advances held-button counts, and ClearRecords empties the call records between phases
 * of a test.
 */
#include "tests/game/actors/fake_world.h"

#include <gtest/gtest.h>

#include "game/world/inventory.h"

// The live fake that every service function reads; null when none exists.
FakeWorld *FakeWorld::current_ = nullptr;

struct FakeWorldCalls {
    static FakeWorld &W() { return *FakeWorld::current_; }

    // Ids outside the item table give null. An id in range that no test registered gives a shared
    // all-empty row, and a registered id gives its stored row.
    static const ItemKind *ItemRow(int id) {
        static const ItemKind kEmpty{};
        if (id < 0 || id >= kItemKindCount) return nullptr;
        auto it = W().items_.find(id);
        return it == W().items_.end() ? &kEmpty : &it->second;
    }

    // Gives the fake body for an id, or null; the body functions below use it and turn null into
    // -1.
    static FakeBody *Body(int id) {
        auto it = W().bodies.find(id);
        return it == W().bodies.end() ? nullptr : &it->second;
    }

    static WorldServiceCalls Table() {
        // Starts from the defaults, so any service not overridden here keeps its default
        // behaviour.
        WorldServiceCalls t = DefaultWorldServices();
        // Buttons outside the range read as never pressed.
        t.buttonCount = [](int b) { return b >= 0 && b < BUTTON_COUNT ? W().counts_[b] : 0; };
        t.playEffectSound = [](int n) { W().sounds.push_back(n); };
        t.switchMusicTrack = [](int n) {
            W().music.push_back(n);
            return 0;
        };
        // Texts and numbers share one record: a text entry carries the number 0, a number entry
        // carries an empty text.
        t.addOverlayText = [](TextOverlay *, int x, int y, const char *text) { W().texts.push_back({x, y, text, 0}); };
        t.addOverlayNumber = [](TextOverlay *, int x, int y, int n) { W().texts.push_back({x, y, "", n}); };
        t.itemKind = ItemRow;
        t.identifiedCount = [](Inventory *, int item) {
            auto it = W().identified.find(item);
            return it == W().identified.end() ? 0 : it->second;
        };
        // The item is recorded only when the answer is non-negative, and the answer is returned as
        // is. A test can set carriedAnswer below zero to make a pickup fail with nothing recorded.
        t.addCarriedItem = [](Inventory *, int item) {
            if (W().carriedAnswer >= 0) W().carried.push_back(item);
            return W().carriedAnswer;
        };
        // The slot is always recorded, and it is also removed from the real inventory when one is
        // passed.
        t.removeCarriedItem = [](Inventory *inventory, int slot) {
            W().removedSlots.push_back(slot);
            if (inventory) RemoveCarriedItem(slot, *inventory);
        };
        t.addPlayerMp = [](StatusWindow *, int amount) {
            W().mpAsked.push_back(amount);
            return W().mpAnswer;
        };
        t.addMoney = [](Inventory *, int amount) { W().money += amount; };
        // A null text is recorded as an empty string; the wait always answers 1.
        t.showMessageAndWait = [](Hud *, const char *text) {
            W().messages.push_back(text ? text : "");
            return 1;
        };
        t.addNotification = [](Hud *, const char *text) { W().notifications.push_back(text); };
        t.spawnEffect = [](Effects *, float x, float y, int kind) { W().effects.push_back({x, y, kind}); };
        t.addPopupNumber = [](Effects *, float x, float y, int n) { W().popups.push_back({x, y, n}); };
        t.addPlayerPopupNumber = [](Effects *, float x, float y, int n) { W().popups.push_back({x, y, n}); };
        t.startScreenEffect = [](FullScreenEffect *, int) {};
        // The object is always recorded. A body is made only while nextObjectBody is non-negative,
        // at a tenth of the object's position: an object at (200, 50) gets a body at (20, 5). The
        // counter advances only when a body is made.
        t.createFieldObject = [](float x, float y, int kind, int value, float vx, float vy, int persistent,
                                 int itemFlag, int lifetime, float angle) {
            W().objects.push_back({x, y, kind, value, vx, vy, persistent, itemFlag, lifetime, angle});
            int id = W().nextObjectBody;
            if (id < 0) return -1;
            W().nextObjectBody++;
            W().bodies[id] = FakeBody{x / 10, y / 10, angle, vx, vy};
            return id;
        };
        t.spawnItemDrop = [](FieldObjects *, int, float, float) { W().drops++; };
        t.isBodyTouchingObject = [](FieldObjects *, int) { return W().touchingObject; };
        // Kind -1 takes the first touching entry of any kind; otherwise only that kind. The entry
        // is erased, so each touch is taken once, and its position is written out.
        t.takeObjectTouchingBody = [](int kind, FieldObjects *, int, float *x, float *y) {
            auto it = kind == -1 ? W().touching.begin() : W().touching.find(kind);
            if (it == W().touching.end()) return false;
            *x = it->second.first;
            *y = it->second.second;
            W().touching.erase(it);
            return true;
        };
        t.storeMapObjects = [](FieldObjects *, int) {};
        t.restoreMapObjects = [](FieldObjects *, int) {};
        t.createGimmick = [](Gimmicks *, int, int, int) {};
        // Clears every fake body, so later body calls on old ids answer -1.
        t.destroyAllBodies = [](PhysicsManager *) { W().bodies.clear(); };
        t.createPhysicsWorld = [](PhysicsManager *) {};
        t.buildMapStaticBodies = [](PhysicsManager *) {};
        t.destroyBodyById = [](int id) { W().bodies.erase(id); };
        t.destroyCellBody = [](PhysicsManager *, int column, int row) { W().cellBodies.push_back({column, row}); };
        t.findBodyAtPoint = [](float, float) { return -1; };
        t.toggleGrabBody = [](int) {};
        // The body get and set functions answer -1 for an unknown id and 0 once done.
        t.getBodyAngleById = [](int id, float *a) {
            FakeBody *b = Body(id);
            if (!b) return -1;
            *a = b->angle;
            return 0;
        };
        t.setBodyAngleById = [](int id, float a) {
            FakeBody *b = Body(id);
            if (!b) return -1;
            b->angle = a;
            return 0;
        };
        t.setBodyVelocityById = [](int id, float vx, float vy, PhysicsManager *) {
            FakeBody *b = Body(id);
            if (!b) return -1;
            b->vx = vx;
            b->vy = vy;
            // Counts each set, so tests can check how often a body's velocity was set.
            b->velocitySets++;
            return 0;
        };
        t.getBodyPositionById = [](int id, float *x, float *y) {
            FakeBody *b = Body(id);
            if (!b) return -1;
            *x = b->x;
            *y = b->y;
            return 0;
        };
        t.getBodyContact = [](int id) {
            FakeBody *b = Body(id);
            return b ? b->contact : -1;
        };
        t.getBodyPlayerContact = [](int id) {
            FakeBody *b = Body(id);
            return b ? b->playerContact : -1;
        };
        t.makeAllBodiesDynamic = []() { W().dynamicCalls++; };
        return t;
    }
};

// Sets current_ before installing the table, and flags a second live fake as a test failure.
FakeWorld::FakeWorld() {
    EXPECT_EQ(current_, nullptr) << "one fake world at a time";
    current_ = this;
    WorldServices() = FakeWorldCalls::Table();
}

// Restores the defaults before current_ goes null.
FakeWorld::~FakeWorld() {
    WorldServices() = DefaultWorldServices();
    current_ = nullptr;
}

// A held button's count grows by one each frame and a released one drops to 0; held for three
// frames, it reads 3.
void FakeWorld::NextFrame() {
    for (int b = 0; b < BUTTON_COUNT; b++) counts_[b] = held_[b] ? counts_[b] + 1 : 0;
}

// Empties only the call records. Bodies, carried items, mp requests, drops, cell bodies, money and
// the set answers stay as they are.
void FakeWorld::ClearRecords() {
    sounds.clear();
    music.clear();
    effects.clear();
    popups.clear();
    texts.clear();
    notifications.clear();
    messages.clear();
    objects.clear();
    removedSlots.clear();
}
