// Movie files made by ffmpeg's command line, as a user makes them: the test pattern's frames go in
// as raw pictures and the tone comes from the command's own sound source; every encoder and muxer
// setting not named stays at the command's default (x264's B-frames, the muxers' start times).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/movwrite/movie_write.h"

// A kind of file users make, with a sound track: its muxer and encoders as the command names them.
struct MovieCommandKind {
    const char *name;  // fit for a test's name
    const char *file;  // a name with the kind's extension
    const char *container;
    const char *video;
    const char *audio;
    std::vector<std::string> options;  // further output options ("-mpegts_m2ts_mode", "1")
};

// H.264 with MP3, Vorbis or Opus in Matroska; VP8 with Vorbis and VP9 with Opus in WebM; H.264
// with x264's B-frames in MPEG-TS and M2TS; MPEG-4 part 2 in Matroska; WMV 8 in ASF.
const std::vector<MovieCommandKind> &MovieCommandKinds();

// Whether the command runs on this machine and lists the encoder (both of a kind's).
bool MovieCommandHasEncoder(const std::string &encoder);
bool MovieCommandHasEncoders(const MovieCommandKind &kind);

// The file of a spec (its container is the muxer's name; gop, bFrames and grain are left to the
// command), with further output options; empty when the command fails.
std::vector<uint8_t> EncodeMovieByCommand(const MovieSpec &spec, const std::vector<std::string> &options = {});
// The kind's file: the spec's container and codecs are the kind's.
std::vector<uint8_t> EncodeMovieByCommand(const MovieCommandKind &kind, MovieSpec spec);
