// A converted read-data cube on the Direct3D stand-in draws the builder cube's pixels; a
// textured one whose texture coordinates a damaged file made wild still draws.
#include "model/load_data_fixture.h"
#include "model/model_device_fixture.h"
#include "model/model_fixture.h"
#include "tools/imagewrite/image_write.h"

#include <fstream>
#include <limits>

namespace {

// Adds nothing to ModelScreenTest; each test gets its device, 320 x 240 back screen, camera and
// model helpers from there.
class ConvertDrawTest : public ModelScreenTest {};

TEST_F(ConvertDrawTest, AConvertedCubeDrawsTheBuiltCubesPixels) {
    // The same six colours go to both the builder cube and the read-data cube, so any pixel that
    // differs comes from the conversion rather than the colour data.
    static const uint32_t kColours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};
    // Both draws use this one rotation, scale and translation, so the two screens differ only
    // through the model data.
    const VEC3 r{0.5f, 0.7f, 0.1f}, s{40, 40, 40}, t{160.3f, 119.6f, 0};
    const int built = Model(BuildCubeBase(1.0f, kColours));
    PlaceModel(built, r, s, t);
    ASSERT_EQ(RenderModel(built), 0);
    // The builder cube's screen is kept as the reference, then its model is deleted and the target
    // cleared, so the converted cube draws on the same empty background.
    const std::vector<uint32_t> expected = Screen();
    DeleteModel(built);
    ClearDrawTarget();

    ReadData data;
    AddReadDataCube(data.get(), 1.0f, kColours);
    // Converted with an empty second argument; -1 means the conversion failed, and the ASSERT
    // stops the test there.
    const int base = ConvertModelLoadData(data.get(), "");
    ASSERT_NE(base, -1);
    const int model = Model(base);
    PlaceModel(model, r, s, t);
    ASSERT_EQ(RenderModel(model), 0);
    const std::vector<uint32_t> got = Screen();
    // Saved whether or not the pixels match, so a failure can be looked at.
    SavePicture("converted-cube.png", got);
    // Mismatches counts differing pixels plus any difference in length, so zero means the two
    // screens are identical.
    EXPECT_EQ(Mismatches(got, expected), 0);
}

TEST_F(ConvertDrawTest, ATexturedCubeWithOneWildTextureCoordinateDraws) {
    static const uint32_t kWhite[6] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    PngSpec spec;
    spec.width = spec.height = 64;
    spec.colourType = 2;
    spec.pixels.assign(64 * 64 * 3, 0);
    // Colour type 2 in PNG is RGB at three bytes a pixel; only the first byte of each triple is
    // set, so every texel is (200, 0, 0).
    for (size_t i = 0; i < spec.pixels.size(); i += 3) spec.pixels[i] = 200;  // red
    const std::vector<uint8_t> png = EncodePng(spec);
    // Written to the working directory, where AddModelLoadTexture below names the file "wild.png".
    std::ofstream("wild.png", std::ios::binary).write(reinterpret_cast<const char *>(png.data()), (long)png.size());
    // Every texel is the one red, so wherever a coordinate leads the cube's pixels stay those
    // it draws with its coordinates in the texture (the first draw).
    const float inf = std::numeric_limits<float>::infinity();
    // Stays empty until the first pass, an ordinary coordinate of 0.5 on u, whose screen then
    // becomes the reference for all the others.
    std::vector<uint32_t> expected;
    // Values that are ordinary, near the float limit in both signs, infinite in both signs, and
    // NaN; each is tried on u and then on v.
    for (const float wild : {0.5f, -1.7e38f, 1.7e38f, -inf, inf, std::numeric_limits<float>::quiet_NaN()})
        for (int axis = 0; axis < 2; ++axis) {
            SCOPED_TRACE(testing::Message() << wild << " axis " << axis);
            ClearDrawTarget();
            ReadData data;
            // Fresh read data on every pass, so one wild coordinate never carries into the next
            // case.
            MODELLOADMESH *mesh = AddReadDataCube(data.get(), 1.0f, kWhite);
            mesh->materials[0]->diffuseLayerCount = 1;
            mesh->materials[0]->diffuseLayers[0] =
                AddModelLoadTexture(data.get(), "wild", "wild.png", nullptr, 0, 0, 1);
            std::vector<std::pair<float, float>> uv;
            // Corner i gets u = bit 0 and v = bit 1 of i; for example i = 5 gives (1, 0), and
            // corners 4 to 7 repeat corners 0 to 3.
            for (int i = 0; i < 8; ++i) uv.push_back({(float)(i & 1), (float)(i >> 1 & 1)});
            (axis ? uv[0].second : uv[0].first) = wild;
            SetUvs(data.get(), mesh, 0, uv);
            const int base = ConvertModelLoadData(data.get(), "");
            ASSERT_NE(base, -1);
            const int model = Model(base);
            PlaceModel(model, VEC3{0.5f, 0.7f, 0.1f}, VEC3{40, 40, 40}, VEC3{160.3f, 119.6f, 0});
            ASSERT_EQ(RenderModel(model), 0);
            const std::vector<uint32_t> got = Screen();
            // The first pass fills `expected` and so trivially matches itself; every later pass is
            // compared against it.
            if (expected.empty()) expected = got;
            EXPECT_EQ(Mismatches(got, expected), 0);
            // Deleted on every pass, so models do not pile up across the twelve cases.
            DeleteModel(model);
        }
}

}  // namespace
