// Movie files of the kinds DirectShow plays (made at test time by the packaged encoders), and a
// library run that plays them on the fake clock: the clock moves only when the test says, and the
// test waits until the graph's streaming thread has done what is due before it looks.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "library/graphics/graph.h"
#include "library/movie/movie_internal.h"
#include "platform/testing/d3d9.h"
#include "platform/testing/dshow.h"
#include "tests/movie/movie_library_fixture.h"
#include "tools/movwrite/movie_write.h"

namespace movies {

struct FileKind {
    const char *name;
    const char *file;  // the name it is written under
    MovieSpec spec;
};

// The four kinds, each with a sound track; H.264 only where an encoder for it is packaged.
inline std::vector<FileKind> FileKinds() {
    auto kind = [](const char *name, const char *file, const char *container, const char *video, const char *audio,
                   int bFrames) {
        MovieSpec s;
        s.container = container;
        s.videoCodec = video;
        s.audioCodec = audio;
        s.frames = 30;
        s.bFrames = bFrames;
        return FileKind{name, file, s};
    };
    return {
        kind("Motion JPEG and PCM in AVI", "clip.avi", "avi", "mjpeg", "pcm_s16le", 0),
        kind("MPEG-1 with B-frames and MPEG audio", "clip.mpg", "mpeg", "mpeg1video", "mp2", 2),
        kind("WMV 8 and WMA in ASF", "clip.wmv", "asf", "wmv2", "wmav2", 0),
        kind("H.264 and AAC in MP4", "clip.mp4", "mp4", "libx264", "aac", 2),
    };
}

// The file of a spec, encoded once per test program.
inline const std::vector<uint8_t> &EncodedMovie(const MovieSpec &s) {
    static std::map<std::string, std::vector<uint8_t>> made;
    const std::string key = s.container + "/" + s.videoCodec + "/" + s.audioCodec + "/" + std::to_string(s.width) +
                            "x" + std::to_string(s.height) + "/" + std::to_string(s.frames) + "/" +
                            std::to_string(s.bFrames) + "/" + std::to_string(s.gop) + "/" +
                            std::to_string(s.toneStart) + "/" + std::to_string(s.fps) + "/" +
                            std::to_string(s.audioSeconds);
    auto it = made.find(key);
    if (it == made.end()) it = made.emplace(key, EncodeMovie(s)).first;
    return it->second;
}

}  // namespace movies

class MovieFileTest : public MovieLibraryTest {
protected:
    void SetUp() override {
        MovieLibraryTest::SetUp();
        DShowTestReset();
        threads_ = PlatformTestLiveThreadCount();
    }
    void TearDown() override {
        EndLibrary();
        EXPECT_EQ(DShowTestLiveGraphs(), 0);
        EXPECT_EQ(PlatformTestLiveThreadCount(), threads_) << "a streaming thread outlived its movie";
        DShowTestReset();
        MovieLibraryTest::TearDown();
    }

    // Writes the kind's file; false when its encoder is missing, and the test is then counted as
    // skipped (the caller leaves the kind out).
    bool WriteKind(const movies::FileKind &k) {
        if (!MovieEncoderAvailable(k.spec.videoCodec, k.spec.container) ||
            (!k.spec.audioCodec.empty() && !MovieEncoderAvailable(k.spec.audioCodec))) {
            [&] {
                GTEST_SKIP() << k.name << ": this machine has no " << k.spec.videoCodec << " or " << k.spec.audioCodec
                             << " encoder";
            }();
            return false;
        }
        const std::vector<uint8_t> &bytes = movies::EncodedMovie(k.spec);
        EXPECT_FALSE(bytes.empty()) << k.name;
        WriteFile(k.file, bytes);
        return !bytes.empty();
    }

    // Starts the library (Direct3D, a 32-bit screen) and loads the file as a graph, whose movie
    // starts at the clock's present reading, kept in base_; -1 as refused.
    int LoadMovie(const char *file) {
        Start(false, 32);
        base_ = PlatformTestFakeClockMs();
        return LoadGraphFile(file, 0, 0, 0);
    }

    // The kind's file written and loaded; -1 when it cannot be made or is refused.
    int LoadKind(const movies::FileKind &k) { return WriteKind(k) ? LoadMovie(k.file) : -1; }

    // Moves the fake clock to `ms` after `base` and waits until the streaming threads caught up.
    static void At(ULONGLONG base, ULONGLONG ms) {
        PlatformTestSetFakeClockMs(base + ms);
        EXPECT_TRUE(DShowTestWaitSettled()) << "the streaming thread did not settle at " << ms << " ms";
    }

    // Draws the graph and reads the frame number and the colour it shows.
    static int Shown(int graph, int width, int height, uint32_t *colour = nullptr) {
        ClearDrawTarget();
        EXPECT_EQ(DrawGraphAt(0, 0, graph, 0), 0);
        if (colour) {
            int x, y;
            MoviePatternColourPoint(width, height, &x, &y);
            *colour = ScreenPixel(x, y);
        }
        return ReadMoviePatternNumber(width, height, [](int x, int y) { return ScreenPixel(x, y); });
    }

    // The pixels of the graph's texture that differ from its movie's frame image, which is asked
    // for now (the 24-bit picture); -1 when there is none.
    static int TextureDiffersFromFrameImage(int graph) {
        GRAPHENTRY *e = GetGraphEntry(graph);
        const BASEIMAGE *frame = DirectShowFrameImage(MovieOf(graph));
        IDirect3DSurface9 *surface = GraphTiles(e->source)[0].surface;
        D3DSURFACE_DESC desc{};
        if (!frame || !surface || surface->GetDesc(&desc) != D3D_OK) return -1;
        const std::vector<uint32_t> texels = D3D9TestReadSurface(surface);
        int differ = 0;
        for (int y = 0; y < frame->height; y++)
            for (int x = 0; x < frame->width; x++) {
                const uint8_t *p = frame->pixels + (size_t)y * frame->pitch + (size_t)x * 3;
                const uint32_t rgb = (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
                differ += (texels[(size_t)y * desc.Width + x] & 0xFFFFFF) != rgb;
            }
        return differ;
    }

    int threads_ = 0;
    ULONGLONG base_ = 0;
};
