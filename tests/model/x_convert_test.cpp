// The X reader's fill step: the object tree walked into the read data (frames, meshes, materials,
// textures, faces, colours, skin weights, animations), the same in every form, and damaged or
// inconsistent files refused with their line and nothing left allocated.
#include "library/model/x_reader.h"
#include "model/load_data_test.h"
#include "model/x_fixture.h"

#include <cmath>
#include <cstring>

namespace {

// The fixture reads whole X files: Fill hands FillXLoadData the file's image with the fixed path
// "dir/a.x" and name "a", and the tests then walk the read data left in data_.
class XConvertTest : public LoadDataTest {
protected:
    // Returns FillXLoadData's result through Keep; the tests take 0 as a file filled and -1 as a
    // file refused.
    int Fill(const std::string &file) {
        const char *image = Image(file);
        return Keep(FillXLoadData(image, (int)file.size(), "dir/a.x", "a", &data_));
    }

    // The frames as "name(parent)" in list order.
    std::string Frames() const {
        // Frames are walked along the next links, so their order is the list order rather than the
        // tree's; a root frame prints empty parentheses, as in "Body() Named(Body)".
        std::string s;
        for (const MODELLOADFRAME *f = data_.firstFrame; f; f = f->next)
            s += std::string(s.empty() ? "" : " ") + f->name + "(" + (f->parent ? f->parent->name : "") + ")";
        return s;
    }
};

// The three forms of one document.
std::vector<std::string> Forms(const std::vector<XNode> &doc) {
    // Each test runs its document through all three forms so that the fill step is checked to give
    // the same read data whichever form the reader parsed.
    return {XText(doc), XBinary(doc, false), XBinary(doc, true)};
}

// Checks exact equality, so a matrix that is only close to identity fails.
bool IsIdentity(const MAT44 &m) {
    for (int i = 0; i < 16; ++i)
        if (m.m[i] != (i % 5 == 0 ? 1.0f : 0.0f)) return false;
    return true;
}

TEST_F(XConvertTest, MinimalFileFillsTheSameReadDataInEveryForm) {
    std::vector<std::string> files = Forms(XMinimalDocument());
    // The literal text file is read along with the three generated forms of the same minimal
    // document.
    files.push_back(kXMinimalText);
    for (const std::string &file : files) {
        // The first 16 bytes hold the header, which tells in the trace which form failed.
        SCOPED_TRACE(file.substr(0, 16));
        ASSERT_EQ(Fill(file), 0) << Log();
        EXPECT_STREQ(data_.filePath, "dir/a.x");
        EXPECT_STREQ(data_.fileName, "a");
        EXPECT_EQ(Frames(), "Root()");
        EXPECT_TRUE(IsIdentity(data_.firstFrame->matrix));
        ASSERT_EQ(data_.meshCount, 1);
        const MODELLOADMESH *mesh = data_.firstMesh;
        EXPECT_EQ(mesh->frame, data_.firstFrame);
        EXPECT_EQ(mesh->positionCount, 4);
        EXPECT_EQ(mesh->positions[2].x, 1.0f);
        EXPECT_EQ(mesh->positions[2].y, 1.0f);
        // The minimal document carries no normals, so the mesh gets no normal table at all.
        EXPECT_EQ(mesh->normals, nullptr);
        ASSERT_EQ(mesh->uvCounts[0], 4);
        EXPECT_EQ(mesh->uvs[0][0].y, 1.0f);
        ASSERT_EQ(mesh->faceCount, 1);
        EXPECT_EQ(mesh->faces[0].vertexCount, 4);
        // The quad's fourth corner (index 3) names both position 3 and UV 3.
        EXPECT_EQ(mesh->faces[0].corners[3].position, 3);
        EXPECT_EQ(mesh->faces[0].corners[3].uvs[0], 3);
        // Slots the file does not fill read 0 (the converter reads every UV set it is given).
        for (int k = 0; k < 4; ++k) {
            const MODELLOADCORNER &corner = mesh->faces[0].corners[k];
            EXPECT_EQ(corner.normal, 0);
            // Slot 0 holds the file's one UV set, so only the slots from 1 up must read 0.
            for (int s = 1; s < MODELLOAD_UV_SETS; ++s) EXPECT_EQ(corner.uvs[s], 0) << k << ' ' << s;
        }
        EXPECT_EQ(mesh->faces[0].material, 0);
        ASSERT_EQ(data_.materialCount, 1);
        ASSERT_EQ(mesh->materialCount, 1);
        const MODELLOADMATERIAL *m = mesh->materials[0];
        EXPECT_EQ(m, data_.firstMaterial);
        EXPECT_EQ(m->power, 10.0f);
        EXPECT_EQ(m->diffuse[3], 1.0f);
        // Diffuse alpha reads 1 while ambient alpha reads 0.
        EXPECT_EQ(m->ambient[3], 0.0f);
        ASSERT_EQ(m->diffuseLayerCount, 1);
        EXPECT_STREQ(m->diffuseLayers[0]->name, "tex.bmp");
        EXPECT_EQ(m->diffuseLayers[0]->bumpHeight, 0.1f);
        EXPECT_EQ(data_.textureCount, 1);
    }
}

TEST_F(XConvertTest, MeshesGetFramesByWhereTheyStand) {
    const std::vector<double> tri{0, 0, 0, 1, 0, 0, 0, 1, 0};
    XNode frame = XObj("Frame", "Body");
    frame.Child(XObj("FrameTransformMatrix").Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}));
    frame.Child(XMesh("", tri, {{0, 1, 2}}));
    frame.Child(XMesh("Named", tri, {{0, 1, 2}}));
    frame.Child(XObj("Frame", "Child"));
    frame.Child(XObj("Frame", "Ref").Ref("Top"));
    // The document holds an unnamed top mesh, a named top mesh "Top", and a frame "Body" moved by
    // (5, 6, 7) that holds an unnamed mesh, a named mesh, a child frame and a frame referring to
    // "Top".
    for (const std::string &file : Forms({XMesh("", tri, {{0, 1, 2}}), XMesh("Top", tri, {{0, 1, 2}}), frame})) {
        ASSERT_EQ(Fill(file), 0) << Log();
        // The named top mesh gets its frame where a frame refers to it, and is drawn there for the
        // top level as well; the unnamed one gets a root frame "Mesh".
        EXPECT_EQ(Frames(), "Body() Named(Body) Child(Body) Ref(Body) Top(Ref) Mesh()");
        // Top stands in two places, the frame "Ref" and the top level, so its frame draws it
        // twice.
        EXPECT_EQ(Frame("Top")->meshCount, 2);
        // Element 12 is the matrix's thirteenth file value, the 5 of the (5, 6, 7) move, kept
        // where the file put it.
        EXPECT_EQ(Frame("Body")->matrix.m[12], 5.0f);
        EXPECT_TRUE(IsIdentity(Frame("Named")->matrix));
        // The unnamed mesh in Body is Body's own, each with its "Normal" material.
        EXPECT_EQ(Frame("Body")->meshCount, 1);
        EXPECT_EQ(Frame("Named")->meshCount, 1);
        EXPECT_EQ(Frame("Mesh")->meshCount, 1);
        EXPECT_STREQ(Frame("Mesh")->firstMesh->materials[0]->name, "Normal");
        // Four mesh objects yield five meshes because Top counts once for each place it is drawn;
        // each mesh gets a material of its own, so materials also number five.
        EXPECT_EQ(data_.meshCount, 5);
        EXPECT_EQ(data_.materialCount, 5);
    }
}

TEST_F(XConvertTest, MaterialListsInheritTexturesAndFallBackToMaterialZero) {
    const std::vector<double> quad{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    // The material list {2, 1, 1} declares two materials but only one face index (naming material
    // 1) for a mesh of two faces.
    XNode mesh = XMesh("", quad, {{0, 1, 2}, {0, 2, 3}});
    // Two per-face indices but one is missing: every face takes material 0.
    mesh.Child(XObj("MeshMaterialList")
                   .Ints({2, 1, 1})
                   .Child(XObj("Material", "A")
                              .Floats({0.2, 0.4, 0.6, 0.5, 20, 1, 1, 1, 0.1, 0.2, 0.3})
                              .Child(XObj("TextureFilename").Str("a.bmp")))
                   .Child(XObj("Material", "B").Floats({1, 1, 1, 1, 5, 0, 0, 0, 0, 0, 0})));
    for (const std::string &file : Forms({mesh})) {
        ASSERT_EQ(Fill(file), 0) << Log();
        const MODELLOADMESH *m = data_.firstMesh;
        ASSERT_EQ(m->materialCount, 2);
        const MODELLOADMATERIAL *a = m->materials[0], *b = m->materials[1];
        EXPECT_STREQ(a->name, "A");
        EXPECT_FLOAT_EQ(a->diffuse[1], 0.4f);
        EXPECT_EQ(a->diffuse[3], 1.0f);  // the face colour's alpha is not used
        EXPECT_FLOAT_EQ(a->emissive[2], 0.3f);
        // Material A's file values are the face colour (0.2, 0.4, 0.6, 0.5), power 20, specular
        // (1, 1, 1) and emissive (0.1, 0.2, 0.3); specular alpha reads 0 as the file gives none.
        EXPECT_EQ(a->specular[3], 0.0f);
        ASSERT_EQ(b->diffuseLayerCount, 1);
        // B names no texture of its own but holds the very layer A read, not a copy.
        EXPECT_EQ(b->diffuseLayers[0], a->diffuseLayers[0]);
        EXPECT_EQ(m->faces[0].material, 0);
        EXPECT_EQ(m->faces[1].material, 0);
    }
    // With a full index list each face keeps its own.
    mesh.children[0].groups[0].values = {2, 2, 1, 0};
    ASSERT_EQ(Fill(XText({mesh})), 0) << Log();
    EXPECT_EQ(data_.firstMesh->faces[0].material, 1);
    EXPECT_EQ(data_.firstMesh->faces[1].material, 0);
}

TEST_F(XConvertTest, AReferenceTakesTheObjectOfItsKindWhenAFrameSharesTheName) {
    // Exporters name frames and materials after the same object: the frame "Body" comes first.
    XNode mesh = XMesh("", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
    // The list declares one material for one face, using index 0, and names it by reference to
    // "Body", a name held by both a frame and a material.
    mesh.Child(XObj("MeshMaterialList").Ints({1, 1, 0}).Ref("Body"));
    const std::vector<XNode> doc{XObj("Frame", "Body").Child(mesh),
                                 XObj("Material", "Body").Floats({1, 0, 0, 1, 5, 0, 0, 0, 0, 0, 0})};
    for (const std::string &file : Forms(doc)) {
        ASSERT_EQ(Fill(file), 0) << Log();
        EXPECT_EQ(Frames(), "Body()");
        ASSERT_EQ(data_.firstMesh->materialCount, 1);
        EXPECT_STREQ(data_.firstMesh->materials[0]->name, "Body");
        // The material "Body" is red, so a green diffuse of 0 shows it was the material and not
        // something the frame supplied.
        EXPECT_EQ(data_.firstMesh->materials[0]->diffuse[1], 0.0f);
    }
}

TEST_F(XConvertTest, AMaterialListThatNamesSomeMaterialsAndHoldsOthersKeepsTheFileOrder) {
    XNode mesh = XMesh("", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}});
    // Three materials and one index per face (0, 1, 2), given as a reference, an inline material
    // and a reference, in that order.
    mesh.Child(XObj("MeshMaterialList")
                   .Ints({3, 3, 0, 1, 2})
                   .Ref("A")
                   .Child(XObj("Material", "B").Floats({0, 1, 0, 1, 5, 0, 0, 0, 0, 0, 0}))
                   .Ref("C"));
    const std::vector<XNode> doc{XObj("Material", "A").Floats({1, 0, 0, 1, 5, 0, 0, 0, 0, 0, 0}),
                                 XObj("Material", "C").Floats({0, 0, 1, 1, 5, 0, 0, 0, 0, 0, 0}),
                                 XObj("Frame", "F").Child(mesh)};
    for (const std::string &file : Forms(doc)) {
        ASSERT_EQ(Fill(file), 0) << Log();
        const MODELLOADMESH *m = data_.firstMesh;
        ASSERT_EQ(m->materialCount, 3);
        std::string names;
        // Reading each face's material by index spells "ABC" only if the list keeps A, B and C in
        // the order the file gave them.
        for (int i = 0; i < 3; ++i) names += m->materials[m->faces[i].material]->name;
        EXPECT_EQ(names, "ABC");
    }
}

TEST_F(XConvertTest, NormalsColoursAndSkinWeightsReachTheMesh) {
    XNode bone = XObj("Frame", "Bone");
    XNode mesh = XMesh("", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {{0, 1, 2}, {0, 2, 3}});
    // Two normals, then two normal faces of three corners each: face 0 uses normal 0 everywhere
    // and face 1 uses normal 1.
    mesh.Child(XObj("MeshNormals").Ints({2}).Floats({0, 0, 1, 0, 0, -1}).Ints({2, 3, 0, 0, 0, 3, 1, 1, 1}));
    // Three colour entries: vertex 2 red, vertex 0 green, then vertex 2 again blue with alpha 0.5.
    // Vertex 1 has none and so takes the added white.
    mesh.Child(XObj("MeshVertexColors")
                   .Ints({3})
                   .Ints({2})
                   .Floats({1, 0, 0, 1})
                   .Ints({0})
                   .Floats({0, 1, 0, 1})
                   .Ints({2})
                   .Floats({0, 0, 1, 0.5}));
    // Bone "Bone" weights vertex 1 by 0.25 and vertex 3 by 0.75, followed by a 16-value offset
    // matrix whose translation is (9, 8, 7).
    mesh.Child(XObj("SkinWeights")
                   .Str("Bone")
                   .Ints({2, 1, 3})
                   .Floats({0.25, 0.75, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 9, 8, 7, 1}));
    XNode root = XObj("Frame", "Root").Child(bone).Child(mesh);
    for (const std::string &file : Forms({root})) {
        ASSERT_EQ(Fill(file), 0) << Log();
        const MODELLOADMESH *m = data_.firstMesh;
        ASSERT_EQ(m->normalCount, 2);
        EXPECT_EQ(m->normals[1].z, -1.0f);
        EXPECT_EQ(m->faces[0].corners[2].normal, 0);
        EXPECT_EQ(m->faces[1].corners[0].normal, 1);
        // Four colours: the file's three and white; vertex 2 takes the later of its two.
        ASSERT_EQ(m->colourCount, 4);
        EXPECT_EQ(m->colours[3][0], 1.0f);
        EXPECT_EQ(m->colours[3][3], 1.0f);
        EXPECT_EQ(m->faces[0].corners[0].colour, 1);
        // Face 0's corners are vertices 0, 1 and 2, so they read green (1), white (3) and vertex
        // 2's later blue (2).
        EXPECT_EQ(m->faces[0].corners[1].colour, 3);
        EXPECT_EQ(m->faces[0].corners[2].colour, 2);
        EXPECT_EQ(m->colours[2][3], 0.5f);
        ASSERT_EQ(m->skinWeightCount, 1);
        const MODELLOADSKINWEIGHT *w = m->skinWeights[0];
        EXPECT_EQ(w->boneFrame, Frame("Bone")->index);
        ASSERT_EQ(w->count, 2);
        EXPECT_EQ(w->pairs[1].position, 3);
        EXPECT_EQ(w->pairs[1].weight, 0.75f);
        EXPECT_EQ(w->offset.m[12], 9.0f);
    }
}

TEST_F(XConvertTest, AnimationKeysOfEveryTypeBecomeKeySets) {
    XNode anim = XObj("Animation").Ref("Root");
    const std::vector<double> matrix{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    struct {
        int type;
        std::vector<double> values;
    } keys[] = {{0, {1, 0, 0, 0}}, {1, {2, 3, 4}}, {2, {5, 6, 7}}, {3, matrix}, {4, matrix}, {9, {0.5, 1, 2, 3}}};
    for (const auto &k : keys) {
        // A key header of type and key count 2; each key then gives its time (0 and 30), its value
        // count and the values.
        XNode key = XObj("AnimationKey").Ints({(double)k.type, 2});
        key.Ints({0, (double)k.values.size()}).Floats(k.values);
        key.Ints({30, (double)k.values.size()}).Floats(k.values);
        anim.Child(key);
    }
    XNode set = XObj("AnimationSet", "Walk").Child(anim);
    for (const std::string &file : Forms({XObj("Frame", "Root"), set})) {
        ASSERT_EQ(Fill(file), 0) << Log();
        ASSERT_EQ(data_.animSetCount, 1);
        EXPECT_STREQ(data_.firstAnimSet->name, "Walk");
        EXPECT_EQ(data_.firstAnimSet->totalTime, 30.0f);
        const MODELLOADANIM *a = data_.firstAnim;
        EXPECT_STREQ(a->frameName, "Root");
        EXPECT_EQ(a->frameIndex, 0);
        ASSERT_EQ(a->keySetCount, 6);
        struct {
            uint8_t kind, type;
            std::vector<float> first;
        } want[] = {{MODELKEY_ROTATE, MODELKEY_QUATERNION, {0, 0, 0, 1}},
                    {MODELKEY_SCALE, MODELKEY_VECTOR, {2, 3, 4}},
                    {MODELKEY_TRANSLATE, MODELKEY_VECTOR, {5, 6, 7}},
                    {MODELKEY_MATRIX, MODELKEY_MATRIX4X3, {1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15}},
                    {MODELKEY_MATRIX, MODELKEY_MATRIX4X3, {1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15}},
                    {MODELKEY_ROTATE, MODELKEY_QUATERNION, {1, 2, 3, 0.5}}};
        int bytes = 0;
        const MODELLOADKEYSET *ks = a->firstKeySet;
        for (const auto &w : want) {
            ASSERT_NE(ks, nullptr);
            EXPECT_EQ(ks->kind, w.kind);
            EXPECT_EQ(ks->dataType, w.type);
            EXPECT_EQ(ks->timeType, 1);
            ASSERT_EQ(ks->keyCount, 2);
            EXPECT_EQ(ks->times[1], 30.0f);
            EXPECT_EQ(std::vector<float>(ks->values, ks->values + w.first.size()), w.first);
            // Each of a set's two keys costs its value size plus 4 bytes for its time, and the
            // total must match keyDataSize.
            bytes += 2 * (ModelKeyValueSize(ks->dataType) + 4);
            ks = ks->nextInAnim;
        }
        EXPECT_EQ(data_.keyDataSize, bytes);
    }
}

TEST_F(XConvertTest, MatrixKeysBecomeTranslationAndQuaternionOnceNormalised) {
    // A quarter turn about z, then a move by (1, 2, 3), as a row-vector matrix, at two times.
    const std::vector<double> m{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    XNode key = XObj("AnimationKey").Ints({4, 2});
    key.Ints({0, 16}).Floats(m).Ints({10, 16}).Floats(m);
    const XNode set = XObj("AnimationSet", "Turn").Child(XObj("Animation").Ref("Root").Child(key));
    for (const std::string &file : Forms({XObj("Frame", "Root"), set})) {
        ASSERT_EQ(Fill(file), 0) << Log();
        // After normalising, each matrix key set is split into a translation and a column
        // quaternion, and the loop checks that no other kind remains.
        NormaliseModelLoadKeySets(&data_);
        float translation[3] = {-1, -1, -1}, quaternion[4] = {};
        int bytes = 0;
        for (const MODELLOADKEYSET *k = data_.firstAnim->firstKeySet; k; k = k->nextInAnim) {
            ASSERT_GE(k->keyCount, 1);
            // Values cost their size for each key, and 4 bytes of time per key are added only when
            // timeType is 1.
            bytes += k->keyCount * ModelKeyValueSize(k->dataType) + (k->timeType == 1 ? 4 * k->keyCount : 0);
            // Translation may come as one vector set or as one set per axis with kinds just after
            // MODELKEY_TRANSLATE.
            if (k->kind == MODELKEY_TRANSLATE && k->dataType == MODELKEY_VECTOR)
                std::memcpy(translation, k->values, 12);
            else if (k->kind > MODELKEY_TRANSLATE && k->kind <= MODELKEY_TRANSLATE + 3)
                translation[k->kind - 11] = k->values[0];
            else if (k->kind == MODELKEY_ROTATE && k->dataType == MODELKEY_QUATERNION_COLUMN)
                std::memcpy(quaternion, k->values, 16);
            else ADD_FAILURE() << "kind " << (int)k->kind << " type " << (int)k->dataType;
        }
        EXPECT_EQ(std::vector<float>(translation, translation + 3), (std::vector<float>{1, 2, 3}));
        EXPECT_NEAR(quaternion[0], 0.0f, 1e-6f);
        EXPECT_NEAR(quaternion[1], 0.0f, 1e-6f);
        // q and -q are the same rotation, so only magnitudes are compared: a quarter turn about z
        // gives z and w of sin 45° and cos 45°, about 0.7071.
        EXPECT_NEAR(std::fabs(quaternion[2]), 0.70710677f, 1e-6f);
        EXPECT_NEAR(std::fabs(quaternion[3]), 0.70710677f, 1e-6f);
        // Normalising rewrites the key sets, and keyDataSize must follow the new sizes.
        EXPECT_EQ(data_.keyDataSize, bytes);
    }
}

TEST_F(XConvertTest, InconsistentFilesAreRefusedWithTheirLineAndNothingKept) {
    const std::vector<double> quad{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    // Every case's mesh is the same quad of four vertices and two triangles, with one child that
    // breaks it.
    auto meshWith = [&](XNode child) { return XMesh("", quad, {{0, 1, 2}, {0, 2, 3}}).Child(std::move(child)); };
    const XNode material = XObj("Material").Floats({1, 1, 1, 1, 5, 0, 0, 0, 0, 0, 0});
    // Each case names one inconsistency and the line expected. For example, normals declaring two
    // faces whose second has four corners, against the mesh's three-corner face 1, give "1 番目"
    // with 3 and 4; colour index 4 fails because the vertices run only 0 to 3.
    struct Case {
        const char *what;
        std::vector<XNode> doc;
        const char *line;
    } cases[] = {
        {"three materials declared, two found",
         {meshWith(XObj("MeshMaterialList").Ints({3, 2, 0, 1}).Child(material).Child(material))},
         "マテリアルリストのマテリアル数( 3 )と実際のマテリアルの数( 2 )が違いました"},
        {"uv count",
         {meshWith(XObj("MeshTextureCoords").Ints({3}).Floats({0, 0, 1, 0, 1, 1}))},
         "テクスチャ座標の数( 3 )と頂点座標の数( 4 )が違いました"},
        {"normal face count",
         {meshWith(XObj("MeshNormals").Ints({1}).Floats({0, 0, 1}).Ints({1, 3, 0, 0, 0}))},
         "メッシュリストの面の数( 2 )と法線の面の数( 1 )が違いました"},
        {"normal face corners",
         {meshWith(XObj("MeshNormals").Ints({1}).Floats({0, 0, 1}).Ints({2, 3, 0, 0, 0, 4, 0, 0, 0, 0}))},
         "1 番目の面の頂点数( 3 )と法線の面の頂点数( 4 )が違いました"},
        // clang-format off
        {"colour vertex", {meshWith(XObj("MeshVertexColors").Ints({1}).Ints({4}).Floats({1, 1, 1, 1}))},
         "頂点カラーの頂点インデックス( 4 )が頂点の数( 4 )を超えています"},
        {"skin vertex",
         {XObj("Frame", "B"),
          meshWith(XObj("SkinWeights").Str("B").Ints({1, 7}).Floats({1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}))},
         "スキンウエイトの頂点インデックス( 7 )が頂点の数( 4 )を超えています"},
        {"skin bone",
         {meshWith(XObj("SkinWeights").Str("Nobody").Ints({1, 0}).Floats({1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}))},
         "スキンウエイトのボーン Nobody のフレームがありません"},
        {"animation target", {XObj("AnimationSet").Child(XObj("Animation", "Lost"))}, "アニメーション Lost の対象フレームがありません"},
        {"short rotation key",
         {XObj("Frame", "F"),
          XObj("AnimationSet").Child(XObj("Animation").Ref("F").Child(XObj("AnimationKey").Ints({0, 1, 0, 3}).Floats({1, 0, 0})))},
         // clang-format on
         "アニメーションキーの値の数( 3 )が足りません( 4 個必要です )"},
    };
    Log();
    // The live block count before the cases must hold after each refusal, so a refused file leaves
    // nothing allocated.
    const int before = LiveMemBlocks();
    for (const Case &c : cases)
        for (const std::string &file : Forms(c.doc)) {
            // Bytes 8 to 11 of an X header name its format, which tells the three forms apart in
            // the trace.
            SCOPED_TRACE(std::string(c.what) + " " + file.substr(8, 4));
            EXPECT_EQ(Fill(file), -1);
            const std::string log = Log();
            // Each refusal line starts with "Load XFile : " followed by the case's text.
            EXPECT_NE(log.find(std::string("Load XFile : ") + c.line), std::string::npos) << log;
            EXPECT_EQ(LiveMemBlocks(), before);
        }
}

TEST_F(XConvertTest, SkinWeightsBeyondTheMeshTableAreRefused) {
    XNode mesh = XMesh("", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
    const std::vector<double> one{1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The loop runs MODELLOAD_MESH_SKINWEIGHTS + 1 times, one more than the table holds, so the
    // log names 4097 against the limit of 4096.
    for (int i = 0; i <= MODELLOAD_MESH_SKINWEIGHTS; ++i)
        mesh.Child(XObj("SkinWeights").Str("B").Ints({1, 0}).Floats(one));
    // Only one form is read here.
    EXPECT_EQ(Fill(XBinary({XObj("Frame", "B"), mesh})), -1);
    EXPECT_NE(Log().find("Load XFile : メッシュのスキンウエイトの数( 4097 )が上限の 4096 を超えています"),
              std::string::npos);
}

}  // namespace
