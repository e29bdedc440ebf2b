// Damaged Ogg Theora files made from the writer's movies, each lying in one way a file can: the
// decoder tests' fixtures and the Theora fuzz driver's corpus. Each returns an empty file when
// the movie it starts from is not laid out as it expects.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/oggwrite/theora_write.h"

// The file without its page `index` (counted over all its pages): a gap in the page sequence.
std::vector<uint8_t> WithoutOggPage(const std::vector<uint8_t> &file, int index);

// A movie whose first frame is larger than libogg's first buffer and spans pages 2 and 3 (pages 0
// and 1 hold the headers). Without page 3, the gap follows a buffer grown under the frame's first
// part; without page 2, the page after the gap begins inside a frame.
std::vector<uint8_t> TheoraFrameOverTwoPages();

// Frame `frame` of the file's Theora stream, a keyframe, made one libtheora refuses: the reserved
// bits of its frame header set.
std::vector<uint8_t> WithBrokenKeyframe(const std::vector<uint8_t> &file, int frame);

// The identification header's coded frame set to (across x 16) x (down x 16) pixels, the picture
// left as it is.
std::vector<uint8_t> WithCodedFrame(const std::vector<uint8_t> &file, int macroblocksAcross, int macroblocksDown);
