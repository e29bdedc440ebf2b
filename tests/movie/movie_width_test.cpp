// Movie files of every picture width through the graph: the colour converter's vector paths write
// whole blocks of pixels, and a row that ends inside a block must not take them past the picture
// handed to the renderer, nor past the rows the graph's texture is given. The sanitizers do not see
// writes made inside the converter library, so the sample's guard bytes tell
// (DShowTestSampleOverruns; the 32-bit rows have a test of their own on the platform's side). Each
// picture the graph takes straight holds exactly the 24-bit picture's pixels.
#include "tests/movie/movie_file_fixture.h"

namespace {

struct Size {
    int width, height;
};

// Widths 2 to 14 and those 8 to 14 past a multiple of 16 end inside a block; 16 and 320 do not.
constexpr Size kSizes[] = {{2, 2}, {10, 4}, {126, 16}, {200, 150}, {350, 24}, {1918, 8}, {16, 16}, {320, 240}};

struct Format {
    const char *name;
    const char *codec;  // Motion JPEG decodes to full-range 4:2:0, raw video keeps limited-range 4:2:0
};
constexpr Format kFormats[] = {{"yuvj420p", "mjpeg"}, {"yuv420p", "rawvideo"}};

TEST_F(MovieFileTest, EveryWidthConvertsInsideThePicture) {
    for (const Format &f : kFormats) {
        for (const Size &s : kSizes) {
            SCOPED_TRACE(std::string(f.name) + " " + std::to_string(s.width) + " x " + std::to_string(s.height));
            movies::FileKind k{f.name, "clip.avi", MovieSpec{}};
            k.spec.videoCodec = f.codec;
            k.spec.width = s.width;
            k.spec.height = s.height;
            k.spec.frames = 4;
            if (!WriteKind(k)) continue;
            DShowTestReset();
            const int graph = LoadMovie(k.file);
            ASSERT_NE(graph, -1) << LogBytes();
            const MOVIEREC *rec = MovieOf(graph);
            EXPECT_EQ(rec->width, s.width);
            EXPECT_EQ(rec->height, s.height);
            for (int n = 0; n < 4; n++) {
                At(base_, n * 40 + 20);
                const int shown = Shown(graph, s.width, s.height);
                // The frame number reads where its blocks are a few pixels across and on the screen.
                if (s.width >= 64 && s.width <= 640 && s.height >= 8) { EXPECT_EQ(shown, n); }
                EXPECT_EQ(TextureDiffersFromFrameImage(graph), 0) << "picture " << n;
            }
            EXPECT_GE(DShowTestDelivered(), 4);
            EXPECT_GE(DShowTestRgb24Conversions(), 4);
            EXPECT_EQ(DShowTestSampleOverruns(), 0) << "the conversion wrote past the picture";
            EXPECT_EQ(DestroyGraph(graph), 0);
            EndLibrary();
        }
    }
}

}  // namespace
