// The checks of the claim programs built from the installed library: a line a statement, the
// log read back, and the frames a key script saves ("N save" for every keyboard read N), read as
// 0xRRGGBB pixels. Header-only, beside the programs that include it.
#pragma once

#include <kelmor/kelmor.h>

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline int g_checked = 0, g_failed = 0;
inline std::string g_phase;

inline void Check(const char *id, bool ok, const char *what) {
    ++g_checked;
    if (!ok) ++g_failed;
    std::printf("%s %s [%s] %s\n", ok ? "PASS" : "FAIL", id, g_phase.c_str(), what);
}

inline std::string Log() {
    std::ifstream in("Log.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline bool LogHas(const char *s) { return Log().find(s) != std::string::npos; }

// ---- frames ----
inline int g_reads = 0;
inline std::vector<uint32_t> g_shot;
inline int g_shotW = 0;
inline bool Shot() {
    GetKeyState(KEY_INPUT_ESCAPE);
    ++g_reads;
    PresentBackScreen();
    char name[64];
    std::snprintf(name, sizeof name, "frame%05d.png", g_reads);
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, name)) return false;
    img.format = PNG_FORMAT_BGRA;
    g_shot.assign(img.width * img.height, 0);
    g_shotW = (int)img.width;
    bool ok = png_image_finish_read(&img, nullptr, g_shot.data(), 0, nullptr);
    return ok;
}
inline uint32_t Px(int x, int y) { return g_shot[y * g_shotW + x] & 0xFFFFFF; }
inline bool Near(uint32_t a, uint32_t b, int tol = 8) {
    for (int s = 0; s < 24; s += 8) {
        int d = (int)((a >> s) & 255) - (int)((b >> s) & 255);
        if (d < -tol || d > tol) return false;
    }
    return true;
}

inline std::string LE(uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (char)(v >> (8 * i));
    return s;
}
// 32-bit BMP, pixels from a function (x, y) -> 0xAARRGGBB, rows top first.
template <class F> inline void Bmp(const char *name, int w, int h, F f) {
    std::string px;
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) px += LE(f(x, y), 4);
    std::string hd = "BM" + LE(54 + (uint32_t)px.size(), 4) + LE(0, 4) + LE(54, 4) + LE(40, 4) + LE(w, 4) + LE(h, 4) +
                     LE(1, 2) + LE(32, 2) + LE(0, 4) + LE((uint32_t)px.size(), 4) + LE(2835, 4) + LE(2835, 4) +
                     LE(0, 4) + LE(0, 4);
    std::ofstream(name, std::ios::binary) << hd << px;
}
// 24-bit BMP (no alpha channel).
template <class F> inline void Bmp24(const char *name, int w, int h, F f) {
    std::string px;
    int pad = (4 - (w * 3) % 4) % 4;
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) px += LE(f(x, y), 3);
        px += std::string(pad, '\0');
    }
    std::string hd = "BM" + LE(54 + (uint32_t)px.size(), 4) + LE(0, 4) + LE(54, 4) + LE(40, 4) + LE(w, 4) + LE(h, 4) +
                     LE(1, 2) + LE(24, 2) + LE(0, 4) + LE((uint32_t)px.size(), 4) + LE(2835, 4) + LE(2835, 4) +
                     LE(0, 4) + LE(0, 4);
    std::ofstream(name, std::ios::binary) << hd << px;
}
