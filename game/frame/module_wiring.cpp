/*
 * Points each module of a CurGame at its sibling modules, then reports any module whose links
 * record still holds a null. WireModules first runs the shared link helpers for the hero, field
 * and enemy records and hands physics and field objects to SetGamePhysics and SetGameFieldObjects,
 * then fills the remaining links field by field. ModulesMissingLinks reads each module through its
 * `...Links` base with NullLinks, which counts null pointers over the record's bytes, and names
 * every module with at least one.
 */
#include "game/frame/module_wiring.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

#include "game/frame/cur_game.h"

namespace {

// The null pointers of a links record, which holds pointers only, read over its bytes so that a
// link added to the record is counted without being named here.
template <class Links> int NullLinks(const Links &links)
{
    // Compilation stops unless the record can be copied byte for byte and its size is a whole
    // number of pointers, so the byte copy below fills the slot array exactly.
    static_assert(std::is_trivially_copyable_v<Links> && sizeof(Links) % sizeof(void *) == 0,
                  "a links record holds pointers only");
    std::array<const void *, sizeof(Links) / sizeof(void *)> slots;
    // Copying the bytes into an array of pointers lets std::count compare each link with nullptr
    // without naming the fields. For example, a record of three links with one unset gives three
    // slots and a count of 1.
    std::memcpy(slots.data(), &links, sizeof links);
    return (int)std::count(slots.begin(), slots.end(), nullptr);
}

} // namespace

// Every link is the address of a member of this CurGame. A copied or moved game still points at
// the modules of the object that was wired, so this must run on the instance that plays.
void WireModules(CurGame &g)
{
    // The hero's three records, the field's and the enemies', as the tests link them too.
    LinkHeroRecords(g.player, g.companion, g.arms);
    LinkFieldRecords(g.fieldObjects, g.physics, g.effects, g.grid, g.companion);
    LinkEnemyRecords(g.enemies, g.grid, g.player, g.arms, g.companion);
    SetGamePhysics(&g.physics);
    SetGameFieldObjects(&g.fieldObjects);

    g.player.grid = &g.grid;
    g.player.effects = &g.effects;

    g.companion.grid = &g.grid;
    g.companion.status = &g.status;
    // This points at the transition's busy field rather than at the transition record, so the
    // companion sees only that one value.
    g.companion.transitionBusy = &g.transition.busy;

    g.arms.grid = &g.grid;
    g.arms.status = &g.status;
    g.arms.screenEffect = &g.fullScreen;
    g.arms.overlay = &g.overlay;
    g.arms.effects = &g.effects;
    g.arms.fieldObjects = &g.fieldObjects;
    g.arms.physics = &g.physics;
    g.arms.inventory = &g.inventory;

    g.enemies.effects = &g.effects;
    g.enemies.hud = &g.hud;
    g.enemies.fieldObjects = &g.fieldObjects;
    g.enemies.status = &g.status;
    g.enemies.physics = &g.physics;

    g.playerContact.arms = &g.arms;
    g.playerContact.enemies = &g.enemies;
    g.playerContact.player = &g.player;
    g.playerContact.effects = &g.effects;
    g.playerContact.status = &g.status;
    g.playerContact.grid = &g.grid;
    g.playerContact.fieldObjects = &g.fieldObjects;
    g.playerContact.hud = &g.hud;
    g.playerContact.inventory = &g.inventory;

    g.fieldObjects.enemies = &g.enemies;
    g.fieldObjects.arms = &g.arms;
    g.physics.player = &g.player;

    g.mapChange.grid = &g.grid;
    g.mapChange.enemies = &g.enemies;
    g.mapChange.gimmicks = &g.gimmicks;
    g.mapChange.effects = &g.effects;
    g.mapChange.arms = &g.arms;
    g.mapChange.fieldObjects = &g.fieldObjects;
    g.mapChange.physics = &g.physics;

    g.gimmicks.script = &g.script;
    g.gimmicks.status = &g.status;
    g.gimmicks.companion = &g.companion;
    g.gimmicks.grid = &g.grid;
    g.gimmicks.player = &g.player;

    // The view follows the companion, while the player stays a separate link.
    g.tileView.focus = &g.companion;
    g.tileView.grid = &g.grid;
    g.tileView.player = &g.player;
    g.hud.overlay = &g.overlay;
    g.status.overlay = &g.overlay;
    g.backdrop.transition = &g.transition;
    g.fullScreen.tileView = &g.tileView;

    g.transition.grid = &g.grid;
    g.transition.tileView = &g.tileView;
    g.transition.mapChange = &g.mapChange;
    // As with the companion's busy flag, this is the wipe inside the effects record, not the
    // effects record itself.
    g.transition.wipe = &g.effects.wipe;
    g.transition.hud = &g.hud;
    g.transition.player = &g.player;
    g.transition.enemies = &g.enemies;
    g.transition.companion = &g.companion;
    g.transition.fullScreen = &g.fullScreen;
    g.transition.screenEffect = &g.screenEffect;
    g.transition.control = &g.control;

    g.inventory.status = &g.status;
    // The hud serves as the message box here and for the storage, shop, menu and script links
    // below.
    g.inventory.messageBox = &g.hud;
    g.inventory.arms = &g.arms;
    g.storage.messageBox = &g.hud;
    g.storage.inventory = &g.inventory;
    g.storage.overlay = &g.overlay;
    g.shop.messageBox = &g.hud;
    g.shop.inventory = &g.inventory;
    g.shop.overlay = &g.overlay;

    g.save.inventory = &g.inventory;
    g.save.fieldObjects = &g.fieldObjects;
    g.save.storage = &g.storage;
    g.save.arms = &g.arms;
    g.save.status = &g.status;
    g.save.transition = &g.transition;

    g.menu.inventory = &g.inventory;
    g.menu.fieldObjects = &g.fieldObjects;
    g.menu.arms = &g.arms;
    g.menu.status = &g.status;
    g.menu.messageBox = &g.hud;
    g.menu.overlay = &g.overlay;
    g.menu.player = &g.player;
    g.menu.heroView = &g.heroModel;

    // The talks and the button scripts hold the script record from their making (cur_game.h).
    g.script.shop = &g.shop;
    g.script.storage = &g.storage;
    g.script.inventory = &g.inventory;
    g.script.companion = &g.companion;
    g.script.screenEffect = &g.screenEffect;
    g.script.messageBox = &g.hud;
    g.script.save = &g.save;
    g.script.gimmicks = &g.gimmicks;
    g.script.menu = &g.menu;
    g.script.status = &g.status;
    g.script.transition = &g.transition;
    g.script.effects = &g.effects;
    g.script.player = &g.player;
    g.script.arms = &g.arms;
    // Only the talkActive field of the events record is reachable from the script record.
    g.script.talkActive = &g.events.talkActive;
    g.script.enemies = &g.enemies;
    g.script.fieldObjects = &g.fieldObjects;
    g.script.grid = &g.grid;
    g.script.fullScreen = &g.fullScreen;
    g.script.control = &g.control;
}

std::vector<std::string> ModulesMissingLinks(const CurGame &g)
{
    // The explicit template argument binds each module to its links base, so only the link
    // pointers are counted and never the module's own data.
    const std::pair<const char *, int> modules[] = {
        {"player", NullLinks<PlayerLinks>(g.player)},
        {"companion", NullLinks<CompanionLinks>(g.companion)},
        {"arms", NullLinks<ArmsLinks>(g.arms)},
        {"enemies", NullLinks<EnemiesLinks>(g.enemies)},
        {"playerContact", NullLinks<PlayerContactLinks>(g.playerContact)},
        {"fieldObjects", NullLinks<FieldObjectsLinks>(g.fieldObjects)},
        {"physics", NullLinks<PhysicsManagerLinks>(g.physics)},
        {"effects", NullLinks<EffectsLinks>(g.effects)},
        {"mapChange", NullLinks<MapChangeLinks>(g.mapChange)},
        {"gimmicks", NullLinks<GimmicksLinks>(g.gimmicks)},
        {"tileView", NullLinks<TileViewLinks>(g.tileView)},
        {"hud", NullLinks<HudLinks>(g.hud)},
        {"status", NullLinks<StatusWindowLinks>(g.status)},
        {"backdrop", NullLinks<BackdropLinks>(g.backdrop)},
        {"fullScreen", NullLinks<FullScreenEffectLinks>(g.fullScreen)},
        {"transition", NullLinks<AreaTransitionLinks>(g.transition)},
        {"inventory", NullLinks<InventoryLinks>(g.inventory)},
        {"storage", NullLinks<StorageBoxLinks>(g.storage)},
        {"shop", NullLinks<ShopLinks>(g.shop)},
        {"save", NullLinks<SaveRecordLinks>(g.save)},
        {"menu", NullLinks<PlayerMenuLinks>(g.menu)},
        {"script", NullLinks<ScriptContextLinks>(g.script)},
    };
    std::vector<std::string> missing;
    // A module is named once however many of its links are null, in the order of the table above.
    // For example, arms with two null links adds "arms" once.
    for (const auto &[name, nulls] : modules)
        if (nulls > 0) missing.push_back(name);
    return missing;
}
