// A movie file's first picture as libavcodec decodes it reading the file from its first byte:
// what a player must show first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MoviePicture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, rows from the top
    double seconds = 0;         // its time after the file's start time
    uint32_t At(int x, int y) const { return rgb[(size_t)y * (size_t)width + (size_t)x]; }
};

// False when the file does not open or no picture decodes.
bool ReadFirstMoviePicture(const std::string &path, MoviePicture *out);
