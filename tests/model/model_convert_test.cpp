// The converter's decisions on read data built in code: skin classes and bone palettes, list
// splits, the alpha mark, the frame matrix taken apart, skin-bone merging, and allocation
// failures that leave nothing behind.
#include "library/model/model_load_data.h"
#include "model/load_data_fixture.h"
#include "model/model_fixture.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace {

// Convert keeps the handle in base_, so each test can free the base with ReleaseModelBase(base_)
// after it has checked the tables.
class ConvertTest : public ModelTablesTest {
protected:
    // On -1 this fails the test with the converter's log attached and returns null; otherwise it
    // returns the converted base for that handle.
    const MV1BASE *Convert(MODELLOADDATA *data) {
        base_ = ConvertModelLoadData(data, "");
        EXPECT_NE(base_, -1) << Log();
        return base_ == -1 ? nullptr : GetModelBase(base_);
    }
    int base_ = -1;
};

// ~0u sets every bit of a colour word, so all six faces get the same fully opaque colour.
const uint32_t kWhite[6] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u};

// A frame "root" with `bones` bone frames below it and one mesh of `triangles` separate
// triangles; vertex v of triangle t is driven by the bones boneOf(t, v) (equal weights).
template <class F> MODELLOADMESH *SkinnedTriangles(MODELLOADDATA *d, int bones, int triangles, F boneOf) {
    // Root is added first and the bones after it in order, so bone b is frame b + 1, which is the
    // index handed to AddWeight below.
    MODELLOADFRAME *root = AddModelLoadFrame(d, "root", nullptr);
    for (int b = 0; b < bones; ++b) AddModelLoadFrame(d, ("b" + std::to_string(b)).c_str(), root);
    MODELLOADMESH *mesh = AddModelLoadMesh(d, root);
    std::vector<VEC3> p;
    std::vector<std::vector<int>> faces;
    // Each triangle gets three positions of its own, spanning x = t to t + 1, so no vertex is
    // shared between triangles and each vertex keeps its own bone set.
    for (int t = 0; t < triangles; ++t) {
        p.push_back({(float)t, 0, 0});
        p.push_back({(float)t, 1, 0});
        p.push_back({(float)t + 1, 0, 0});
        faces.push_back({3 * t, 3 * t + 1, 3 * t + 2});
    }
    SetPositions(d, mesh, p);
    SetFaces(d, mesh, faces, 0);
    mesh->materialCount = 1;
    mesh->materials[0] = AddModelLoadMaterial(d, "m");
    std::vector<std::vector<std::pair<int, float>>> perBone(bones);
    for (int t = 0; t < triangles; ++t)
        for (int v = 0; v < 3; ++v) {
            const std::vector<int> set = boneOf(t, v);
            // Each bone in a vertex's set gets an equal share of the weight; a set of two bones
            // gives 0.5 each.
            for (int b : set) perBone[b].push_back({3 * t + v, 1.0f / (float)set.size()});
        }
    for (int b = 0; b < bones; ++b)
        if (!perBone[b].empty()) AddWeight(d, mesh, b + 1, perBone[b]);
    return mesh;
}

// Consecutive integers starting at `from`; for example, Range(8, 8) is 8 to 15.
std::vector<int> Range(int from, int count) {
    std::vector<int> r;
    for (int i = 0; i < count; ++i) r.push_back(from + i);
    return r;
}

TEST_F(ConvertTest, FacesTakeTheClassOfTheirBonesTogether) {
    const struct {
        const char *what;
        std::vector<std::vector<int>> corners;  // bones of the three vertices
        // Traced through the cases, vertices of one or two bones give FOUR, vertices of eight
        // bones each give EIGHT, and a single vertex of nine bones makes the face FREE.
        int kind;
    } kCases[] = {
        {"one bone", {{0}, {0}, {0}}, MV1_KIND_FOUR},
        {"four bones", {{0, 1}, {2, 3}, {0, 3}}, MV1_KIND_FOUR},
        {"8, 8 and 8 bones", {Range(0, 8), Range(8, 8), Range(16, 8)}, MV1_KIND_EIGHT},
        {"one vertex of 9 bones", {Range(0, 9), {0}, {1}}, MV1_KIND_FREE},
    };
    for (const auto &c : kCases) {
        ReadData d;
        // Twenty-four bone frames cover the highest bone used, 23 from Range(16, 8); with one
        // triangle the lambda only needs the vertex index.
        SkinnedTriangles(d.get(), 24, 1, [&](int, int v) { return c.corners[v]; });
        const MV1BASE *base = Convert(d.get());
        ASSERT_NE(base, nullptr) << c.what;
        ASSERT_EQ(base->triangleListCount, 1) << c.what;
        EXPECT_EQ(base->triangleLists[0].kind, c.kind) << c.what;
        // Each case releases its base, so the next conversion does not start with earlier bases
        // still held.
        ReleaseModelBase(base_);
    }
}

TEST_F(ConvertTest, ListsHoldAtMost65535IndicesAndPalettesOf54Bones) {
    // 21845 triangles make 3 x 21845 = 65535 indices, which fits in one list; 21846 make 65538,
    // which forces a second list.
    for (int triangles : {21845, 21846}) {
        ReadData d;
        MODELLOADFRAME *f = AddModelLoadFrame(d.get(), "f", nullptr);
        MODELLOADMESH *mesh = AddModelLoadMesh(d.get(), f);
        std::vector<VEC3> p;
        std::vector<std::vector<int>> faces;
        for (int t = 0; t < triangles; ++t) {
            p.push_back({(float)t, 0, 0});
            p.push_back({(float)t, 1, 0});
            p.push_back({(float)t + 1, 0, 0});
            faces.push_back({3 * t, 3 * t + 1, 3 * t + 2});
        }
        SetPositions(d.get(), mesh, p);
        SetFaces(d.get(), mesh, faces, 0);
        mesh->materialCount = 1;
        mesh->materials[0] = AddModelLoadMaterial(d.get(), "m");
        const MV1BASE *base = Convert(d.get());
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->triangleListCount, triangles == 21845 ? 1 : 2) << triangles;
        for (int i = 0; i < base->triangleListCount; ++i) EXPECT_LE(base->triangleLists[i].indexCount, 65535);
        ReleaseModelBase(base_);
    }

    // 60 bones, each triangle on one: no palette holds more than 54, every triangle is drawn.
    ReadData d;
    // Sixty triangles on sixty different bones are more than one palette of 54 can hold, so the
    // converter has to split them into at least two lists.
    SkinnedTriangles(d.get(), 60, 60, [](int t, int) { return std::vector<int>{t}; });
    const MV1BASE *base = Convert(d.get());
    ASSERT_NE(base, nullptr);
    EXPECT_GE(base->triangleListCount, 2);
    int indices = 0;
    for (int i = 0; i < base->triangleListCount; ++i) {
        EXPECT_EQ(base->triangleLists[i].kind, MV1_KIND_FOUR);
        EXPECT_LE(base->triangleLists[i].boneCount, 54);
        indices += base->triangleLists[i].indexCount;
    }
    // 60 triangles x 3 = 180, so the split neither drops nor repeats a triangle.
    EXPECT_EQ(indices, 180);
}

TEST_F(ConvertTest, AVertexAlphaBelowOneMarksItsMesh) {
    for (uint32_t alpha : {255u, 254u}) {
        ReadData d;
        uint32_t colours[6] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
        // Alpha sits in the top byte; 254 is the first value below full opacity, so only the
        // second pass should set the mark.
        colours[3] = alpha << 24 | 0xFFFFFF;
        AddReadDataCube(d.get(), 1.0f, colours);
        const MV1BASE *base = Convert(d.get());
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->meshes[0].needsAlpha != 0, alpha == 254u) << alpha;
        ReleaseModelBase(base_);
    }
}

TEST_F(ConvertTest, FrameMatricesAreTakenApartIntoOrderAnglesAndScale) {
    // Thirty degrees in radians.
    const float a = 0.5235988f;  // 30 degrees
    const struct {
        const char *what;
        float scale;
    } kCases[] = {{"30 degrees about y", 1.0f}, {"rows doubled", 2.0f}};
    for (const auto &c : kCases) {
        ReadData d;
        MODELLOADFRAME *f = AddModelLoadFrame(d.get(), "f", nullptr);
        MakeIdentityMatrix(&f->matrix);
        // Row-vector form: x' = x cos - z sin about y.
        const float m[16] = {std::cos(a), 0, -std::sin(a), 0, 0, 1, 0, 0, std::sin(a), 0, std::cos(a), 0, 3, 4, 5, 1};
        // Only the first three rows are scaled, which doubles each axis for scale 2; their fourth
        // entries are zero either way, and the translation row (3, 4, 5, 1) is left unscaled.
        for (int i = 0; i < 16; ++i) f->matrix.m[i] = i < 12 ? m[i] * c.scale : m[i];
        AddReadDataCube(d.get(), 1.0f, kWhite, true, f);
        const MV1BASE *base = Convert(d.get());
        ASSERT_NE(base, nullptr);
        const MV1FRAME &g = base->frames[0];
        EXPECT_EQ(g.rotationOrder, 0) << c.what;
        // Only the size of the y angle is checked, so either sign is accepted for the extracted
        // rotation.
        EXPECT_NEAR(std::fabs(g.rotation.y), a, 1e-5f) << c.what;
        EXPECT_NEAR(g.rotation.x, 0, 1e-5f) << c.what;
        EXPECT_NEAR(g.rotation.z, 0, 1e-5f) << c.what;
        EXPECT_NEAR(g.scale.x, c.scale, 1e-5f) << c.what;
        EXPECT_NEAR(g.scale.y, c.scale, 1e-5f) << c.what;
        EXPECT_NEAR(g.scale.z, c.scale, 1e-5f) << c.what;
        EXPECT_EQ(g.translation.x, 3) << c.what;
        ReleaseModelBase(base_);
    }
}

TEST_F(ConvertTest, SkinWeightsOfOneBoneAndMatrixShareOneEntry) {
    for (bool differ : {false, true}) {
        ReadData d;
        // Two triangles with all six vertices on bone 0 give one weight entry for frame 1.
        MODELLOADMESH *mesh = SkinnedTriangles(d.get(), 1, 2, [](int, int) { return std::vector<int>{0}; });
        // A second weight of the same bone: the first triangle's corners moved to it.
        mesh->skinWeights[0]->count = 3;
        MODELLOADSKINWEIGHT *w = AddWeight(d.get(), mesh, 1, {{3, 1.0f}, {4, 1.0f}, {5, 1.0f}});
        // Adding one to the bit pattern of m[0] gives the next representable float, the smallest
        // possible change, so the two weights merge only if the matrices are compared exactly.
        if (differ) {
            uint32_t bits;
            std::memcpy(&bits, &w->offset.m[0], 4);
            ++bits;
            std::memcpy(&w->offset.m[0], &bits, 4);
        }
        const MV1BASE *base = Convert(d.get());
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->skinBoneCount, differ ? 2 : 1) << differ;
        if (!differ) { EXPECT_EQ(base->skinBones[0].useCount, 2); }
        // frames[1] is bone frame b0, and its skin bones start at entry 0 in both cases.
        EXPECT_EQ(base->frames[1].firstSkinBone, 0);
        EXPECT_EQ(base->frames[1].skinBoneCount, differ ? 2 : 1);
        ReleaseModelBase(base_);
    }
}

TEST_F(ConvertTest, EveryAllocationFailureLeavesNoSlot) {
    // The heap block count before any conversion, which every failed attempt must return to.
    const int blocks = PlatformTestHeapBlockCount();
    for (int n = 0;; ++n) {
        int base;
        {
            ReadData d;
            SkinnedTriangles(d.get(), 2, 4, [](int t, int v) { return std::vector<int>{(t + v) % 2}; });
            // Allocation n fails, with n rising on each pass, so every allocation the conversion
            // makes is made to fail once.
            PlatformTestFailAllocationsAfter(n, 1);
            base = ConvertModelLoadData(d.get(), "");
            // Failures are switched off before the read data is destroyed at the closing brace, so
            // its own freeing is not disturbed.
            PlatformTestFailAllocations(0);
        }
        Log();
        // The first successful conversion means every earlier allocation point has been tried, so
        // the loop ends there.
        if (base != -1) {
            ReleaseModelBase(base);
            break;
        }
        EXPECT_EQ(g_modelSystem.bases.used, 0) << n;
        // The slot table outlives a failed conversion, so it is deleted here before the heap count
        // is compared.
        DeleteAllModels();  // the slot table itself
        EXPECT_EQ(PlatformTestHeapBlockCount(), blocks) << n;
        // The test stops at its first failure or after 10000 passes.
        if (HasFailure() || n > 10000) break;
    }
}

// A frame's matrix range holds the bits of its own subtree (index + 1 for each frame in it),
// whatever order the frames were added in; counted here by walking the parents.
TEST_F(ConvertTest, MatrixRangesHoldExactlyTheirSubtrees) {
    ReadData d;
    MODELLOADFRAME *r = AddModelLoadFrame(d.get(), "r", nullptr);
    MODELLOADFRAME *a = AddModelLoadFrame(d.get(), "a", r);
    MODELLOADFRAME *b = AddModelLoadFrame(d.get(), "b", r);
    MODELLOADFRAME *a1 = AddModelLoadFrame(d.get(), "a1", a);
    AddModelLoadFrame(d.get(), "b1", b);
    AddModelLoadFrame(d.get(), "a2", a1);
    // Forty children put a1's subtree past 32 frames, so its range has to span more than one mask
    // word.
    for (int i = 0; i < 40; ++i) AddModelLoadFrame(d.get(), ("c" + std::to_string(i)).c_str(), a1);
    // A second root with no parent, whose range should hold only its own bit.
    AddModelLoadFrame(d.get(), "s", nullptr);
    AddReadDataCube(d.get(), 1.0f, kWhite, true, r);
    const MV1BASE *base = Convert(d.get());
    ASSERT_NE(base, nullptr);
    // Forty-seven frames in all: r, a, b, a1, b1, a2, the forty c frames, and s.
    ASSERT_EQ(base->frameCount, 47);
    for (int i = 0; i < base->frameCount; ++i) {
        const MV1FRAME &f = base->frames[i];
        std::set<int> naive, bits;
        for (int j = 0; j < base->frameCount; ++j)
            for (const MV1FRAME *g = &base->frames[j]; g; g = g->parent)
                if (g == &f) naive.insert(base->frames[j].index + 1);
        const BITRANGE &range = f.matrixRange;
        // With no mask words the range is a single bit, found from the low zero bits of
        // firstBitMask within wordIndex.
        if (!range.maskWords) {
            bits.insert(range.wordIndex * 32 + std::countr_zero(range.firstBitMask));
        } else {
            for (int w = 0; w < range.wordCount; ++w)
                for (int k = 0; k < 32; ++k)
                    if (range.maskWords[w] >> k & 1u) bits.insert((range.wordIndex + w) * 32 + k);
        }
        EXPECT_EQ(bits, naive) << f.name;
    }
    ReleaseModelBase(base_);
}

}  // namespace
