/*
 * Draws the message box, notifications, banner and the two long presentations, keeping their
 * progress in the Hud. Each call is made once per frame and returns 1 while running, -1 when
 * finished, or the number of bytes shown. Drawing a box sets hold. LatchHud, run after the frame's
 * drawing, keeps the typed message's position when hold was set. Otherwise it rewinds the message
 * to its start. The caption strip and the cast roll share presentationCounter, so only one can run
 * at a time.
 */
#include "game/frame/hud.h"

#include <cmath>

#include "game/frame/game_graphics.h"
#include "game/frame/game_input.h"
#include "game/frame/sjis_text.h"
#include "game/frame/sound_lists.h"
#include "game/frame/text_overlay.h"
#include "game/library_seam.h"
#include "game/world/effect_numbers.h"

namespace {
constexpr char kWaitMark = 7;
constexpr char kLineBreak = 10;
constexpr int kTypeFrames = 5;
constexpr int kCaptionFrames = 300;
constexpr int kCastFrames = 8000;
constexpr int kNotificationLife = 100; // freed on the draw after the life passes it: 102 frames
constexpr int kBannerFrames = 90;      // 91 frames

// The number message's sentence around the number: "N ゴールドを てにいれた。"
constexpr const char *kNumberMessageFirst = "たからばこを　あけた！";
constexpr const char *kNumberMessageSecond = "ゴールドを　てにいれた。";

// Equals 1 only on the first frame of a hold, so holding a button does not repeat it.
bool Pressed(int button) { return GetGameInput().Button(button) == 1; }

// Setting hold here is what lets the next LatchHud keep messagePos across frames.
void DrawMessageWindow(Hud &hud)
{
    hud.hold = 1;
    DrawHudWindow(hud, 5, 150, 315, 235);
}
} // namespace

void LoadHudImages(Hud &hud)
{
    GameGraphicsCalls &g = GameGraphics();
    hud.windowImage = g.openImageAsGraph("DataForWork\\win.dds", 0);
    hud.windowFill = g.createSubGraph(1, 1, 1, 1, hud.windowImage);
    hud.captionImage = g.openImageAsGraph("DataForWork\\map\\subti.bmp", 0);
    hud.castImage = g.openImageAsGraph("DataForWork\\map\\cast.bmp", 0);
}

// A frame that drew no box rewinds the message, so a message shown again later starts from its
// first byte.
void LatchHud(Hud &hud)
{
    if (hud.hold == 1) {
        hud.hold = 0;
    } else {
        hud.messagePos = 0;
        hud.messageCounter = 0;
    }
}

void DrawHudWindow(Hud &hud, int x1, int y1, int x2, int y2)
{
    GameGraphics().drawGraphStretched(x1, y1, x2, y2, hud.windowFill, 1);
}

int ShowMessageAndWait(Hud &hud, const char *text)
{
    DrawMessageWindow(hud);
    if (hud.overlay) hud.overlay->AddSjisText(13, 154, text);
    return Pressed(BUTTON_JUMP) ? -1 : 1;
}

int ShowTypedMessage(Hud &hud, const char *text)
{
    if (!text) text = "";
    DrawMessageWindow(hud);
    const bool press = Pressed(BUTTON_SHOT) || Pressed(BUTTON_JUMP);
    int &pos = hud.messagePos;
    int result;
    // Chooses what to do from the byte at the current position: the end, a wait mark, a line break
    // or a character.
    switch (text[pos]) {
    case 0:
        pos = 0;
        hud.messageCounter = 0;
        result = -1;
        break;
    case kWaitMark:
        // At a wait mark the position stays put until SHOT or JUMP moves past it.
        if (press) {
            pos++;
            hud.messageCounter = 0;
        }
        result = pos;
        break;
    case kLineBreak:
        pos++;
        hud.messageCounter = 0;
        result = pos;
        break;
    default:
        hud.messageCounter++;
        if (press) {
            // Everything up to the next wait mark (or the end) shows at once; its last
            // character then types as usual. Steps are whole characters, so a single-byte
            // character never makes the step land past a mark or the terminator.
            int last = pos;
            // For "AB\7C" at position 0, p visits 0 and 1, then stops at the mark at 2, so pos
            // becomes 1. "A" shows at once, and "B" types five frames later.
            for (int p = pos; text[p] != 0 && text[p] != kWaitMark; p += PathCharLength(text + p)) last = p;
            pos = last;
            hud.messageCounter = 0;
        } else if (hud.messageCounter >= kTypeFrames) {
            PlayEffectSound(SFX_STEP);
            pos += PathCharLength(text + pos);
            hud.messageCounter = 0;
        }
        result = pos;
        break;
    }
    if (hud.overlay) hud.overlay->AddSjisTextLimited(13, 154, text, result);
    if (text[pos] == kWaitMark) {
        hud.messageCounter++;
        // The wait arrow blinks: it shows while the counter modulo 10 is 5 to 9, five frames out
        // of every ten.
        if (hud.messageCounter % 10 >= 5) GameGraphics().drawGraphPart(287, 221, 0, 32, 8, 8, hud.windowImage, 1, 0);
    }
    return result;
}

int ShowNumberMessage(Hud &hud, int number)
{
    DrawMessageWindow(hud);
    if (hud.overlay) {
        hud.overlay->AddSjisText(13, 154, kNumberMessageFirst);
        hud.overlay->AddSjisNumber(13, 174, number);
        hud.overlay->AddSjisText(37, 174, kNumberMessageSecond);
    }
    return Pressed(BUTTON_SHOT) || Pressed(BUTTON_JUMP) ? -1 : 1;
}

int ShowCaptionStrip(Hud &hud, int strip)
{
    const int k = hud.presentationCounter;
    if (k == 0) PlayEffectSound(SFX_CAPTION);
    // Every b-th row stays empty; b grows from 0 to 32 over 250 frames, so the rows fill in.
    const int b = 32 - (int)std::trunc((float)(250 - k) / 250.0f * 32.0f);
    GameGraphicsCalls &g = GameGraphics();
    for (int i = 0; i < 32; i++)
        if (b > 0 && i % b != 0) g.drawGraphPart(16, 44 + i, 0, 32 * strip + i, 320, 1, hud.captionImage, 1, 0);
    hud.presentationCounter = k + 1;
    // The counter runs from 0 to 300, so the strip takes 301 frames; it is reset here for the next
    // presentation.
    if (k == kCaptionFrames) {
        hud.presentationCounter = 0;
        return -1;
    }
    return 1;
}

int ScrollCastRoll(Hud &hud)
{
    const int k = hud.presentationCounter;
    // Rises one pixel every four frames. At k = 8000 the top is at 240 - 2000 = -1760, so the
    // 1410-pixel roll is entirely above the screen.
    GameGraphics().drawGraphPart(170, 240 - k / 4, 0, 0, 128, 1410, hud.castImage, 1, 0);
    hud.presentationCounter = k + 1;
    if (k == kCastFrames) {
        hud.presentationCounter = 0;
        return -1;
    }
    return 1;
}

void AddNotification(Hud &hud, const char *text)
{
    // Slots are taken lowest first; when all eight are in use the text is dropped.
    for (Notification &n : hud.notifications) {
        if (!n.free) continue;
        CopySjisBounded(n.text, sizeof n.text, text);
        n.life = 0;
        n.free = 0;
        return;
    }
}

void DrawNotifications(Hud &hud)
{
    int y = 220;
    for (Notification &n : hud.notifications) {
        if (n.free) continue;
        hud.hold = 1;
        DrawHudWindow(hud, 5, y, 90, y + 15);
        if (hud.overlay) hud.overlay->AddText(13, y + 3, n.text);
        // Notifications stack upward 17 pixels apart from y = 220, in slot order.
        y -= 17;
        // The test reads life before the increment, so a slot frees on the draw where its old life
        // is 101.
        if (n.life++ > kNotificationLife) n.free = 1;
    }
    if (hud.bannerState == 2) {
        hud.hold = 1;
        DrawHudWindow(hud, 230, 220, 315, 235);
        if (hud.overlay) hud.overlay->AddText(233, 223, hud.bannerText);
        // This counter is shared with the typed message, and ShowAreaName resets it to 0 when the
        // banner starts.
        if (++hud.messageCounter > kBannerFrames) hud.bannerState = 0;
    }
}

void ShowAreaName(Hud &hud, const char *text)
{
    CopySjisBounded(hud.bannerText, sizeof hud.bannerText, text);
    hud.messageCounter = 0;
    hud.bannerState = 2;
}
