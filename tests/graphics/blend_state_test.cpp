// The state compiler's prepared stage setups and the blocks it builds, as tables written from
// the blend-mode list and the stage-setup list.
#include "render_fixture.h"

#include <map>

namespace {

// Turns a texture-stage argument into the short code the expected tables use: "~T" is the
// complemented texture, and any other value prints as "?" and its number, so a mismatch shows the
// raw argument.
std::string ArgText(int a) {
    switch (a) {
    case D3DTA_DIFFUSE: return "D";
    case D3DTA_CURRENT: return "C";
    case D3DTA_TEXTURE: return "T";
    case D3DTA_TFACTOR: return "F";
    case D3DTA_SPECULAR: return "S";
    case D3DTA_TEXTURE | D3DTA_COMPLEMENT: return "~T";
    default: return "?" + std::to_string(a);
    }
}

// Writes one operation over its two arguments, so that MODULATE2X of texture and diffuse reads
// "T*Dx2". A disabled stage reads "off", and BLENDCURRENTALPHA reads "lerp(a1,a2)".
std::string OpText(int op, int a1, int a2) {
    switch (op) {
    case D3DTOP_DISABLE: return "off";
    case D3DTOP_SELECTARG1: return ArgText(a1);
    case D3DTOP_SELECTARG2: return ArgText(a2);
    case D3DTOP_MODULATE: return ArgText(a1) + "*" + ArgText(a2);
    case D3DTOP_MODULATE2X: return ArgText(a1) + "*" + ArgText(a2) + "x2";
    case D3DTOP_MODULATE4X: return ArgText(a1) + "*" + ArgText(a2) + "x4";
    case D3DTOP_ADD: return ArgText(a1) + "+" + ArgText(a2);
    case D3DTOP_SUBTRACT: return ArgText(a1) + "-" + ArgText(a2);
    case D3DTOP_BLENDCURRENTALPHA: return "lerp(" + ArgText(a1) + "," + ArgText(a2) + ")";
    default: return "op" + std::to_string(op);
    }
}

// Writes the colour operation, then "/", then the alpha operation. It is a template so that it can
// take both the stages of a stage-setup entry and the stages of a built block.
template <typename Stage> std::string StageText(const Stage &s) {
    return OpText(s.colourOp, s.colourArg1, s.colourArg2) + "/" + OpText(s.alphaOp, s.alphaArg1, s.alphaArg2);
}

// An entry with no stages gives "", which is what ExpectedEntry returns for x 12 to 15.
std::string EntryText(const STAGESETUPENTRY &e) {
    std::string t;
    for (int i = 0; i < e.stageCount; ++i) t += (i ? " | " : "") + StageText(e.stages[i]);
    return t;
}

std::string BlockStagesText(const DRAWSTATEBLOCK &b) {
    std::string t;
    for (int i = 0; i < b.stageCount; ++i) t += (i ? " | " : "") + StageText(b.stages[i]);
    return t;
}

// The stage-setup list: entry 3 x + d.
std::string ExpectedEntry(int x, int d) {
    // x 12 to 15 are empty entries.
    if (x >= 12 && x < 16) return "";
    // x 4 to 7 have three or four stages, all with texture plus factor alpha first. d 1 inserts
    // "C/S*C", x 6 and 7 multiply the texture by diffuse, and x 5 and 7 add a last "C/D*C". For
    // example, x 7 with d 1 gives "D/T+F | C/S*C | T*D/T*C | C/D*C".
    if (x >= 4 && x < 8) {
        std::string t = "D/T+F";
        if (d == 1) t += " | C/S*C";
        t += std::string(" | ") + (x >= 6 ? "T*D" : "T") + "/" + (d == 0 ? "C*D" : "T*C");
        if (x == 5 || x == 7) t += " | C/D*C";
        return t;
    }
    // Only 0 to 3, 8 to 11 and 16 to 19 reach this point, so base is always 0 to 3. Column 0 is
    // for d 0, and column 1 is shared by d 1 and 2.
    int base = x % 8;
    bool complement = x >= 16;
    static const char *kSingle[4][2] = {{"T/D", "T/T"}, {"T/D", "T/T*D"}, {"T*D/D", "T*D/T"}, {"T*D/D", "T*D/T*D"}};
    std::string t = kSingle[base][d == 0 ? 0 : 1];
    // The "~" turns the first "T" into the complemented texture. For example, x 18 with d 2 gives
    // "~T*D/T".
    if (complement) t = "~" + t;
    if (x >= 8 && x < 12) t += " | lerp(C,F)/C";
    return t;
}

TEST(StageSetups, EveryEntryMatchesTheList) {
    // There are 20 setups with 3 alpha kinds each, so 60 entries, found at 3 x + d.
    for (int x = 0; x < 20; ++x)
        for (int d = 0; d < 3; ++d) {
            const STAGESETUPENTRY &e = g_stageSetups[3 * x + d];
            EXPECT_EQ(EntryText(e), ExpectedEntry(x, d)) << "x " << x << " d " << d;
            // In the four-stage setups, only the first stage reads texture coordinates 0 and every
            // later stage reads coordinates 1.
            if (x >= 4 && x < 8) {
                for (int i = 0; i < e.stageCount; ++i)
                    EXPECT_EQ(e.stages[i].texCoordIndex, i == 0 ? 0 : 1) << "x " << x << " d " << d << " stage " << i;
            }
        }
}

// The blend-mode list: destination, source, operation; -1 = blending off; 0 = on, factors left.
struct ModeRow {
    int dest, src, op;
    // variant picks the group of eight stage setups (x = 8 v + ...): 1 for mode 11, 2 for mode 10
    // and 0 otherwise.
    int variant;
};
// Indexed by mode 0 to 11. Modes 5, 6 and 9 repeat the rows of 2, 0 and 3.
const ModeRow kModes[12] = {
    {-1, -1, -1, 0},
    {D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, D3DBLENDOP_ADD, 0},
    {D3DBLEND_ONE, D3DBLEND_SRCALPHA, D3DBLENDOP_ADD, 0},
    {D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR, D3DBLENDOP_ADD, 0},
    {D3DBLEND_SRCCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0},
    {D3DBLEND_ONE, D3DBLEND_SRCALPHA, D3DBLENDOP_ADD, 0},
    {-1, -1, -1, 0},
    {0, 0, 0, 0},
    {D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0},
    {D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR, D3DBLENDOP_ADD, 0},
    {D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, D3DBLENDOP_ADD, 2},
    {D3DBLEND_SRCCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 1},
};

class CompilerTable : public ::testing::Test {
protected:
    // The cache is zeroed before each test, so every case starts from the same cached device
    // state.
    void SetUp() override { std::memset(&cache, 0, sizeof cache); }
    RENDERSTATECACHE cache;
    // The tests only compare this address with the texture that a built stage carries.
    IDirect3DBaseTexture9 *fakeTexture = reinterpret_cast<IDirect3DBaseTexture9 *>(0x1000);
};

TEST_F(CompilerTable, EveryBlendModeAlphaKindAndBrightnessCase) {
    cache.drawTexture = fakeTexture;
    // 12 modes, 3 kinds, 2 transparency flags, 2 brightness flags and 2 caps flags give 288
    // blocks. The second argument 1 marks a textured draw.
    for (int mode = 0; mode < 12; ++mode)
        for (int kind = 0; kind < 3; ++kind)
            for (int transparent = 0; transparent < 2; ++transparent)
                for (int bright = 0; bright < 2; ++bright)
                    for (int caps = 0; caps < 2; ++caps) {
                        SCOPED_TRACE("mode " + std::to_string(mode) + " kind " + std::to_string(kind) +
                                     " transparent " + std::to_string(transparent) + " bright " +
                                     std::to_string(bright) + " caps " + std::to_string(caps));
                        PENDINGBLEND p{mode, kind, transparent, bright};
                        DRAWSTATEBLOCK b;
                        int skip = -1;
                        BuildBlendStateBlock(p, 1, caps, cache, &b, &skip);
                        EXPECT_EQ(skip, 0);
                        const ModeRow &row = kModes[mode];
                        // The alpha kind counts only for transparent draws, and opaque ones use
                        // column 0.
                        int d = transparent ? kind : 0;
                        // Head: alpha test cuts key-colour textures; alpha textures blend in any mode,
                        // and where the blend reads no source alpha the test cuts their see-through
                        // texels on the texture's own alpha.
                        const bool alphaUnread =
                            mode == 4 || mode == 8 || mode == 9 || mode == 11 || (mode == 3 && !caps);
                        const bool cut = d == 2 && alphaUnread;
                        EXPECT_EQ(b.alphaTestEnable, d == 1 || cut ? 1 : 0);
                        EXPECT_EQ(b.alphaRef, 1);
                        EXPECT_EQ(b.alphaFunc, (int)D3DCMP_GREATEREQUAL);
                        // With blending off (modes 0 and 6), only alpha textures switch it on,
                        // with the usual source-alpha factors.
                        if (row.dest == -1) {
                            EXPECT_EQ(b.alphaBlendEnable, d == 2 ? 1 : 0);
                            if (d == 2) {
                                EXPECT_EQ(b.srcBlend, (int)D3DBLEND_SRCALPHA);
                                EXPECT_EQ(b.destBlend, (int)D3DBLEND_INVSRCALPHA);
                            } else {
                                EXPECT_EQ(b.srcBlend, -1);
                            }
                        } else if (row.dest == 0) {
                            EXPECT_EQ(b.alphaBlendEnable, 1);
                            EXPECT_EQ(b.srcBlend, -1);
                            EXPECT_EQ(b.destBlend, -1);
                            EXPECT_EQ(b.blendOp, -1);
                        } else if (mode == 3 && caps) {
                            EXPECT_EQ(b.alphaBlendEnable, 1);
                            EXPECT_EQ(b.destBlend, (int)D3DBLEND_ONE);
                            EXPECT_EQ(b.srcBlend, (int)D3DBLEND_SRCALPHA);
                            EXPECT_EQ(b.blendOp, (int)D3DBLENDOP_REVSUBTRACT);
                        } else {
                            EXPECT_EQ(b.alphaBlendEnable, 1);
                            EXPECT_EQ(b.destBlend, row.dest);
                            EXPECT_EQ(b.srcBlend, row.src);
                            EXPECT_EQ(b.blendOp, row.op);
                        }
                        // Stages: x = 8 v + 2 b + a, then the stage after the last switched off.
                        int a = mode != 0 && mode != 6 && !(cut && row.variant == 0);
                        int x = 8 * row.variant + 2 * bright + a;
                        // The block always ends with one extra stage switched off after its setup.
                        EXPECT_EQ(BlockStagesText(b), ExpectedEntry(x, d) + " | off/off");
                        EXPECT_EQ(b.stages[0].texture, reinterpret_cast<intptr_t>(fakeTexture));
                        for (int i = 1; i < b.stageCount; ++i) EXPECT_EQ(b.stages[i].texture, 0);
                    }
}

TEST_F(CompilerTable, UntexturedDrawsTakeTheVertexColour) {
    for (int mode : {0, 1, 4, 11}) {
        // This is an alpha-kind, transparent, bright draw, but with no texture none of these reach
        // the alpha test.
        PENDINGBLEND p{mode, 2, 1, 1};
        DRAWSTATEBLOCK b;
        BuildBlendStateBlock(p, 0, 0, cache, &b, nullptr);
        EXPECT_EQ(b.alphaTestEnable, 0) << mode;
        EXPECT_EQ(BlockStagesText(b), mode == 11 ? "D/D | lerp(C,F)/C | off/off" : "D/D | off/off") << mode;
        EXPECT_EQ(b.alphaBlendEnable, mode != 0) << mode;
    }
}

// Blend graph: the band of the border range picks the second stage's scale and the factor.
struct BandCase {
    // range and parameter go into the cache's blend-graph fields. The other members are the
    // expected factor, the first two stages' alpha operations and the alpha test.
    int range, parameter;
    uint32_t factor;
    int firstAlphaOp, secondAlphaOp;
    int alphaTest, alphaRef;
};

TEST_F(CompilerTable, BlendGraphBands) {
    IDirect3DBaseTexture9 *blendTexture = reinterpret_cast<IDirect3DBaseTexture9 *>(0x2000);
    cache.drawTexture = fakeTexture;
    cache.blendTexture = blendTexture;
    // Tracing the first 2 to 64 case: 56 x 64 / 256 = 14, so the factor is 0x0EFFFFFF. The next
    // case, (326400 - 255765) / 1024, is 68, so its factor is ~0x44000000 = 0xBBFFFFFF.
    const BandCase cases[] = {
        // R <= 1: alpha test at P (1 for P = 0 with texture alpha).
        {0, 100, 0x00FFFFFFu, D3DTOP_ADD, D3DTOP_MODULATE, 1, 100},
        {1, 0, 0x00FFFFFFu, D3DTOP_ADD, D3DTOP_MODULATE, 1, 1},
        // 2..64: V = P x 1280 / 255. P 40 -> V 200: ((256 - 200) x 64 / 256) << 24 | 0xFFFFFF.
        {30, 40, (uint32_t)(56 * 64 / 256) << 24 | 0xFFFFFFu, D3DTOP_ADD, D3DTOP_MODULATE4X, 0, 1},
        // P 200 -> V 1003: ~(((326400 - 1003 x 255) / 1024) << 24).
        {64, 200, ~((uint32_t)((326400 - 1003 * 255) / 1024) << 24), D3DTOP_SUBTRACT, D3DTOP_MODULATE4X, 0, 1},
        // 65..128: V = P x 768 / 255. P 50 -> V 150.
        {100, 50, (uint32_t)(106 * 128 / 256) << 24 | 0xFFFFFFu, D3DTOP_ADD, D3DTOP_MODULATE2X, 0, 1},
        // P 254 -> V 764.
        {128, 254, ~((uint32_t)((195840 - 764 * 255) / 512) << 24), D3DTOP_SUBTRACT, D3DTOP_MODULATE2X, 0, 1},
        // above 128: V = P x 512 / 255, I = 512 - V. P 64 -> V 128, I 384 -> ADD.
        {200, 64, (uint32_t)((384 - 256) * 255 / 256) << 24 | 0xFFFFFFu, D3DTOP_ADD, D3DTOP_MODULATE, 0, 1},
        // P 200 -> V 401, I 111 -> SUBTRACT.
        {255, 200, ~((uint32_t)(111 * 255 / 256) << 24), D3DTOP_SUBTRACT, D3DTOP_MODULATE, 0, 1},
    };
    for (const BandCase &c : cases) {
        SCOPED_TRACE("range " + std::to_string(c.range) + " parameter " + std::to_string(c.parameter));
        cache.blendGraphRange = c.range;
        cache.blendGraphParam = c.parameter;
        // This is mode 0 with a transparent draw of kind 0.
        PENDINGBLEND p{0, 0, 1, 0};
        DRAWSTATEBLOCK b;
        int skip = -1;
        BuildBlendStateBlock(p, 1, 0, cache, &b, &skip);
        EXPECT_EQ(skip, 0);
        EXPECT_EQ(b.textureFactor, c.factor);
        EXPECT_EQ(b.stages[0].alphaOp, c.firstAlphaOp);
        EXPECT_EQ(b.stages[1].alphaOp, c.secondAlphaOp);
        EXPECT_EQ(b.alphaTestEnable, c.alphaTest);
        if (c.alphaTest) { EXPECT_EQ(b.alphaRef, c.alphaRef); }
        // For ranges above 1 blending must be on; ranges 0 and 1 leave it unchecked.
        if (c.range > 1) { EXPECT_EQ(b.alphaBlendEnable, 1); }
        // The blend graph's texture goes to stage 0 and the drawn graph's texture to stage 1.
        EXPECT_EQ(b.stages[0].texture, reinterpret_cast<intptr_t>(blendTexture));
        EXPECT_EQ(b.stages[1].texture, reinterpret_cast<intptr_t>(fakeTexture));
    }
    // The range is still 255 from the last case. A full parameter on an opaque draw makes the call
    // write 1 to skip, and skip starts at 0 so that the write shows.
    cache.blendGraphParam = 255;
    PENDINGBLEND p{0, 0, 0, 0};
    DRAWSTATEBLOCK b;
    int skip = 0;
    BuildBlendStateBlock(p, 1, 0, cache, &b, &skip);
    EXPECT_EQ(skip, 1);
}

// Through the device: a user block replaces the library's setup until cleared, and a caller
// block with a value applies only textures and coordinate indices.
TEST_F(RenderTest, UserAndCallerBlocks) {
    // Render state 24 is ALPHAREF and 60 is TEXTUREFACTOR, and 0x11223344 is 287454020 in decimal.
    // Stage state 2 is COLORARG1, and 3 is TFACTOR.
    DRAWSTATEBLOCK user{};
    user.alphaTestEnable = 1;
    user.alphaRef = 77;
    user.alphaFunc = D3DCMP_GREATER;
    user.textureFactor = 0x11223344;
    user.srcBlend = user.destBlend = user.blendOp = -1;
    user.stageCount = 1;
    // The -1 values leave those stage fields unset.
    user.stages[0] = DRAWSTATESTAGE{0, 0, -1, -1, -1, D3DTA_TFACTOR, -1, D3DTOP_SELECTARG1};
    SetUserDrawStateBlock(&user, 0);
    Record();
    FillRectBatched(0, 0, 4, 4, 0xFFFFFF, 1);
    std::vector<std::string> calls = Calls();
    EXPECT_EQ(CountOf(calls, "SetRenderState(24, 77)"), 1);
    EXPECT_EQ(CountOf(calls, "SetRenderState(60, 287454020)"), 1);
    EXPECT_EQ(CountOf(calls, "SetTextureStageState(0, 2, 3)"), 1);
    // Once the user block is cleared, the next fill goes back to the library's own setup, which
    // switches the alpha test (render state 15) off.
    SetUserDrawStateBlock(nullptr, 0);
    FillRectBatched(0, 0, 4, 4, 0xFFFFFF, 1);
    calls = Calls();
    EXPECT_EQ(CountOf(calls, "SetRenderState(15, 0)"), 1);

    DRAWSTATEBLOCK caller = user;
    caller.stages[0].texCoordIndex = 3;
    caller.alphaRef = 5;
    Record();
    // Stage state 11 is TEXCOORDINDEX. The caller's alphaRef of 5 must not reach the device, so no
    // render state may be set.
    ApplyDrawStateBlock(&caller, 1, 0);
    calls = Calls();
    EXPECT_EQ(CountOf(calls, "SetTextureStageState(0, 11, 3)"), 1);
    EXPECT_EQ(CountOf(calls, "SetRenderState("), 0);
}

}  // namespace
