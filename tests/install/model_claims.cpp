// What the header and the guide say of the model calls, checked one statement at a time by a
// program built from the installed library, as a program of its own would be. Each phase runs in
// a fresh process: model_claims PHASE, with PHASE one of pre (before and after the library runs),
// hw (the default device), sw (the software renderer) and no3d (KELMOR_NO_3D=1). Pixels are read
// from the frames a key script saves ("N save" for every keyboard read N), so run it headless
// with KELMOR_KEY_SCRIPT naming such a script. Prints a line a statement and exits 1 when any
// does not hold.
#include <kelmor/kelmor.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "claims.h"

// ---- files ----
static void Write(const std::string &name, const std::string &bytes) {
    std::ofstream(name, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
}

// A right triangle of legs `side` in its file's x and y, both ways round (seen from either side),
// with one white material; `texture` names its texture file as the text X file writes it.
static std::string TriangleX(double side, const std::string &texture = "") {
    char corners[160];
    std::snprintf(corners, sizeof corners, " 3;\n 0.0; 0.0; 0.0;,\n %g; 0.0; 0.0;,\n 0.0; %g; 0.0;;\n", side, side);
    std::string x = std::string("xof 0302txt 0032\nMesh {\n") + corners + " 2;\n 3; 0, 1, 2;,\n 3; 0, 2, 1;;\n";
    x += " MeshMaterialList {\n  1;\n  2;\n  0,\n  0;;\n"
         "  Material {\n   1.0; 1.0; 1.0; 1.0;;\n   5.0;\n   0.0; 0.0; 0.0;;\n   0.0; 0.0; 0.0;;\n";
    if (!texture.empty()) x += "   TextureFilename { \"" + texture + "\"; }\n";
    x += "  }\n }\n MeshTextureCoords {\n  3;\n  0.0; 0.0;,\n  1.0; 0.0;,\n  0.0; 1.0;;\n }\n}\n";
    return x;
}

static std::string TriangleMqo() {
    return "Metasequoia Document\r\nFormat Text Ver 1.0\r\n"
           "Object \"t\" {\r\n\tvertex 3 {\r\n\t\t0 0 0\r\n\t\t100 0 0\r\n\t\t0 100 0\r\n\t}\r\n"
           "\tface 2 {\r\n\t\t3 V(0 1 2)\r\n\t\t3 V(0 2 1)\r\n\t}\r\n}\r\nEof\r\n";
}

static std::string F32(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return LE(bits, 4);
}

// A PMD file of version 1.0: one triangle, one material, one bone, no IK and no morphs.
static std::string TrianglePmd() {
    std::string p = "Pmd" + F32(1.0f) + std::string(20 + 256, '\0') + LE(3, 4);
    const float corners[3][2] = {{0, 0}, {100, 0}, {0, 100}};
    for (const auto &c : corners)
        p += F32(c[0]) + F32(c[1]) + F32(0) + F32(0) + F32(0) + F32(-1) + F32(0) + F32(0) + LE(0, 2) + LE(0, 2) +
             std::string(1, (char)100) + std::string(1, '\0');
    p += LE(3, 4) + LE(0, 2) + LE(1, 2) + LE(2, 2);
    p += LE(1, 4) + F32(1) + F32(1) + F32(1) + F32(1) + F32(0) + F32(0) + F32(0) + F32(0) + F32(0) + F32(0) + F32(0) +
         std::string(2, '\0') + LE(3, 4) + std::string(20, '\0');
    p += LE(1, 2) + std::string("center") + std::string(14, '\0') + LE(0xFFFF, 2) + LE(0, 2) + std::string(1, '\0') +
         LE(0, 2) + F32(0) + F32(0) + F32(0);
    p += LE(0, 2) + LE(0, 2);
    return p;
}

// A short tone as a PCM WAVE file: 8-bit mono, 100 samples.
static void WriteWave(const std::string &name) {
    std::string pcm(100, '\x80');
    Write(name, "RIFF" + LE(36 + (uint32_t)pcm.size(), 4) + "WAVEfmt " + LE(16, 4) + LE(1, 2) + LE(1, 2) + LE(8000, 4) +
                    LE(8000, 4) + LE(1, 2) + LE(8, 2) + "data" + LE((uint32_t)pcm.size(), 4) + pcm);
}

static void Files() {
    std::filesystem::create_directories("models/art");
    Write("tri.x", TriangleX(100));
    Write("unit.x", TriangleX(1));
    Write("tri.mqo", TriangleMqo());
    Write("tri.pmd", TrianglePmd());
    Write("junk.bin", "no model of any kind");
    // Textures: beside and below the models, and one the models name by another machine's path.
    Bmp24("models/art/red.bmp", 8, 8, [](int, int) { return 0xFF0000u; });
    Bmp24("models/blue.bmp", 8, 8, [](int, int) { return 0x0000FFu; });
    Bmp24("models/halves.bmp", 2, 1, [](int x, int) { return x == 0 ? 0xFF0000u : 0x00FF00u; });
    Write("models/junk.png", "no picture");
    Write("models/relative.x", TriangleX(100, "art\\\\red.bmp"));
    Write("models/missing.x", TriangleX(100, "gone.bmp"));
    Write("models/unreadable.x", TriangleX(100, "junk.png"));
    Write("models/far.x", TriangleX(100, "C:\\\\Users\\\\me\\\\blue.bmp"));
    Write("models/halves.x", TriangleX(100, "halves.bmp"));
    WriteWave("tone.wav");
}

static void Start(bool software) {
    ChangeWindowMode(1);
    SelectHardwareRendering(software ? 0 : 1);
    if (InitLibrary() != 0) {
        std::printf("InitLibrary failed\n");
        std::exit(2);
    }
    SetDrawTarget(BACK_PAGE);
}

// The frame with the model drawn alone at (x, y, 0), unlit.
static void DrawAlone(int model, float x, float y) {
    ClearDrawTarget();
    SetModelPosition(model, x, y, 0);
    RenderModel(model);
    Shot();
}

// A triangle of legs 100 placed at (100, 100, 0) covers the screen pixel (120, 360): the point
// (120, 120, 0) in the target's camera, whose y grows upwards from the bottom row.
static uint32_t DrawnAt(const char *file) {
    const int model = LoadModel(file);
    if (model == -1) return 0xFFFFFFFFu;
    DrawAlone(model, 100, 100);
    DeleteModel(model);
    return Px(120, 360);
}

// ---- phases ----
static void Pre() {
    Check("M-pre-load", LoadModel("tri.x") == -1, "no model before InitLibrary");
    Start(false);
    const int model = LoadModel("tri.x");
    Check("M-pre-made", model != -1, "a model after InitLibrary");
    EndLibrary();
    Check("M-after-end", LoadModel("tri.x") == -1 && RenderModel(model) == -1 && DeleteModel(model) == -1,
          "after EndLibrary no model is made and the old handle is gone");
    const std::string log = Log();
    const size_t dump = log.rfind("Alloc num:");
    Check("M-end-releases", dump != std::string::npos && log.compare(dump, 11, "Alloc num:0") == 0,
          "EndLibrary releases a model still open (no block left)");
}

static void Hardware() {
    Start(false);
    EnableLighting(0);
    const size_t before = Log().size();
    Check("M-null", LoadModel(nullptr) == -1, "LoadModel(NULL) gives -1");
    Check("M-missing", LoadModel("nowhere.x") == -1 && LogHas("nowhere.x"), "a missing file: -1, named in the log");
    Check("M-junk", LoadModel("junk.bin") == -1 && LogHas("junk.bin"), "a file of no kind: -1, named in the log");
    Check("M-reason-logged", Log().size() > before, "failed loads write the reason");

    // The readers.
    const int x = LoadModel("tri.x"), mqo = LoadModel("tri.mqo"), pmd = LoadModel("tri.pmd");
    Check("M-kinds", x != -1 && mqo != -1 && pmd != -1, "X, MQO and PMD files load");
    for (int m : {mqo, pmd}) DeleteModel(m);

    // The camera: at z = 0 one unit is one pixel, y upwards from the bottom row.
    DrawAlone(x, 100, 100);
    Check("M-draws", Px(120, 360) != 0 && Px(120, 270) == 0 && Px(210, 360) == 0,
          "RenderModel draws the model where the target's camera puts (x, height - y)");
    const uint32_t white = Px(120, 360);
    Check("M-unlit-white", Near(white, 0xFFFFFF), "an untextured white material draws white unlit");

    // Sound and model handles share a type code.
    int sound = LoadSound("tone.wav", 1, -1);
    Check("M-sound-same-value", sound != x || (IsSoundHandlePlaying(sound) == 0 && RenderModel(x) == 0),
          "a sound can have a model's handle value; each kind's calls act on their own kind");
    for (int i = 0; i < 8 && sound != -1 && (sound == x || (sound & 0x1FFFF) != (x & 0x1FFFF)); ++i) {
        DeleteSoundHandle(sound);
        sound = LoadSound("tone.wav", 1, -1);
    }
    Check("M-sound-taken", sound != -1 && (sound & 0x1FFFF) == (x & 0x1FFFF) && RenderModel(sound) == 0,
          "a model call takes a sound handle whose low 17 bits name a live model");

    // Setters.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    Check("M-nan",
          SetModelPosition(x, nan, 0, 0) == -1 && SetModelScale(x, 1, inf, 1) == -1 &&
              SetModelRotation(x, 0, 0, nan) == -1 && SetModelAlphaRate(x, nan) == -1,
          "the float setters refuse NaN and infinities");
    ClearDrawTarget();
    RenderModel(x);
    Shot();
    Check("M-nan-kept", Px(120, 360) == white, "... and keep what they had");
    SetModelPosition(x, 300, 240, 0);
    SetModelRotation(x, 0, 0, 3.14159265f);
    ClearDrawTarget();
    RenderModel(x);
    Shot();
    Check("M-radians", Px(280, 260) != 0 && Px(320, 220) == 0,
          "SetModelRotation takes radians (pi turns it half round)");
    SetModelRotation(x, 0, 0, 0);
    SetModelAlphaRate(x, 0.5f);
    DrawAlone(x, 100, 100);
    const uint32_t half = Px(120, 360);
    SetModelAlphaRate(x, 2.0f);
    DrawAlone(x, 100, 100);
    const uint32_t over = Px(120, 360);
    SetModelAlphaRate(x, -1.0f);
    DrawAlone(x, 100, 100);
    const uint32_t under = Px(120, 360);
    SetModelAlphaRate(x, 1.0f);
    Check("M-alpha", Near(half, 0x808080, 12) && over == white && under == 0,
          "SetModelAlphaRate is opacity, clamped to 0..1");

    // Extents.
    VEC3 high{}, low{};
    const int extents = ComputeModelExtents(x, &high, &low);
    Check("M-extents", extents == 0 && high.x == 100 && high.y == 100 && low.x == 0 && low.y == 0,
          "ComputeModelExtents: maximum first, the box as the file places the model");
    Check("M-extents-null", ComputeModelExtents(x, nullptr, nullptr) == 0, "either pointer may be null");
    Check("M-extents-placed", ComputeModelExtents(x, &high, nullptr) == 0 && high.x == 100,
          "a later placement does not move the box");

    // Textures.
    Check("M-tex-relative", Near(DrawnAt("models/relative.x"), 0xFF0000),
          "a texture path relative to the model's folder, its backslash escaped in the text X file");
    Check("M-tex-missing", DrawnAt("models/missing.x") == white && LogHas("gone.bmp"),
          "a missing texture is drawn white, named in the log; the model loads");
    Check("M-tex-unreadable",
          DrawnAt("models/unreadable.x") == white && LogHas("junk.png は画像として読み込めませんでした ("),
          "a texture that reads as no picture is drawn white, named with why");
    Check("M-tex-far", DrawnAt("models/far.x") == white && LogHas("C:\\Users\\me\\blue.bmp"),
          "another machine's absolute path draws white and is named, though the file is beside the model");
    Bmp24("blue.bmp", 8, 8, [](int, int) { return 0x0000FFu; });
    Check("M-tex-bare", Near(DrawnAt("models/far.x"), 0x0000FF),
          "... and is taken by its bare name in the current folder");

    // Texture filters: point draws only the two colours of a two-pixel texture, linear blends them.
    auto blended = [](int halves, int mode) {
        SetModelTextureFilter(halves, 0, mode);
        SetModelScale(halves, 4, 4, 4);
        DrawAlone(halves, 100, 60);
        int mixed = 0;
        for (int px = 102; px < 480; ++px) {
            const uint32_t c = Px(px, 415);
            mixed += (c >> 16 & 255) > 48 && (c >> 8 & 255) > 48;
        }
        return mixed;
    };
    const int halves = LoadModel("models/halves.x");
    Check("M-filter",
          halves != -1 && blended(halves, 0) == 0 && blended(halves, 1) > 0 && SetModelTextureFilter(halves, 0, 2) == 0,
          "SetModelTextureFilter: 0 point, 1 linear, 2 anisotropic");
    Check("M-filter-refused", SetModelTextureFilter(halves, 0, 3) == -1 && SetModelTextureFilter(halves, 1, 0) == -1,
          "other modes and texture numbers give -1");
    DeleteModel(halves);

    // Light: a triangle of legs 1 scaled 100 is lit as one of legs 100.
    EnableLighting(1);
    const int unit = LoadModel("unit.x");
    SetModelScale(unit, 100, 100, 100);
    DrawAlone(unit, 100, 100);
    const uint32_t scaled = Px(120, 360);
    DrawAlone(x, 100, 100);
    Check("M-scale-lit", scaled != 0 && scaled == Px(120, 360), "a model's scale does not change how it is lit");
    EnableLighting(0);
    DeleteModel(unit);

    // Handles.
    const size_t quiet = Log().size();
    Check("M-bad-handles",
          RenderModel(-1) == -1 && RenderModel(0x10000000 | 999) == -1 && SetModelPosition(0x08000000, 0, 0, 0) == -1 &&
              DeleteModel(-5) == -1 && RenderModel(x | 0x10000) == -1 && Log().size() == quiet,
          "a bad handle gives -1 without a log line");
    Check("M-handle-bits", RenderModel(x | 0x00FE0000) == 0,
          "the model calls look at the type bits and the low 17 only");
    DeleteModel(x);
    Check("M-stale", RenderModel(x) == -1 && Log().size() == quiet, "a deleted model's handle gives -1, no log line");
    const int last = LoadModel("tri.x");
    DeleteModel(last);
    const int next = LoadModel("tri.x");
    Check("M-handle-again", next != -1 && next == last,
          "a deleted model's handle names the next model when it was made last");

    EndLibrary();
}

static void NoModels(const char *how) {
    Check("M-none-load", LoadModel("tri.x") == -1 && LogHas("tri.x"), how);
    Check("M-none-calls",
          RenderModel(0x10000000) == -1 && SetModelPosition(0x10000000, 0, 0, 0) == -1 &&
              DeleteModel(0x10000000) == -1 && ComputeModelExtents(0x10000000, nullptr, nullptr) == -1,
          "every model call returns -1");
}

int main(int argc, char **argv) {
    g_phase = argc > 1 ? argv[1] : "hw";
    Files();
    if (g_phase == "pre") Pre();
    else if (g_phase == "hw") Hardware();
    else if (g_phase == "sw") {
        Start(true);
        NoModels("on the software renderer LoadModel gives -1 and logs why");
        EndLibrary();
    } else if (g_phase == "no3d") {
        setenv("KELMOR_NO_3D", "1", 1);
        Start(false);
        NoModels("with KELMOR_NO_3D=1 LoadModel gives -1 and logs why");
        EndLibrary();
    }
    std::printf("%s: %d checked, %d failed\n", g_phase.c_str(), g_checked, g_failed);
    return g_failed ? 1 : 0;
}
