// Movie files written into memory with the packaged encoder libraries (libavcodec, libavformat):
// the fixtures of the DirectShow stand-in's tests and benchmark.
//
// Every frame shows its number in eight blocks across the top half (white for a one, black for a
// zero, the highest bit first) over a bottom half in one of six colours, picked by the number, so
// that the picture changes every frame and a swapped channel shows. The sound track is a sine tone,
// silent before its start time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kMoviePatternBits = 8;

struct MovieSpec {
    std::string container = "avi";     // a libavformat muxer: "avi", "mpeg", "mp4", "asf"
    std::string videoCodec = "mjpeg";  // a libavcodec encoder
    int width = 160;
    int height = 120;
    int fps = 25;
    int frames = 50;
    int gop = 12;     // frames from one keyframe to the next
    int bFrames = 0;  // where the encoder takes them
    // Bits per second the video encoder aims at; 0: a fixed, fine quantiser (H.264: the constant
    // quality below) whatever the size.
    int64_t videoBitRate = 0;
    int h264Quality = 16;  // x264's constant rate factor (its own default is 23)
    // A fine moving grain over the whole picture, as filmed pictures have (the pattern then reads
    // less surely): benchmarks' files, which should cost to decode what a real movie costs.
    bool grain = false;
    // The sound track: none when the codec is empty.
    std::string audioCodec;
    int audioRate = 44100;
    int audioChannels = 2;
    double toneHz = 1000.0;
    double toneLevel = 0.5;   // of full scale
    double toneStart = 0;     // seconds of silence first
    double audioSeconds = 0;  // 0: as long as the video
};

// Whether this machine's libraries have the encoder (and the muxer).
bool MovieEncoderAvailable(const std::string &codec, const std::string &container = "");

// The whole file; empty when an encoder or the muxer is missing or refuses the spec.
std::vector<uint8_t> EncodeMovie(const MovieSpec &spec);

// Frame n's pixel as 0xRRGGBB, rows counted from the top.
uint32_t MoviePatternPixel(int width, int height, int n, int x, int y);
// The bottom half's colour of frame n, and where to read it.
uint32_t MoviePatternColour(int n);
void MoviePatternColourPoint(int width, int height, int *x, int *y);
// Where to read pattern bit b (0 = highest): the centre of its block.
void MoviePatternPoint(int width, int height, int bit, int *x, int *y);

// The frame number that a picture shows, from a reader of 0xRRGGBB at a point.
template <class Rgb> int ReadMoviePatternNumber(int width, int height, Rgb rgb) {
    int n = 0;
    for (int b = 0; b < kMoviePatternBits; b++) {
        int x, y;
        MoviePatternPoint(width, height, b, &x, &y);
        const uint32_t p = rgb(x, y);
        const int bright = (int)(((p >> 16 & 255) + (p >> 8 & 255) + (p & 255)) / 3);
        n = n * 2 + (bright >= 128 ? 1 : 0);
    }
    return n;
}

// Whether two colours are alike within a tolerance per channel (lossy codecs move them a little).
inline bool MovieColourNear(uint32_t a, uint32_t b, int tolerance = 48) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = (int)(a >> shift & 255) - (int)(b >> shift & 255);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}
