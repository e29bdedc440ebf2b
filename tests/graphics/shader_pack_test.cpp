// The shader pack loader and shader selection on synthetic packs.
#include "render_fixture.h"

#include "library/graphics/device.h"

#include "library/graphics/graphics_state.h"
#include "library/graphics/shader_pack.h"
#include "tools/lz/lz_encoder.h"
#include "tools/shaderpack/shader_pack_writer.h"

#include <cstring>
#include <functional>

namespace {

class ShaderPackTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A pack loaded by an earlier test would otherwise stay, because LoadShaderPack keeps a
        // pack that is already loaded and does not read the embedded block again.
        FreeShaderPack();
        // With this flag at zero both select functions return 0 and make no device call, as
        // NothingIsSelectedWithoutProgrammableShaders shows.
        g_graphics.deviceState.programmableShaders = 1;
        // One declaration per table position, told apart by their pointers.
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
        // All entries share the same elements, so only their pointers differ; a test finds which
        // table position a selection used by comparing the device's declaration with
        // vertexDecls[i].
        for (int i = 0; i < 57; ++i)
            ASSERT_EQ(dev->CreateVertexDeclaration(elements, &g_graphics.deviceState.vertexDecls[i]), D3D_OK);
    }
    void TearDown() override {
        FreeShaderPack();
        // Drops the registration of the fixture's block, whose bytes go away with the fixture.
        SetEmbeddedShaderPack(nullptr, 0);
        g_graphics.deviceState.programmableShaders = 0;
        // The device's current declaration is cleared before the table entries are released and
        // nulled, so the next SetUp starts from an empty table.
        dev->SetVertexDeclaration(nullptr);
        for (IDirect3DVertexDeclaration9 *&d : g_graphics.deviceState.vertexDecls)
            if (d) {
                d->Release();
                d = nullptr;
            }
        RenderTest::TearDown();
    }

    // Wraps one archive entry into an embedded block and registers it. The bytes live in the block
    // member, so the pointer handed over stays valid for the rest of the test. Passing another
    // name builds an archive whose entry the loader should not find.
    void UsePack(const std::vector<uint8_t> &entry, const char *name = SHADERPACK_ENTRY_NAME) {
        block = BuildEmbeddedShaderPack(entry, name);
        SetEmbeddedShaderPack(block.data(), block.size());
    }
    // Pairs each number with synthetic code of the given kind that carries that number, so
    // NumberIn can later read back which shader was created from it.
    static std::vector<PackShader> Shaders(bool pixel, std::initializer_list<int> numbers) {
        std::vector<PackShader> out;
        for (int n : numbers) out.push_back(PackShader{n, SyntheticShaderCode(pixel, n)});
        return out;
    }
    void UseStandardPack() {
        // Five vertex and two pixel shaders with gaps between them, so numbers without code, such
        // as vertex 1 or pixel 0, can be checked too.
        UsePack(BuildShaderPackEntry(Shaders(false, {0, 7, 2048, 8192 + 2048 + 3, 98303}), Shaders(true, {1, 27647})));
    }
    // The number a created shader carries in its comment token.
    template <typename S> static int NumberIn(S *shader) {
        // The first GetFunction call, with a null buffer, only reports the size in bytes, and the
        // second fills the words. Word 2 is returned as the number, or -1 when the code is too
        // short to hold it.
        UINT size = 0;
        shader->GetFunction(nullptr, &size);
        std::vector<DWORD> code(size / 4);
        shader->GetFunction(code.data(), &size);
        return code.size() > 2 ? (int)code[2] : -1;
    }

    // Backing store for the registered embedded block; it must outlive every load in the test.
    std::vector<uint8_t> block;
};

TEST_F(ShaderPackTest, LoadingPointsEveryPresentNumberAtItsCode) {
    UseStandardPack();
    ASSERT_EQ(LoadShaderPack(), 1);
    const uint8_t *code = g_graphics.shaderPack.pack + SHADERPACK_CODE_AT;
    // Vertex shaders first in number order, then pixel shaders; 16 bytes each.
    const int vertex[] = {0, 7, 2048, 8192 + 2048 + 3, 98303};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g_graphics.shaderPack.vertexCode[vertex[i]], code + 16 * i) << vertex[i];
    EXPECT_EQ(g_graphics.shaderPack.pixelCode[1], code + 16 * 5);
    EXPECT_EQ(g_graphics.shaderPack.pixelCode[27647], code + 16 * 6);
    // Numbers missing from the pack keep null code pointers in both tables.
    EXPECT_EQ(g_graphics.shaderPack.vertexCode[1], nullptr);
    EXPECT_EQ(g_graphics.shaderPack.pixelCode[0], nullptr);
    const uint8_t *pack = g_graphics.shaderPack.pack;
    EXPECT_EQ(LoadShaderPack(), 1);  // already loaded: kept
    EXPECT_EQ(g_graphics.shaderPack.pack, pack);
}

TEST_F(ShaderPackTest, SelectingTwiceCreatesAndSetsOnce) {
    UseStandardPack();
    ASSERT_EQ(LoadShaderPack(), 1);
    // Only calls made after Record are returned by Calls, so the load itself is not counted.
    Record();
    EXPECT_EQ(SelectVertexShader(7), 1);
    // The second select of the same number makes no device call, so each kind has one create and
    // one set in all.
    EXPECT_EQ(SelectVertexShader(7), 1);
    EXPECT_EQ(SelectPixelShader(1), 1);
    EXPECT_EQ(SelectPixelShader(1), 1);
    std::vector<std::string> calls = Calls();
    EXPECT_EQ(CountOf(calls, "CreateVertexShader"), 1);
    EXPECT_EQ(CountOf(calls, "SetVertexShader"), 1);
    EXPECT_EQ(CountOf(calls, "SetVertexDeclaration"), 1);
    EXPECT_EQ(CountOf(calls, "CreatePixelShader"), 1);
    EXPECT_EQ(CountOf(calls, "SetPixelShader"), 1);
    IDirect3DVertexShader9 *vs = nullptr;
    dev->GetVertexShader(&vs);
    ASSERT_NE(vs, nullptr);
    EXPECT_EQ(NumberIn(vs), 7);
    vs->Release();
    IDirect3DPixelShader9 *ps = nullptr;
    dev->GetPixelShader(&ps);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(NumberIn(ps), 1);
    ps->Release();
    IDirect3DVertexDeclaration9 *decl = nullptr;
    dev->GetVertexDeclaration(&decl);
    // Number 7 has bit 11 clear and 7 / 8192 = 0, giving layout 0 and declaration index 0 x 9 + 1
    // = 1.
    EXPECT_EQ(decl, g_graphics.deviceState.vertexDecls[1]);
    if (decl) decl->Release();
}

TEST_F(ShaderPackTest, ANumberWithoutCodeLeavesTheCurrentShader) {
    UseStandardPack();
    ASSERT_EQ(LoadShaderPack(), 1);
    ASSERT_EQ(SelectVertexShader(0), 1);
    // Kept so the test can check that the failed selects below leave this shader in the render
    // state.
    IDirect3DVertexShader9 *current = g_graphics.renderState.vertexShader;
    Record();
    EXPECT_EQ(SelectVertexShader(1), 0);
    EXPECT_EQ(SelectPixelShader(2), 0);
    // A negative number and the table sizes themselves fall outside both tables; like numbers
    // without code they return 0 with no device call.
    EXPECT_EQ(SelectVertexShader(-1), 0);
    EXPECT_EQ(SelectVertexShader(SHADERPACK_VERTEX_COUNT), 0);
    EXPECT_EQ(SelectPixelShader(SHADERPACK_PIXEL_COUNT), 0);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(g_graphics.renderState.vertexShader, current);
}

TEST_F(ShaderPackTest, ReleasedObjectsAreCreatedAgainFromTheKeptCode) {
    UseStandardPack();
    ASSERT_EQ(LoadShaderPack(), 1);
    ASSERT_EQ(SelectVertexShader(2048), 1);
    ASSERT_EQ(SelectPixelShader(27647), 1);
    Record();
    // ReleaseShaderObjects unsets both shaders on the device and drops the created objects but
    // keeps the code pointers, so a later select creates the objects again from the same code.
    ReleaseShaderObjects();
    std::vector<std::string> calls = Calls();
    EXPECT_EQ(CountOf(calls, "SetVertexShader(null)"), 1);
    EXPECT_EQ(CountOf(calls, "SetPixelShader(null)"), 1);
    EXPECT_EQ(g_graphics.renderState.vertexShader, nullptr);
    EXPECT_EQ(g_graphics.shaderPack.vertexShaders[2048], nullptr);
    EXPECT_NE(g_graphics.shaderPack.vertexCode[2048], nullptr);
    Record();
    EXPECT_EQ(SelectVertexShader(2048), 1);
    EXPECT_EQ(SelectPixelShader(27647), 1);
    calls = Calls();
    EXPECT_EQ(CountOf(calls, "CreateVertexShader"), 1);
    EXPECT_EQ(CountOf(calls, "CreatePixelShader"), 1);
    EXPECT_EQ(NumberIn(g_graphics.shaderPack.vertexShaders[2048]), 2048);
}

TEST_F(ShaderPackTest, FailedCreationReturnsZeroAndIsTriedAgainLater) {
    UseStandardPack();
    ASSERT_EQ(LoadShaderPack(), 1);
    // CreateVertexShader is made to fail here. The slot stays null instead of holding a failed
    // object, so the next select of 7 creates it and returns 1.
    D3D9TestFailCall("CreateVertexShader", 1);
    EXPECT_EQ(SelectVertexShader(7), 0);
    EXPECT_EQ(g_graphics.shaderPack.vertexShaders[7], nullptr);
    EXPECT_EQ(SelectVertexShader(7), 1);
}

TEST_F(ShaderPackTest, NothingIsSelectedWithoutProgrammableShaders) {
    UseStandardPack();
    ASSERT_EQ(LoadShaderPack(), 1);
    // Switched off only after a successful load, so just the select path is tested.
    g_graphics.deviceState.programmableShaders = 0;
    Record();
    EXPECT_EQ(SelectVertexShader(7), 0);
    EXPECT_EQ(SelectPixelShader(1), 0);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ShaderPackTest, DeclarationFollowsTheTangentBitAndTheSkinningKind) {
    struct Case {
        int number, index;
    };
    // layout = bit 11 x 3 + (n / 8192) mod 3; position layout x 9 + 1.
    // clang-format off
    const Case cases[] = {{0, 1},          {2047, 1},         {2048, 28},         {8192, 10},
                          {16384, 19},     {24576, 1},        {8192 + 2048, 37},  {16384 + 2048 + 5, 46},
                          // clang-format on
                          {0x6000 + 4096, 1}};
    // 16384 + 2048 + 5 has bit 11 set and 18437 / 8192 = 2, so layout 1 x 3 + 2 = 5 and index 5 x
    // 9 + 1 = 46. 24576 / 8192 = 3 wraps to 0 mod 3, giving index 1, and 0x6000 + 4096 has bit 11
    // clear with 28672 / 8192 = 3, also index 1.
    for (const Case &c : cases) EXPECT_EQ(ShaderDeclarationIndex(c.number), c.index) << c.number;

    UseStandardPack();
    ASSERT_EQ(LoadShaderPack(), 1);
    // 10243 has bit 11 set and 10243 / 8192 = 1, so layout 4 and index 4 x 9 + 1 = 37; selecting
    // it must leave declaration 37 in the render state.
    ASSERT_EQ(SelectVertexShader(8192 + 2048 + 3), 1);
    EXPECT_EQ(g_graphics.renderState.vertexDecl, g_graphics.deviceState.vertexDecls[37]);
}

// One malformed input: a label printed when the load does not fail, and a function that builds the
// embedded block.
struct BrokenPack {
    const char *what;
    std::function<std::vector<uint8_t>()> make;  // the embedded block
};

class BrokenPackTest : public ShaderPackTest, public ::testing::WithParamInterface<int> {};

// Each entry breaks a different check: the entry name, code reaching past the entry, a code size
// that is not a whole number of 4-byte tokens, a pack too short for its tables, a block cut in
// half, and LZ data that does not unpack to an archive.
const BrokenPack kBroken[] = {
    // clang-format off
    {"entry name", [] { return BuildEmbeddedShaderPack(BuildShaderPackEntry({{0, SyntheticShaderCode(false, 0)}}, {}), "Other.bin"); }},
    {"code past the end", [] { return BuildEmbeddedShaderPack(BuildShaderPackEntry({{0, SyntheticShaderCode(false, 0)}}, {}, 20)); }},
    {"size not whole tokens", [] { return BuildEmbeddedShaderPack(BuildShaderPackEntry({{0, SyntheticShaderCode(false, 0)}, {1, SyntheticShaderCode(false, 1)}}, {}, 6)); }},
    {"pack shorter than its tables", [] { return BuildEmbeddedShaderPack(std::vector<uint8_t>(1000, 0)); }},
    {"truncated block",
     [] {
         std::vector<uint8_t> b = BuildEmbeddedShaderPack(BuildShaderPackEntry({{0, SyntheticShaderCode(false, 0)}}, {}));
         // Halving the size cuts the compressed block, so it cannot be unpacked in full.
         b.resize(b.size() / 2);
         return b;
     }},
    {"not an archive", [] {
         // clang-format on
         std::vector<uint8_t> junk(4096, 0x5A);
         // A valid LZ block whose unpacked bytes are all 0x5A, so decompression succeeds but no
         // archive is found.
         return EncodeLzBlock(junk.data(), junk.size());
     }},
};

// A failed load must leave no pack, no archive image and no code pointers behind, and a later
// select must return 0.
TEST_P(BrokenPackTest, LoadingFailsCleanly) {
    const BrokenPack &c = kBroken[GetParam()];
    block = c.make();
    SetEmbeddedShaderPack(block.data(), block.size());
    EXPECT_EQ(LoadShaderPack(), 0) << c.what;
    EXPECT_EQ(g_graphics.shaderPack.pack, nullptr);
    EXPECT_EQ(g_graphics.shaderPack.archiveImage, nullptr);
    EXPECT_EQ(g_graphics.shaderPack.vertexCode[0], nullptr);
    EXPECT_EQ(SelectVertexShader(0), 0);
}

// One test instance per kBroken entry, indexed from 0 to the entry count minus 1.
INSTANTIATE_TEST_SUITE_P(Packs, BrokenPackTest, ::testing::Range(0, (int)(sizeof kBroken / sizeof kBroken[0])));

// With no block registered the loader has nothing to read and returns 0.
TEST_F(ShaderPackTest, NoEmbeddedPackFails) {
    SetEmbeddedShaderPack(nullptr, 0);
    EXPECT_EQ(LoadShaderPack(), 0);
}

}  // namespace
