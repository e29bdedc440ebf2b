// The HUD's pictures: the bar sheet "life.bmp" (the bar at (16, 0), its frame at (0, 8), the
// boss icon at (0, 32)), the caption strips "map\subti.bmp" (320 x 32 each, white text drawn
// transparent over the scene) and the cast roll "map\cast.bmp" (128 x 1410).
#include <cmath>

#include "tools/demo-data/demo_art.h"
#include "tools/demo-data/demo_cast.h"

namespace {

Image BarSheet() {
    Image img(40, 48, kClear);
    // The bar: a red-to-orange fill with a highlight; drawn as wide as the value.
    for (int y = 0; y < 8; y++)
        for (int x = 16; x < 32; x++)
            img.Set(x, y, y == 2 ? Rgb{255, 190, 170} : Mix({230, 40, 40}, {160, 10, 20}, y / 7.0));
    // Its frame: an outline with a clear inside.
    for (int x = 0; x < 16; x++) {
        img.Set(x, 8, {250, 240, 220});
        img.Set(x, 15, {90, 70, 60});
    }
    for (int y = 8; y < 16; y++) {
        img.Set(0, y, {250, 240, 220});
        img.Set(15, y, {90, 70, 60});
    }
    // The boss icon: a horned skull.
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 18; x++) {
            const double d = std::hypot(x - 8.5, (y - 7) * 1.1);
            if (d < 6.5) img.Set(x, 32 + y, {236, 230, 214});
            if ((x == 2 || x == 15) && y < 6) img.Set(x, 32 + y + 1, {200, 60, 60});
        }
    img.Fill(5, 38, 8, 41, {20, 10, 10});
    img.Fill(10, 38, 13, 41, {20, 10, 10});
    img.Fill(6, 43, 12, 46, {236, 230, 214});
    for (int x = 6; x < 12; x += 2) img.Set(x, 44, {20, 10, 10});
    return img;
}

// Text with a dark outline, so it reads over any scene. Its soft edges blend into the outline,
// never into the transparent colour around it: a pixel part key and part ink is drawn, as a green
// fringe round every letter (and on a 16-bit screen the palest of them turn transparent).
void OutlinedText(Image &img, int x, int baseline, const char *text, int pixels) {
    const Rgb rim = {10, 10, 30}, ink = {250, 250, 250};
    Image cover(img.w, img.h, {0, 0, 0});
    DrawSjis(cover, x, baseline, text, pixels, {255, 255, 255});
    auto covered = [&](int px, int py) {
        return px >= 0 && py >= 0 && px < img.w && py < img.h && cover.Get(px, py).r > 0;
    };
    for (int py = 0; py < img.h; py++)
        for (int px = 0; px < img.w; px++) {
            bool nearInk = false;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) nearInk = nearInk || covered(px + dx, py + dy);
            if (nearInk) img.Set(px, py, Mix(rim, ink, cover.Get(px, py).r / 255.0));
        }
}

// The captions the story shows, one strip each (strip n at y 32 n).
constexpr const char *kCaptions[] = {
    "むかし　むらに　いいつたえが　あった",
    "ほらあなの　ぬしが　めざめる　とき",
    "もりは　くらく　しずまりかえっていた",
    "そして　ふたりは　たびだった",
    "ながい　よるが　あけた",
    "おわり",
};

Image Captions() {
    const int count = (int)(sizeof kCaptions / sizeof kCaptions[0]);
    Image img(320, 32 * count, kClear);
    for (int i = 0; i < count; i++) {
        const int w = MeasureSjis(kCaptions[i], 13);
        OutlinedText(img, (320 - w) / 2, 32 * i + 21, kCaptions[i], 13);
    }
    return img;
}

// The names start near the picture's top, so that the first of them rises into sight a few seconds
// into the roll, and spread down to the crest at its end.
Image CastRoll() {
    Image img(128, 1410, kClear);
    int y = 40;
    for (const CastLine &l : kCast) {
        if (*l.text) {
            const int px = l.heading ? 12 : 11;
            const int w = MeasureSjis(l.text, px);
            OutlinedText(img, (128 - w) / 2, y, l.text, px);
            if (l.heading) img.Fill((128 - w) / 2, y + 3, (128 + w) / 2, y + 4, {240, 200, 90});
        }
        y += l.heading ? kCastHeadingStep : kCastNameStep;
    }
    // A small crest and the end's word last, at the picture's foot, so that the roll leaves the
    // screen as late as the picture lets it.
    for (int yy = 0; yy < 40; yy++)
        for (int x = 0; x < 40; x++)
            if (std::hypot(x - 19.5, yy - 19.5) < 18 && std::hypot(x - 19.5, yy - 19.5) > 14)
                img.Set(44 + x, 1340 + yy, {240, 200, 90});
    const int w = MeasureSjis("おわり", 12);
    OutlinedText(img, (128 - w) / 2, 1402, "おわり", 12);
    return img;
}

void WriteHudArt(const DemoOptions &o) {
    WriteBmp(o.data / "life.bmp", BarSheet());
    WriteBmp(o.data / "map" / "subti.bmp", Captions());
    WriteBmp(o.data / "map" / "cast.bmp", CastRoll());
}

}  // namespace

DEMO_WRITER("HUD pictures", 10, WriteHudArt);
