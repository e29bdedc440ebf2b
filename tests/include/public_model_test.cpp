// A program's models through the header alone: texture files that are there but read as no
// picture, textures named by a path from another machine, and model handles beside each other.
// Each test runs the library headless in a folder of its own, where "Log.txt" is written.
#include "public_fixture.h"

#include "tools/imagewrite/image_write.h"

#include <string>
#include <vector>

namespace {

// A triangle of one white material whose texture file is `texture`, as a text X file writes it.
std::string TexturedTriangleX(const std::string &texture) {
    return "xof 0302txt 0032\n"
           "Mesh {\n"
           " 3;\n 0.0; 0.0; 0.0;,\n 10.0; 0.0; 0.0;,\n 0.0; 10.0; 0.0;;\n"
           " 1;\n 3; 0, 1, 2;;\n"
           " MeshMaterialList {\n  1;\n  1;\n  0;;\n"
           "  Material {\n   1.0; 1.0; 1.0; 1.0;;\n   5.0;\n   0.0; 0.0; 0.0;;\n   0.0; 0.0; 0.0;;\n"
           "   TextureFilename { \"" +
           texture +
           "\"; }\n"
           "  }\n }\n"
           " MeshTextureCoords {\n  3;\n  0.0; 0.0;,\n  1.0; 0.0;,\n  0.0; 1.0;;\n }\n"
           "}\n";
}

class PublicModels : public PublicRun {
protected:
    using PublicRun::Write;
    static void Write(const std::string &name, const std::vector<uint8_t> &bytes) {
        Write(name, std::string(bytes.begin(), bytes.end()));
    }
};

// A texture file that is there but is no picture the library reads loads white, as a missing one
// does: the model loads and draws, and the log names the texture and why.
TEST_F(PublicModels, ATextureThatReadsAsNoPictureIsDrawnWhiteAndNamedWithWhy) {
    ASSERT_NO_FATAL_FAILURE(Start());
    PngSpec rgb;
    rgb.width = rgb.height = 8;
    rgb.pixels.assign(8 * 8 * 3, 200);
    const std::vector<uint8_t> png = EncodePng(rgb);
    const std::vector<uint8_t> cmyk(4 * 4 * 4, 100);
    std::string greyTga =
        std::string("\0\0\3", 3) + std::string(9, '\0') + LittleEndian(4, 2) + LittleEndian(4, 2) + "\x08";
    greyTga += std::string(1, '\0') + std::string(16, '\x80');
    const struct {
        const char *file;
        std::vector<uint8_t> bytes;
        const char *why;
    } cases[] = {
        {"tex.png",
         {'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'},
         "読める画像形式 ( BMP / JPEG / PNG / TGA / DDS ) のどれでもありません"},
        {"cmyk.jpg", EncodeJpeg(4, 4, 4, cmyk.data(), 90),
         "JPEG ですが CMYK など読めない種類か、途中で切れているか壊れています"},
        {"grey.tga", std::vector<uint8_t>(greyTga.begin(), greyTga.end()),
         "TGA ですがグレースケールなど読めない種類か壊れています"},
        {"cut.png", std::vector<uint8_t>(png.begin(), png.begin() + (long)png.size() / 2),
         "PNG ですが途中で切れているか壊れています"},
    };
    for (const auto &c : cases) {
        Write(c.file, c.bytes);
        const std::string model = std::string(c.file) + ".x";
        Write(model, TexturedTriangleX(c.file));
        const int handle = LoadModel(model.c_str());
        EXPECT_NE(handle, -1) << c.file << "\n" << Log();
        EXPECT_EQ(RenderModel(handle), 0) << c.file;
        const std::string line = std::string(c.file) + " は画像として読み込めませんでした ( " + c.why + " )";
        EXPECT_TRUE(LogHas("Load Texture Error : カラーチャンネル画像ファイル ")) << Log();
        EXPECT_TRUE(LogHas(line)) << line << "\n" << Log();
        EXPECT_FALSE(LogHas(model + " は対応している形式")) << c.file;
        EXPECT_EQ(DeleteModel(handle), 0);
    }
}

}  // namespace
