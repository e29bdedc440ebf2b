// Image readers against libpng / libjpeg alone on the same 1024 x 1024 files, and the conversion
// blit against plain per-pixel loops. Compare the pairs: Library* / Direct*, Convert* / Plain*.
// JpegToGraph loads the JPEG file into a graph on the Direct3D stand-in (a 32-bit screen, so a
// 32-bit texture) against libjpeg-turbo decoding it straight into that layout (DirectJpegBgra);
// LightJpegToGraph / LightDirectJpegBgra do the same with a light 640 x 480 JPEG (about 50 KB),
// where the decoder's work is small and the reader's row conversion and copies weigh most.
// The last lines give the readers' and the graph loads' CPU times against their yardsticks' (the
// median of the interleaved rounds' ratios), the wall times beside; the graph loads' goal is at
// most 1.1 times the decoder alone.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "bench/rate_pairs.h"
#include "bench/standin_graphics.h"
#include "library/graphics/graph.h"
#include "library/graphics/image_load.h"
#include "library/graphics/pixel_convert.h"
#include "tools/imagewrite/image_write.h"

namespace {

// The 1024 x 1024 side used by the PNG, the heavy JPEG and every conversion pair: 1,048,576
// pixels, so a 3-byte buffer is 3 MB and a 4-byte one 4 MB.
constexpr int kSide = 1024;
constexpr int kLightWidth = 640, kLightHeight = 480;

// A picture with gradients and detail, so that both codecs have real work.
std::vector<uint8_t> TestPicture() {
    // Rows are packed at 3 bytes a pixel with no padding; pixel (x, y) starts at (y * kSide + x) *
    // 3, taken in size_t.
    std::vector<uint8_t> rgb((size_t)kSide * kSide * 3);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t *p = &rgb[((size_t)y * kSide + x) * 3];
            // Red and green climb one step every four pixels, running 0 to 255 across the columns
            // and rows. Blue is ((x * y) >> 8) ^ (x + y) cut to its low byte, since >> binds
            // tighter than ^: for x = 100, y = 200 it is 78 ^ 300 = 354, stored as 98.
            p[0] = (uint8_t)(x / 4);
            p[1] = (uint8_t)(y / 4);
            p[2] = (uint8_t)((x * y) >> 8 ^ (x + y));
        }
    return rgb;
}

// The file is encoded on the first call and kept for the life of the process, so encoding stays
// out of every timed loop and all PNG cases read the same bytes.
const std::vector<uint8_t> &PngFile() {
    static std::vector<uint8_t> file = [] {
        PngSpec s;
        s.width = kSide;
        s.height = kSide;
        s.pixels = TestPicture();
        return EncodePng(s);
    }();
    return file;
}

const std::vector<uint8_t> &JpegFile() {
    // The file is encoded at quality 90 from a fresh copy of the test picture; the temporary
    // vector lives until the encoder returns.
    static std::vector<uint8_t> file = EncodeJpeg(kSide, kSide, 3, TestPicture().data(), 90);
    return file;
}

// Smooth gradients with a few soft shapes, as a photograph or a painted backdrop: about 50 KB.
const std::vector<uint8_t> &LightJpegFile() {
    static std::vector<uint8_t> file = [] {
        std::vector<uint8_t> rgb((size_t)kLightWidth * kLightHeight * 3);
        for (int y = 0; y < kLightHeight; ++y)
            for (int x = 0; x < kLightWidth; ++x) {
                uint8_t *p = &rgb[((size_t)y * kLightWidth + x) * 3];
                // The frame is cut into 160 x 120 tiles, four by four. dx and dy are offsets from
                // a tile's centre (-80..79 and -60..59), and pixels closer than 45 to it form a
                // disc, sixteen discs in all.
                const int dx = x % 160 - 80, dy = y % 120 - 60;
                const bool disc = dx * dx + dy * dy < 45 * 45;
                // Outside the discs, red and green are plain ramps over the width and height (x =
                // 320 gives 127), and blue mixes the diagonal with 8-pixel steps of x and y.
                p[0] = (uint8_t)(disc ? 230 - dy : x * 255 / kLightWidth);
                p[1] = (uint8_t)(disc ? 120 + dx : y * 255 / kLightHeight);
                p[2] = (uint8_t)(disc ? 40 : ((x + y) * 3 ^ (x / 8 * 8 + y / 8 * 8)) & 0xFF);
            }
        return EncodeJpeg(kLightWidth, kLightHeight, 3, rgb.data(), 85);
    }();
    return file;
}

// Each round decodes into a fresh BASEIMAGE and frees it, so the reader's allocation and release
// are timed along with the decode.
void LoadThroughLibrary(benchmark::State &state, const std::vector<uint8_t> &file) {
    for (auto _ : state) {
        BASEIMAGE im;
        if (LoadImageToBaseImage(nullptr, file.data(), (int)file.size(), 1, &im, 0) != 0) state.SkipWithError("load");
        benchmark::DoNotOptimize(im.pixels);
        FreeBaseImage(&im);
    }
}

void LibraryPng(benchmark::State &state) { LoadThroughLibrary(state, PngFile()); }
void LibraryJpeg(benchmark::State &state) { LoadThroughLibrary(state, JpegFile()); }

// The byte source for libpng: data and size fix the file, and pos counts the bytes already handed
// out, never passing size.
struct MemRead {
    const uint8_t *data;
    size_t size, pos;
};

// This is libpng's read callback. A request past the end raises png_error, which jumps back to the
// setjmp in DirectPng; the subtraction cannot wrap while pos stays at most size.
void PngMemRead(png_structp png, png_bytep out, size_t n) {
    MemRead *m = (MemRead *)png_get_io_ptr(png);
    if (m->size - m->pos < n) png_error(png, "short");
    std::memcpy(out, m->data + m->pos, n);
    m->pos += n;
}

// libpng alone with the same transforms, rows into one block.
void DirectPng(benchmark::State &state) {
    const std::vector<uint8_t> &file = PngFile();
    for (auto _ : state) {
        MemRead m{file.data(), file.size(), 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // libpng reports errors by longjmp to this point; the case is then marked failed and the
        // loop left.
        if (setjmp(png_jmpbuf(png))) {
            state.SkipWithError("png");
            break;
        }
        png_set_read_fn(png, &m, PngMemRead);
        png_read_info(png, info);
        // The transforms must be set before png_read_update_info, so that the row size read next
        // reflects them: 16-bit channels cut to 8 bits, sub-byte pixels spread to a byte each, BGR
        // channel order, and interlaced passes merged by png_read_image.
        png_set_strip_16(png);
        png_set_packing(png);
        png_set_bgr(png);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        size_t row = png_get_rowbytes(png, info);
        png_uint_32 h = png_get_image_height(png, info);
        // One block holds the whole picture, with row pointers spaced row bytes apart into it, so
        // a single png_read_image call fills it.
        std::vector<uint8_t> pixels(row * h);
        std::vector<png_bytep> rows(h);
        for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + row * y;
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        benchmark::DoNotOptimize(pixels.data());
        png_destroy_read_struct(&png, &info, nullptr);
    }
}

void LoadJpegToGraph(benchmark::State &state, const std::vector<uint8_t> &file) {
    if (!StartStandInGraphics(640, 480, 32)) {
        state.SkipWithError("no graphics");
        return;
    }
    for (auto _ : state) {
        // Each round makes the graph from the encoded bytes and destroys it at once, so texture
        // creation and release fall inside the timing; -1 means no graph and stops the case.
        const int graph = MakeGraphFromMemory(file.data(), (int)file.size(), nullptr, 0, 0, 0);
        if (graph == -1) {
            state.SkipWithError("the graph was not made");
            break;
        }
        DestroyGraph(graph);
    }
    EndStandInGraphics();
}
void JpegToGraph(benchmark::State &state) { LoadJpegToGraph(state, JpegFile()); }
void LightJpegToGraph(benchmark::State &state) {
    // Records the encoded size so that the light file's size can be checked against its comment.
    state.counters["file_KB"] = (double)LightJpegFile().size() / 1024.0;
    LoadJpegToGraph(state, LightJpegFile());
}

// libjpeg alone from memory into a block of its own in the layout asked for, one row at a time.
void DecodeJpegDirect(benchmark::State &state, J_COLOR_SPACE space, int bytes,
                      const std::vector<uint8_t> &file = JpegFile()) {
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr err;
        info.err = jpeg_std_error(&err);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), file.size());
        jpeg_read_header(&info, TRUE);
        // The output layout must be set between reading the header and starting decompression; the
        // JCS_EXT_ spaces fix both the channel order and the bytes per pixel.
        info.out_color_space = space;
        jpeg_start_decompress(&info);
        size_t row = (size_t)info.output_width * bytes;
        std::vector<uint8_t> pixels(row * info.output_height);
        // jpeg_read_scanlines advances output_scanline, so each call writes the next row at row *
        // output_scanline bytes into the block.
        while (info.output_scanline < info.output_height) {
            JSAMPROW p = pixels.data() + row * info.output_scanline;
            jpeg_read_scanlines(&info, &p, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// BGR at 3 bytes is LibraryJpeg's yardstick; BGRA at 4 bytes matches the 32-bit graph layout of
// the two graph loads.
void DirectJpeg(benchmark::State &state) { DecodeJpegDirect(state, JCS_EXT_BGR, 3); }
void DirectJpegBgra(benchmark::State &state) { DecodeJpegDirect(state, JCS_EXT_BGRA, 4); }
void LightDirectJpegBgra(benchmark::State &state) { DecodeJpegDirect(state, JCS_EXT_BGRA, 4, LightJpegFile()); }

// Builds a format from a bit count and channel masks; the 565 cases pass a zero alpha mask.
COLOURFORMAT Masks(int bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    COLOURFORMAT f{};
    MakeColourFormatFromMasks(&f, bits, r, g, b, a);
    return f;
}

// One conversion case holds source and destination formats, each with a buffer for the full
// square. The Convert and Plain cases of a pair build the same Pair, so both see identical input
// bytes.
struct Pair {
    COLOURFORMAT src, dst;
    std::vector<uint8_t> in, out;
    Pair(const COLOURFORMAT &s, const COLOURFORMAT &d) : src(s), dst(d) {
        in.resize((size_t)kSide * kSide * s.bytesPerPixel);
        // A repeatable byte pattern, (i * 31) >> 3 cut to a byte: i = 10 gives 38. For the palette
        // source these bytes are the palette indices.
        for (size_t i = 0; i < in.size(); ++i) in[i] = (uint8_t)(i * 31 >> 3);
        out.resize((size_t)kSide * kSide * d.bytesPerPixel);
    }
    void Convert() {
        // The whole square is one rectangle, and each pitch is the width times bytes per pixel, so
        // rows are packed without padding.
        RECT r{0, 0, kSide, kSide};
        const PIXELTARGET to{.pixels = out.data(), .pitch = kSide * dst.bytesPerPixel, .format = &dst};
        const PIXELSOURCE from{.pixels = in.data(), .pitch = kSide * src.bytesPerPixel, .format = &src, .rect = &r};
        ConvertPixelBlock(&to, &from);
    }
};

// clang-format off
COLOURFORMAT Rgb24() { COLOURFORMAT f{}; MakeColourFormatRGB24(&f); return f; }
COLOURFORMAT Xrgb8() { COLOURFORMAT f{}; MakeColourFormatXRGB8(&f); return f; }
COLOURFORMAT Argb8() { COLOURFORMAT f{}; MakeColourFormatARGB8(&f); return f; }
// clang-format on
COLOURFORMAT Palette8() {
    COLOURFORMAT f{};
    MakeColourFormatPalette8(&f);
    // Entry i holds i, i * 3 and 255 - i, with i * 3 cut to a byte (i = 100 gives 44), and 0 in
    // the last field.
    for (int i = 0; i < 256; ++i) f.palette[i] = {(uint8_t)i, (uint8_t)(i * 3), (uint8_t)(255 - i), 0};
    return f;
}

void ConvertRgb24ToXrgb8(benchmark::State &state) {
    Pair p(Rgb24(), Xrgb8());
    for (auto _ : state) p.Convert(), benchmark::DoNotOptimize(p.out.data());
}

void PlainRgb24ToXrgb8(benchmark::State &state) {
    Pair p(Rgb24(), Xrgb8());
    for (auto _ : state) {
        const uint8_t *s = p.in.data();
        uint32_t *d = (uint32_t *)p.out.data();
        // The source's first byte lands in the low byte and its third in bits 16 to 23, and the
        // top byte is forced to 0xFF.
        for (size_t i = 0; i < (size_t)kSide * kSide; ++i, s += 3) d[i] = 0xFF000000u | s[2] << 16 | s[1] << 8 | s[0];
        benchmark::DoNotOptimize(p.out.data());
    }
}

void ConvertXrgb8To565(benchmark::State &state) {
    Pair p(Xrgb8(), Masks(16, 0xF800, 0x07E0, 0x001F, 0));
    for (auto _ : state) p.Convert(), benchmark::DoNotOptimize(p.out.data());
}

void PlainXrgb8To565(benchmark::State &state) {
    Pair p(Xrgb8(), Masks(16, 0xF800, 0x07E0, 0x001F, 0));
    for (auto _ : state) {
        const uint32_t *s = (const uint32_t *)p.in.data();
        uint16_t *d = (uint16_t *)p.out.data();
        for (size_t i = 0; i < (size_t)kSide * kSide; ++i) {
            uint32_t v = s[i];
            // Keeps the top 5, 6 and 5 bits of the three channels: 0x00FF8040 gives 0xF800 |
            // 0x0400 | 0x0008 = 0xFC08.
            d[i] = (uint16_t)((v >> 8 & 0xF800) | (v >> 5 & 0x07E0) | (v >> 3 & 0x001F));
        }
        benchmark::DoNotOptimize(p.out.data());
    }
}

void ConvertPalette8ToXrgb8(benchmark::State &state) {
    Pair p(Palette8(), Xrgb8());
    for (auto _ : state) p.Convert(), benchmark::DoNotOptimize(p.out.data());
}

void PlainPalette8ToXrgb8(benchmark::State &state) {
    Pair p(Palette8(), Xrgb8());
    for (auto _ : state) {
        const uint8_t *s = p.in.data();
        uint32_t *d = (uint32_t *)p.out.data();
        for (size_t i = 0; i < (size_t)kSide * kSide; ++i) {
            // Looks up each pixel in the same palette that the Convert case reads.
            const PALETTEENTRY_BGRA &e = p.src.palette[s[i]];
            d[i] = 0xFF000000u | (uint32_t)e.red << 16 | (uint32_t)e.green << 8 | e.blue;
        }
        benchmark::DoNotOptimize(p.out.data());
    }
}

void ConvertArgb8ToArgb4(benchmark::State &state) {
    Pair p(Argb8(), Masks(16, 0x0F00, 0x00F0, 0x000F, 0xF000));
    for (auto _ : state) p.Convert(), benchmark::DoNotOptimize(p.out.data());
}

void PlainArgb8ToArgb4(benchmark::State &state) {
    Pair p(Argb8(), Masks(16, 0x0F00, 0x00F0, 0x000F, 0xF000));
    for (auto _ : state) {
        const uint32_t *s = (const uint32_t *)p.in.data();
        uint16_t *d = (uint16_t *)p.out.data();
        for (size_t i = 0; i < (size_t)kSide * kSide; ++i) {
            uint32_t v = s[i];
            // Keeps each channel's top nibble: 0x80FF4020 gives 0x8F42.
            d[i] = (uint16_t)((v >> 16 & 0xF000) | (v >> 12 & 0x0F00) | (v >> 8 & 0x00F0) | (v >> 4 & 0x000F));
        }
        benchmark::DoNotOptimize(p.out.data());
    }
}

}  // namespace

// Each library case is registered next to its yardstick, and main pairs them by name for the
// ratios.
BENCHMARK(LibraryPng)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectPng)->Unit(benchmark::kMillisecond);
BENCHMARK(LibraryJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegToGraph)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectJpegBgra)->Unit(benchmark::kMillisecond);
BENCHMARK(LightJpegToGraph)->Unit(benchmark::kMillisecond);
BENCHMARK(LightDirectJpegBgra)->Unit(benchmark::kMillisecond);
BENCHMARK(ConvertRgb24ToXrgb8)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainRgb24ToXrgb8)->Unit(benchmark::kMicrosecond);
BENCHMARK(ConvertXrgb8To565)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainXrgb8To565)->Unit(benchmark::kMicrosecond);
BENCHMARK(ConvertPalette8ToXrgb8)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainPalette8ToXrgb8)->Unit(benchmark::kMicrosecond);
BENCHMARK(ConvertArgb8ToArgb4)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainArgb8ToArgb4)->Unit(benchmark::kMicrosecond);
int main(int argc, char **argv) {
    TimesReporter reporter([](const TimesReporter &r) {
        r.PrintRatio("LibraryPng", "DirectPng");
        r.PrintRatio("LibraryJpeg", "DirectJpeg");
        // The empty side pairs JpegToGraph with DirectJpegBgra, and "Light" pairs the light file's
        // cases; the goal line prints only when both cases of the pair ran.
        for (const char *side : {"", "Light"}) {
            const std::string mine = std::string(side) + "JpegToGraph", peer = std::string(side) + "DirectJpegBgra";
            r.PrintRatio(mine, peer);
            const RoundRatio ratio = r.Ratio(mine, peer);
            if (ratio.Ran())
                std::printf("  %s: %.2f x the decoder alone, goal <= 1.1: %s\n", mine.c_str(), ratio.cpu,
                            ratio.cpu <= 1.1 ? "met" : "NOT MET");
        }
    });
    return RunWithReporter(argc, argv, reporter);
}
