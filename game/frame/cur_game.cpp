#include "game/frame/cur_game.h"

#include "game/frame/game_graphics.h"
#include "game/frame/module_wiring.h"
#include "game/frame/sound_lists.h"

namespace {
// Worn in the first armour slot with no weapon in hand, it keeps nearby enemies from noticing.
constexpr int kUnnoticedArmour = 28;
// The talk the hero's fall runs: its defeat line, the save with the penalty, the title.
constexpr int kGameOverTalk = 666;
} // namespace

CurGame::CurGame()
{
    WireModules(*this);
    SetTalkScripts(events);
    InitPlayer(player);
    InitArms(arms);
    InitMapGrid(grid);
    LoadMapGrid(grid);
    InitStatusWindow(status);
    InitAreaTransition(transition);
    gimmicks.InitGimmicks();
    keyConfig.LoadKeyBindings();
    topState = TOP_TITLE;
}

CurGame::~CurGame()
{
    SetGameFieldObjects(nullptr);
    SetGamePhysics(nullptr);
    FreeShotList(arms);
    gimmicks.FreeGimmickList();
    FreeEnemyList(enemies);
    overlay.FreeEntries();
    overlay.FreeOverlayFonts();
    FreeTileSheets(tileView);
    FreeMapGrid(grid);
}

void CurGame::OnLoad()
{
    GameGraphicsCalls &g = GameGraphics();
    LoadTileSheets(tileView);
    LoadPlayerImages(player);
    overlay.LoadOverlayFonts();
    LoadHudImages(hud);
    fieldObjects.LoadObjectSheets();
    LoadStatusWindowImages(status);
    effects.LoadEffectSheets();
    LoadInventorySheet(inventory);
    LoadPlayerMenuImages(menu);
    LoadCompanionImage(companion);
    LoadArmsImages(arms);
    gimmicks.LoadGimmickSheet();
    LoadEnemyImages(enemies);
    LoadBackdropImages(backdrop);
    title.titleGraph = g.openImageAsGraph("DataForWork\\title.bmp", 0);
    LoadScreenEffectImage(screenEffect);
    keyConfig.titleGraph = g.openImageAsGraph("DataForWork\\title.bmp", 0);
    LoadFullScreenEffectImages(fullScreen);
    LoadMenuWindowImages(storage.window);
    LoadMenuWindowImages(shop.window);
    LoadHeroModel(heroModel);
}

void CurGame::OnFrame()
{
    OnUpdate();
    OnDraw();
    EndScriptFrame(script);
    LatchHud(hud);
    // A value written with its hold byte set survives exactly one more frame.
    if (latchHold == 1) latchHold = 0;
    else latchValue = 0;
}

void CurGame::OnUpdate()
{
    switch (topState) {
    case TOP_TITLE: {
        SoundLists &sounds = GetSoundLists();
        if (sounds.currentTrack != kTitleMusicTrack) sounds.SwitchMusicTrack(kTitleMusicTrack);
        StopCompanion(companion);
        enemies.hudIndicator = 0;
        player.darkness = 0;
        player.invulnerable = 0;
        status.requestedTalk = 2;
        effects.fullScreenPicture = 0;
        control.endingRequest = 0;
        switch (title.UpdateTitleMenu()) {
        case 1: // NEW GAME: the new-game room under the cover, which the opening talk 0 lifts;
            // when the room's map does not load the title stays, a line naming the file
            if (StartNewGame(save) == 0) {
                effects.fullScreenPicture = 1;
                topState = TOP_PLAY;
                events.currentTalk = 0;
                events.talkActive = 1;
            }
            break;
        case 2: // CONTINUE; with nothing to resume, or the save point's map unreadable, the title stays
            if (LoadGame(save) == 0) {
                sounds.SwitchMusicTrack(-1);
                topState = TOP_PLAY;
                events.talkActive = 0;
            }
            break;
        case 3: topState = TOP_KEY_CONFIG; break;
        default: break;
        }
        break;
    }
    case TOP_PLAY:
        if (control.playFreeze == 0) UpdatePlay();
        else gimmicks.UpdateGimmicks();
        if (control.effectsFreeze == 0) effects.UpdateEffects();
        UpdateCamera(tileView);
        UpdateCompanionScreenPosition(companion);
        UpdatePlayerScreenPosition(player);
        UpdateEnemyScreenPositions(enemies);
        UpdateShotScreenPositions(arms);
        gimmicks.UpdateGimmickScreenPositions();
        effects.PlaceEffects();
        fieldObjects.UpdateObjectScreenPositions();
        UpdatePlayEnding();
        break;
    case TOP_KEY_CONFIG:
        if (keyConfig.UpdateKeyConfig() == -1) topState = TOP_TITLE;
        break;
    default: break;
    }
}

void CurGame::OnDraw()
{
    switch (topState) {
    case TOP_TITLE: title.DrawTitleMenu(); break;
    case TOP_PLAY:
        if (control.worldDrawingOff == 0) DrawWorld();
        effects.DrawEffects();
        // Warps run in the draw step, held back while the STATUS button script runs; the rebuild
        // acts on the map change a load posts.
        if (buttons.statusRunning == 0) RunAreaTransition(transition);
        RebuildFieldForMap(mapChange);
        effects.DrawFullScreenPicture();
        // Exits wait while a talk or the CHANGE or STATUS button script runs.
        if (buttons.changeRunning == 0 && buttons.statusRunning == 0 && events.talkActive == 0)
            gimmicks.RunGimmickExits();
        RunTalkStep(events);
        // Nor does the menu open over a door: the transition holds the keys and waits for the menu
        // to close, and the menu waits for a key.
        if (buttons.changeRunning == 0 && gimmicks.exitRunning == 0 && events.talkActive == 0 && transition.busy == 0)
            RunStatusButtonScript(buttons);
        overlay.Flush();
        break;
    case TOP_KEY_CONFIG:
        keyConfig.DrawKeyConfig(overlay);
        overlay.Flush();
        break;
    default: break;
    }
    PresentScaledFrame();
}

void CurGame::UpdatePlay()
{
    if (companion.mode == COMPANION_FOLLOW) {
        UpdatePlayerMovement(player);
        UpdateLookOffset(companion);
    }
    physics.StepPhysicsWorld();
    UpdatePlayerEnemyContact(playerContact);
    CollidePlayerWithMap(player);
    // The enemies notice a hero close by, unless it goes unarmed in the armour that hides it.
    if (!(arms.armour1 == kUnnoticedArmour && arms.weapon == 0)) MarkEnemiesNear(enemies, 16, player.x, player.y);
    UpdateCompanion(companion);
    RunEnemyPrograms(enemies);
    SettleBossFight(enemies);
    UpdateEnemyAmbient(enemies);
    MoveEnemies(enemies);
    fieldObjects.UpdateFieldObjects();
    StepStatusTimers(status);
    gimmicks.UpdateGimmicks();
    if (events.talkActive == 0 && gimmicks.exitRunning == 0 && buttons.statusRunning == 0) {
        RunResetButtonScript(buttons);
        RunChangeButtonScript(buttons);
    }
    FireWeapon(arms);
    // A splash or a head bump this frame is heard farther.
    if (player.noise) {
        MarkEnemiesNear(enemies, 32, player.x, player.y);
        player.noise = 0;
    }
    RemoveShotsOffMap(arms);
    if (companion.mode == COMPANION_FOLLOW) PickUpItems(playerContact);
    if (control.attackPause == 0) {
        PushFieldObjects(playerContact);
        ApplyShotHits(playerContact);
        CheckDeadlyCells(playerContact);
    }
}

void CurGame::DrawWorld()
{
    DrawBackdrop(backdrop);
    DrawTileLayer(tileView, 1);
    RunScreenEffect(fullScreen);
    DrawEnemies(enemies);
    gimmicks.DrawGimmicks();
    if (control.playerHidden == 0) {
        DrawPlayer(player);
        DrawWeaponInHand(arms);
    }
    fieldObjects.DrawFieldObjects();
    DrawShots(arms);
    DrawTileLayer(tileView, 2);
    DrawCompanion(companion);
    // The message box is the talk's, the menu's or the exit script's while one runs: an enemy's
    // line printed into it would mix with theirs, so it waits unprinted, its time running.
    DrawEnemySpeech(enemies, events.talkActive == 1 || buttons.statusRunning == 1 || gimmicks.exitRunning == 1);
    DrawLightMask(player);
    UpdateScreenWaveRows(screenEffect);
    DrawScreenEffect(screenEffect);
    if (control.hudOff == 0) {
        DrawStatusBars(status, enemies.hudIndicator);
        DrawArmsHud(arms);
        DrawMiniMap(tileView);
    }
    DrawNotifications(hud);
}

void CurGame::UpdatePlayEnding()
{
    if (enemies.ending == 1) {
        if (events.finishedResult == 0) {
            events.talkActive = 1;
            status.requestedTalk = 669;
        } else {
            events.finishedResult = 0;
            LeavePlay(false);
        }
    }
    if (status.hp > 0) {
        if (control.endingRequest == 1 && RequestTalk(events, 668) != 0) LeavePlay(true);
        return;
    }
    if (events.finishedResult == 0) {
        GiveTheBoxToTheDefeat();
        events.talkActive = 1;
        status.requestedTalk = kGameOverTalk;
        return;
    }
    events.finishedResult = 0;
    LeavePlay(true);
}

void CurGame::GiveTheBoxToTheDefeat()
{
    if (events.talkActive == 1 && events.currentTalk == kGameOverTalk && script.position != 0) return;
    // The talk, menu or exit script that held the box (and the one script position they share)
    // ends here, so the game-over talk starts from its first command on the next talk step.
    if (buttons.statusRunning) ClosePlayerMenu(menu);
    buttons.statusRunning = buttons.changeRunning = 0;
    gimmicks.exitRunning = 0;
    gimmicks.exitScript = 0;
    gimmicks.exitNode = nullptr;
    events.finished = 0;
    script.position = 0;
    script.waitCounter = 0;
    hud.messagePos = 0;
    hud.messageCounter = 0;
}

void CurGame::LeavePlay(bool clearFieldLists)
{
    topState = TOP_TITLE;
    if (clearFieldLists) ClearFieldLists();
    // A game over can come mid-door or mid-script: the hero may die under a wipe, or in the one
    // frame of play that the game-over talk's end lets run, in which an enemy may speak.
    StopAreaTransition(transition);
    control = ControlBytes{};
    events.talkActive = 0;
    events.finished = 0;
    events.currentTalk = 0;
    script.position = 0;
    script.waitCounter = 0;
    script.ranThisFrame = 0;
    script.scriptGimmickCount = 0;
    buttons.statusRunning = buttons.changeRunning = buttons.resetRunning = 0;
    gimmicks.exitRunning = 0;
    gimmicks.exitScript = 0;
    gimmicks.exitNode = nullptr;
    gimmicks.removeRequest = 0;
    ClearEnemySpeech(enemies);
    hud.notifications.fill(Notification{});
    hud.bannerState = 0;
    // A fade, a flash or a script's hanging scroll would go on over the next game's first area.
    fullScreen.active = 0;
    screenEffect.stripA = screenEffect.stripB = 0;
}

void CurGame::ClearFieldLists()
{
    FreeEnemyList(enemies);
    FreeShotList(arms);
    effects.FreeEffects();
    gimmicks.FreeGimmickList();
    fieldObjects.FreeFieldObjects();
    physics.DestroyAllBodies();
}

void CurGame::PresentScaledFrame()
{
    GameGraphicsCalls &g = GameGraphics();
    // The first time the handle is 0 and the destroy fails harmlessly.
    g.destroyGraph(captureGraph);
    captureGraph = g.createBlankGraph(320, 240);
    g.getDrawScreenGraph(0, 0, 320, 240, captureGraph);
    g.drawGraphStretched(0, 0, 640, 480, captureGraph, 0);
}
