// Model files through LoadModel: an X file (text and binary), an MQO file and a PMD file of one
// cube each draw on the Direct3D stand-in the pixels of the same cube built as read data here.
#include "library/base/path.h"
#include "library/base/stream.h"
#include "library/model/model_readers.h"
#include "library/model/model_texture.h"
#include "model/load_data_fixture.h"
#include "model/model_device_fixture.h"
#include "model/model_fixture.h"
#include "model/pmd_fixture.h"
#include "model/x_fixture.h"

#include <cstdio>
#include <filesystem>
#include <map>

namespace {

// Corners of a cube (bit 0 x, bit 1 y, bit 2 z), each its own colour.
const uint32_t kCorner[8] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u,
                             0xFF00FFFFu, 0xFFFF00FFu, 0xFFFFFFFFu, 0xFF808080u};

float Channel(uint32_t argb, int shift) { return (float)((argb >> shift) & 255) / 255.0f; }

class ModelReaderDrawTest : public ModelScreenTest {
protected:
    // The cube as read data: one frame, one mesh of six quads in one material, with the corner
    // colours when `coloured`, skinned to a bone frame when `bone` is given.
    std::vector<uint32_t> Expected(const char *frameName, bool coloured, const char *bone = nullptr) {
        ReadData data;
        MODELLOADFRAME *frame = AddModelLoadFrame(data.get(), frameName, nullptr);
        MODELLOADFRAME *boneFrame = bone ? AddModelLoadFrame(data.get(), bone, nullptr) : nullptr;
        MODELLOADMESH *mesh = AddModelLoadMesh(data.get(), frame);
        SetPositions(data.get(), mesh, CubePositions(1.0f));
        SetFaces(data.get(), mesh, OutwardCubeQuads());
        if (coloured) SetColours(data.get(), mesh, std::vector<uint32_t>(kCorner, kCorner + 8));
        mesh->materialCount = 1;
        mesh->materials[0] = AddModelLoadMaterial(data.get(), "m");
        if (boneFrame) {
            std::vector<std::pair<int, float>> all;
            for (int i = 0; i < 8; ++i) all.push_back({i, 1.0f});
            AddWeight(data.get(), mesh, boneFrame->index, all);
        }
        const int base = ConvertModelLoadData(data.get(), "");
        EXPECT_NE(base, -1);
        return Draw(Model(base));
    }

    std::vector<uint32_t> Draw(int model) {
        EXPECT_NE(model, -1);
        ClearDrawTarget();
        PlaceModel(model, VEC3{0.5f, 0.7f, 0.1f}, VEC3{40, 40, 40}, VEC3{160.3f, 119.6f, 0});
        EXPECT_EQ(RenderModel(model), 0);
        std::vector<uint32_t> pixels = Screen();
        DeleteModel(model);
        return pixels;
    }

    std::vector<uint32_t> Load(const std::string &name, const std::string &bytes) {
        WriteFile(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        return Draw(LoadModel(name.c_str()));
    }
};

std::vector<XNode> XCube() {
    std::vector<double> positions, faces{6}, colours{8};
    for (const VEC3 &p : CubePositions(1.0f)) positions.insert(positions.end(), {p.x, p.y, p.z});
    for (const auto &q : OutwardCubeQuads()) {
        faces.push_back(4);
        faces.insert(faces.end(), q.begin(), q.end());
    }
    XNode mesh = XObj("Mesh");
    mesh.Ints({8}).Floats(positions).Ints(faces);
    XNode vc = XObj("MeshVertexColors").Ints({8});
    for (int i = 0; i < 8; ++i)
        vc.Ints({(double)i}).Floats({Channel(kCorner[i], 16), Channel(kCorner[i], 8), Channel(kCorner[i], 0), 1});
    mesh.Child(vc);
    return {XObj("Frame", "Root").Child(mesh)};
}

TEST_F(ModelReaderDrawTest, XFilesDrawAsTheirReadData) {
    const std::vector<uint32_t> expected = Expected("Root", true);
    EXPECT_EQ(Mismatches(Load("cube.x", XText(XCube())), expected), 0);
    const std::vector<uint32_t> binary = Load("cube_bin.x", XBinary(XCube(), true));
    SavePicture("x-cube.png", binary);
    EXPECT_EQ(Mismatches(binary, expected), 0);
}

// A cube of the half size with one lit material (some emissive, so that unlit faces show too).
std::vector<XNode> XLitCube(double half) {
    std::vector<double> positions, faces{6};
    for (const VEC3 &p : CubePositions((float)half)) positions.insert(positions.end(), {p.x, p.y, p.z});
    for (const auto &q : OutwardCubeQuads()) {
        faces.push_back(4);
        faces.insert(faces.end(), q.begin(), q.end());
    }
    XNode mesh = XObj("Mesh");
    mesh.Ints({8}).Floats(positions).Ints(faces);
    mesh.Child(XObj("MeshMaterialList")
                   .Ints({1, 6, 0, 0, 0, 0, 0, 0})
                   .Child(XObj("Material").Floats({0.8, 0.6, 0.4, 1, 5, 0, 0, 0, 0.1, 0.1, 0.1})));
    return {XObj("Frame", "Root").Child(mesh)};
}

TEST_F(ModelReaderDrawTest, LitCubeIsLitAlikeAtEveryScale) {
    EnableLighting(1);
    // clang-format off
    WriteFile("small.x", [] { std::string t = XText(XLitCube(1)); return std::vector<uint8_t>(t.begin(), t.end()); }());
    WriteFile("large.x", [] { std::string t = XText(XLitCube(30)); return std::vector<uint8_t>(t.begin(), t.end()); }());
    // clang-format on
    auto draw = [&](const char *file, float scale) {
        const int model = LoadModel(file);
        EXPECT_NE(model, -1);
        ClearDrawTarget();
        PlaceModel(model, VEC3{0.5f, 0.7f, 0.1f}, VEC3{scale, scale, scale}, VEC3{160, 120, 0});
        EXPECT_EQ(RenderModel(model), 0);
        std::vector<uint32_t> pixels = Screen();
        DeleteModel(model);
        return pixels;
    };
    const std::vector<uint32_t> scaled = draw("small.x", 30), plain = draw("large.x", 1);
    SavePicture("lit-cube-scaled.png", scaled);
    // The faces turned to the light are lit well past their emissive 0x19 at either scale.
    int bright = 0, differing = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        bright += (plain[i] >> 16 & 255) > 0x60;
        for (int shift : {0, 8, 16}) {
            int d = (int)(scaled[i] >> shift & 255) - (int)(plain[i] >> shift & 255);
            if (d > 1 || d < -1) {
                ++differing;
                break;
            }
        }
    }
    EXPECT_GT(bright, 500);
    EXPECT_EQ(differing, 0);
}

TEST_F(ModelReaderDrawTest, MqoFileDrawsAsItsReadData) {
    std::string file = "Metasequoia Document\r\nFormat Text Ver 1.0\r\nObject \"cube\" {\r\n\tvertex 8 {\r\n";
    char line[128];
    for (const VEC3 &p : CubePositions(1.0f)) {
        std::snprintf(line, sizeof line, "\t\t%g %g %g\r\n", p.x, p.y, -p.z);  // the reader negates z
        file += line;
    }
    file += "\t}\r\n\tface 6 {\r\n";
    for (const auto &q : OutwardCubeQuads()) {
        std::snprintf(line, sizeof line, "\t\t4 V(%d %d %d %d) COL(", q[0], q[1], q[2], q[3]);
        file += line;
        for (int k = 0; k < 4; ++k) {
            const uint32_t c = kCorner[q[k]];  // ARGB -> the file's ABGR
            std::snprintf(line, sizeof line, "%u%s", (c & 0xFF00FF00u) | (c >> 16 & 0xFF) | (c & 0xFF) << 16,
                          k < 3 ? " " : ")\r\n");
            file += line;
        }
    }
    file += "\t}\r\n}\r\nEof\r\n";
    const std::vector<uint32_t> got = Load("cube.mqo", file);
    SavePicture("mqo-cube.png", got);
    EXPECT_EQ(Mismatches(got, Expected("cube", true)), 0);
}

TEST_F(ModelReaderDrawTest, PmdFileDrawsAsItsReadData) {
    PmdFile pmd;
    for (const VEC3 &p : CubePositions(1.0f)) pmd.vertices.push_back({{p.x, p.y, p.z}});
    for (const auto &q : OutwardCubeQuads())
        pmd.indices.insert(pmd.indices.end(), {(uint16_t)q[0], (uint16_t)q[1], (uint16_t)q[2], (uint16_t)q[0],
                                               (uint16_t)q[2], (uint16_t)q[3]});
    PmdMaterial m;
    m.corners = 36;
    pmd.materials = {m};
    pmd.bones = {{"center"}};
    const std::vector<uint32_t> got = Load("cube.pmd", pmd.Bytes());
    SavePicture("pmd-cube.png", got);
    EXPECT_EQ(Mismatches(got, Expected("Mesh", false, "center")), 0);
}

TEST_F(ModelReaderDrawTest, DamagedFilesLeaveNoModelBehind) {
    PlatformTestTakeDebugOutput();
    const std::pair<const char *, std::string> files[] = {
        {"bad.x", "xof 0302txt 0032\nFrame A { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,5;; } }\n"},
        {"bad.mqo", "Metasequoia Document\r\nFormat Text Ver 1.0\r\nObject \"o\" {\r\n\tvertex 1 (\r\n}\r\n"},
        {"bad.pmd", std::string("Pmd") + std::string("\xcd\xcc\x8c\x3f", 4)},
    };
    for (const auto &[name, bytes] : files) {
        WriteFile(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        EXPECT_EQ(LoadModel(name), -1) << name;
    }
    const std::string log = PlatformTestTakeDebugOutput();
    for (const char *prefix : {"Load XFile : ", "MQO Load Error : ", "PMD Load Error : "})
        EXPECT_NE(log.find(prefix), std::string::npos) << prefix;
    EXPECT_EQ(g_modelSystem.bases.entries, nullptr);
}

// A textured triangle of one material whose TextureFilename is `texture` as the file holds it.
std::vector<XNode> XTexturedTriangle(const std::string &texture) {
    XNode mesh = XObj("Mesh");
    mesh.Ints({3}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).Ints({1, 3, 0, 1, 2});
    mesh.Child(XObj("MeshMaterialList")
                   .Ints({1, 1, 0})
                   .Child(XObj("Material")
                              .Floats({1, 1, 1, 1, 5, 0, 0, 0, 0, 0, 0})
                              .Child(XObj("TextureFilename").Str(texture))));
    mesh.Child(XObj("MeshTextureCoords").Ints({3}).Floats({0, 0, 1, 0, 0, 1}));
    return {XObj("Frame", "Root").Child(mesh)};
}

// The colour drawn most among the pixels a model covers (the background left out), or 0 when it
// covers none.
uint32_t MostDrawn(const std::vector<uint32_t> &pixels, uint32_t background) {
    std::map<uint32_t, int> counts;
    for (uint32_t c : pixels)
        if (c != background) ++counts[c];
    uint32_t most = 0;
    int best = 0;
    for (const auto &[colour, n] : counts)
        if (n > best) most = colour, best = n;
    return most;
}

TEST_F(ModelReaderDrawTest, TextureNamesAsExportersWriteThemAndMissingTextures) {
    // The models stand in a folder of their own with their textures under it; the same names
    // here, in the current folder, hold another colour, so a path read wrong draws that one.
    for (const char *folder : {"art", "models", "models/art"}) std::filesystem::create_directory(dir_ / folder);
    auto solid = [](int side, uint8_t r, uint8_t g, uint8_t b) {
        PngSpec spec;
        spec.width = spec.height = side;
        for (int i = 0; i < side * side; ++i) spec.pixels.insert(spec.pixels.end(), {r, g, b});
        return EncodePng(spec);
    };
    WriteFile("models/art/tex.png", solid(4, 255, 0, 0));
    WriteFile("art/tex.png", solid(4, 0, 255, 0));
    constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kWhite = 0xFFFFFF;
    // The colour the model draws its texture in.
    auto drawn = [&](const char *name, const std::string &bytes) -> uint32_t {
        WriteFile(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        const int model = LoadModel(name);
        EXPECT_NE(model, -1) << name;
        if (model == -1) return 0;
        ClearDrawTarget();
        PlaceModel(model, VEC3{0, 3.1415927f, 0}, VEC3{100, 100, 100}, VEC3{200, 60, 0});  // turned to face the eye
        EXPECT_EQ(RenderModel(model), 0);
        const uint32_t colour = MostDrawn(Screen(), kBackground);
        DeleteModel(model);
        return colour;
    };
    PlatformTestTakeDebugOutput();
    // The text form escapes a backslash as two; a name written with one or with "/" reads alike.
    EXPECT_EQ(drawn("models/escaped.x", XText(XTexturedTriangle("art\\\\tex.png"))), kRed);
    EXPECT_EQ(drawn("models/single.x", XText(XTexturedTriangle("art\\tex.png"))), kRed);
    EXPECT_EQ(drawn("models/slash.x", XText(XTexturedTriangle("art/tex.png"))), kRed);
    EXPECT_EQ(drawn("models/binary.x", XBinary(XTexturedTriangle("art\\tex.png"))), kRed);
    // An absolute path that opens is read as it is.
    char here[PATH_BUFFER_SIZE];
    GetDataFileDir(here);
    const std::string absolute = std::string(here) + "\\art\\tex.png";
    EXPECT_EQ(drawn("models/absolute.x", XBinary(XTexturedTriangle(absolute))), kGreen) << absolute;
    EXPECT_EQ(PlatformTestTakeDebugOutput().find("Error"), std::string::npos);

    // A texture that is not there: logged by name, drawn white, and the model loads.
    EXPECT_EQ(drawn("models/missing.x", XText(XTexturedTriangle("art\\\\gone.png"))), kWhite);
    std::string log = PlatformTestTakeDebugOutput();
    EXPECT_NE(log.find("Load Texture Error : カラーチャンネル画像ファイル "), std::string::npos) << log;
    EXPECT_NE(log.find("art\\gone.png の読み込みに失敗しました"), std::string::npos) << log;
    // Two separators in a row make no full path: the name is looked for as it stands, here.
    EXPECT_EQ(drawn("models/doubled.x", XBinary(XTexturedTriangle("art\\\\tex.png"))), kGreen);

    // A path from the exporter's machine that does not open here is tried by its bare name in the
    // current folder only, not beside the model: such a model draws white and names the texture.
    WriteFile("models/tex.png", solid(4, 0, 0, 255));
    for (const char *texture : {"C:\\\\work\\\\tex.png", "C:/work/tex.png"}) {
        EXPECT_EQ(drawn("models/other.x", XText(XTexturedTriangle(texture))), kWhite) << texture;
        log = PlatformTestTakeDebugOutput();
        EXPECT_NE(log.find("tex.png の読み込みに失敗しました"), std::string::npos) << log;
    }
    WriteFile("tex.png", solid(4, 0, 255, 0));
    EXPECT_EQ(drawn("models/other.x", XText(XTexturedTriangle("C:/work/tex.png"))), kGreen)
        << "the bare name in the current folder";

    // An empty file is refused with its reason.
    WriteFile("empty.x", {});
    EXPECT_EQ(LoadModel("empty.x"), -1);
    EXPECT_NE(PlatformTestTakeDebugOutput().find("モデルファイル empty.x は空です ( 0 バイト )"), std::string::npos);
    EXPECT_EQ(g_modelSystem.bases.used + g_modelSystem.models.used, 0);
}

}  // namespace
