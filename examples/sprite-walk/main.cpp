// sprite-walk: a small program over Kelmor. The arrow keys walk a sprite that turns as it goes,
// a half-transparent ghost of it behind; a Japanese line is drawn with a font; Space plays a
// sound effect while an Ogg Vorbis tune streams. Escape or closing the window ends it.
//
//   sprite-walk [FOLDER]
//
// FOLDER (default "assets") holds sprite.png (16 x 16 cells, the green 123, 250, 3 see-through),
// effect.wav and music.ogg; make-assets writes such a folder from the source tree's demo data.
// The library writes its log to "Log.txt" in the current folder.
#include <kelmor/kelmor.h>

#include <cstdio>
#include <string>

int main(int argc, char **argv) {
    const std::string folder = argc > 1 ? argv[1] : "assets";

    // Settings come before InitLibrary; the back screen is the draw target after it.
    ChangeWindowMode(1);
    SetMainWindowTitle("sprite-walk");
    if (InitLibrary() != 0) {
        std::fprintf(stderr, "the library did not start: see Log.txt\n");
        return 1;
    }
    SetDrawTarget(BACK_PAGE);

    // The sprite sheet's key colour is see-through; the sprite is its first cell.
    SetTransparentKey(123, 250, 3);
    const int sheet = OpenImageAsGraph((folder + "/sprite.png").c_str(), 1);
    const int sprite = CreateSubGraph(0, 0, 16, 16, sheet);
    // Two copies of the effect may sound at once; the tune is decoded as it plays.
    const int effect = LoadSound((folder + "/effect.wav").c_str(), 2, -1);
    SetSoundCreateType(SOUND_CREATE_STREAM);
    const int music = LoadSound((folder + "/music.ogg").c_str(), 1, -1);
    SetSoundCreateType(SOUND_CREATE_PLAIN);
    // The default face (a Japanese one), 24 pixels, smoothed with an edge.
    const int font = CreateFontToHandle(nullptr, 24, -1, FONTTYPE_ANTIALIAS | FONTTYPE_EDGE, -1, -1, 0);
    if (sheet < 0 || sprite < 0 || effect < 0 || music < 0 || font < 0) {
        std::fprintf(stderr, "the files in %s did not all load: see Log.txt\n", folder.c_str());
        EndLibrary();
        return 1;
    }
    PlaySoundHandle(music, SOUND_PLAY_LOOP, 1);
    const uint32_t white = MakeScreenColour(255, 255, 255);
    const uint32_t blue = MakeScreenColour(40, 60, 160);

    float x = 320, y = 240, ghost = 96;
    double angle = 0;
    bool spaceWasDown = false;
    char keys[256];
    while (ProcessWindowMessages() == 0) {
        const int frameStart = GetMillisecondCount();
        GetAllKeyStates(keys);
        if (keys[KEY_INPUT_ESCAPE]) break;
        const float dx = (float)(keys[KEY_INPUT_RIGHT] - keys[KEY_INPUT_LEFT]) * 3;
        const float dy = (float)(keys[KEY_INPUT_DOWN] - keys[KEY_INPUT_UP]) * 3;
        x = x + dx < 32 ? 32 : x + dx > 608 ? 608 : x + dx;
        y = y + dy < 64 ? 64 : y + dy > 448 ? 448 : y + dy;
        if (dx != 0) ghost = dx > 0 ? 96 : -96;
        if (dx != 0 || dy != 0) angle += 0.1;  // radians
        if (keys[KEY_INPUT_SPACE] && !spaceWasDown) PlaySoundHandle(effect, SOUND_PLAY_BACKGROUND, 1);
        spaceWasDown = keys[KEY_INPUT_SPACE];

        ClearDrawTarget();
        // The ghost: the sprite mixed at 96 / 255 over what is below, on the side it came from.
        SetBlendMode(BLENDMODE_ALPHA, 96);
        DrawGraphRotated(x - ghost, y, 4.0, angle, sprite, 1, 0);
        SetBlendMode(BLENDMODE_NONE, 0);
        DrawGraphRotated(x, y, 4.0, angle, sprite, 1, 0);
        // The literal is Shift-JIS in the program (-fexec-charset=CP932).
        DrawTextWithFont(16, 16, "矢印キーで歩く　スペースで効果音", white, font, blue, 0);
        PresentBackScreen();

        // About 60 frames a second.
        while (GetMillisecondCount() - frameStart < 16) {}
    }

    // EndLibrary releases every handle still open; "Log.txt" ends with the memory it still held.
    EndLibrary();
    return 0;
}
