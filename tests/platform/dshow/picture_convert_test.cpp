// The stand-in's colour converter: strips of 32-bit rows, as a graph asks for them, come out as the
// same pixels as the whole 24-bit picture, and nothing is written outside the rows asked for, at
// any width (the converter library's vector paths write whole blocks of pixels past a row's end,
// and the sanitizers do not see writes inside it: guard bytes tell).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dshow/av_library.h"
#include "platform/dshow/media_file.h"
#include "platform/dshow/picture_convert.h"

namespace {

constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardBytes = 256;

// The libraries as a graph sets them up (their own lines go to the debugger output).
bool StartLibraries() {
    MediaFile::Open("/nonexistent/movie.avi");
    return LoadAvLibraries();
}

// A decoded picture of the format and size with samples from a fixed noise, black and white
// among them.
AVFrame *NoisePicture(AVPixelFormat format, int width, int height) {
    AVFrame *f = g_av.av_frame_alloc();
    f->format = format;
    f->width = width;
    f->height = height;
    if (g_av.av_frame_get_buffer(f, 32) < 0) {
        g_av.av_frame_free(&f);
        return nullptr;
    }
    uint32_t seed = (uint32_t)(width * 7919 + height * 104729 + format);
    const bool halfHeight = format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_NV12;
    for (int plane = 0; plane < 4 && f->data[plane]; plane++)
        for (int i = 0; i < f->linesize[plane] * (plane && halfHeight ? (height + 1) / 2 : height); i++) {
            seed = seed * 1664525u + 1013904223u;
            const uint8_t v = (uint8_t)(seed >> 24);
            f->data[plane][i] = v < 8 ? 0 : v > 247 ? 255 : v;
        }
    return f;
}

struct Format {
    AVPixelFormat format;
    const char *name;
};
struct Size {
    int width, height;
};

TEST(PictureConverter, StripsOf32BitRowsAreThe24BitPicturesRowsAndWriteNothingElse) {
    ASSERT_TRUE(StartLibraries());
    // Row by row: 4:2:0 and 4:2:2 (limited and full range); the whole picture first: 4:4:4, NV12.
    const Format formats[] = {{AV_PIX_FMT_YUV420P, "yuv420p"},
                              {AV_PIX_FMT_YUVJ420P, "yuvj420p"},
                              {AV_PIX_FMT_YUV422P, "yuv422p"},
                              {AV_PIX_FMT_YUV444P, "yuv444p"},
                              {AV_PIX_FMT_NV12, "nv12"}};
    // Widths that end inside a block of pixels and some that do not; an odd height takes the whole
    // picture first.
    const Size sizes[] = {{2, 2},    {10, 4},   {62, 6},  {64, 66},   {126, 16}, {200, 150},
                          {350, 24}, {1918, 8}, {16, 16}, {320, 240}, {120, 75}};
    struct Strips {
        const char *name;
        int first, rows;  // strips of `rows` from `first` on (to the end)
    } strips[] = {{"32 rows", 0, 32}, {"2 rows", 0, 2}, {"odd rows", 3, 5}};
    for (const Format &format : formats) {
        for (const Size &size : sizes) {
            SCOPED_TRACE(std::string(format.name) + " " + std::to_string(size.width) + " x " +
                         std::to_string(size.height));
            AVFrame *picture = NoisePicture(format.format, size.width, size.height);
            ASSERT_NE(picture, nullptr);
            PictureConverter converter(size.width, size.height);
            const int stride = (size.width * 3 + 3) & ~3;
            std::vector<uint8_t> rgb24((size_t)stride * size.height);
            converter.Convert(picture, rgb24.data(), stride);
            uint64_t serial = 0;
            for (const Strips &s : strips) {
                for (const int padding : {0, 20}) {
                    SCOPED_TRACE(std::string(s.name) + (padding ? ", padded rows" : ", tight rows"));
                    const int pitch = size.width * 4 + padding;
                    serial++;
                    for (int first = s.first; first < size.height; first += s.rows) {
                        const int count = std::min(s.rows, size.height - first);
                        const size_t rowsBytes = (size_t)pitch * (count - 1) + (size_t)size.width * 4;
                        std::vector<uint8_t> out(kGuardBytes + rowsBytes + kGuardBytes, kGuard);
                        converter.ConvertRows(picture, serial, first, count, out.data() + kGuardBytes, pitch);
                        for (size_t i = 0; i < kGuardBytes; i++) {
                            ASSERT_EQ(out[i], kGuard) << "before row " << first;
                            ASSERT_EQ(out[kGuardBytes + rowsBytes + i], kGuard) << "past row " << first + count - 1;
                        }
                        for (int y = 0; y < count; y++) {
                            const uint8_t *row = out.data() + kGuardBytes + (size_t)y * pitch;
                            const uint8_t *want = rgb24.data() + (size_t)(first + y) * stride;
                            for (int x = 0; x < size.width; x++)
                                ASSERT_TRUE(row[4 * x] == want[3 * x] && row[4 * x + 1] == want[3 * x + 1] &&
                                            row[4 * x + 2] == want[3 * x + 2] && row[4 * x + 3] == 0xFF)
                                    << "pixel " << x << ", " << first + y;
                        }
                    }
                }
            }
            g_av.av_frame_free(&picture);
        }
    }
}

// A stream that changes its size is scaled to the size the renderer took: the strips as the whole.
TEST(PictureConverter, APictureOfAnotherSizeIsScaledAlike) {
    ASSERT_TRUE(StartLibraries());
    AVFrame *picture = NoisePicture(AV_PIX_FMT_YUV420P, 320, 240);
    ASSERT_NE(picture, nullptr);
    PictureConverter converter(160, 120);
    const int stride = 160 * 3;
    std::vector<uint8_t> rgb24((size_t)stride * 120);
    converter.Convert(picture, rgb24.data(), stride);
    std::vector<uint8_t> rgb32((size_t)160 * 4 * 120);
    for (int first = 0; first < 120; first += 32)
        converter.ConvertRows(picture, 1, first, std::min(32, 120 - first), rgb32.data() + (size_t)first * 640, 640);
    int differ = 0;
    for (int i = 0; i < 160 * 120; i++)
        for (int c = 0; c < 3; c++) differ += rgb32[4 * (size_t)i + c] != rgb24[3 * (size_t)i + c];
    EXPECT_EQ(differ, 0);
    g_av.av_frame_free(&picture);
}

}  // namespace
