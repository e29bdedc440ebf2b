// Movie files made by ffmpeg's command line, as a user makes them: the test pattern's frames go in
// as raw pictures and the tone comes from the command's own sound source; every encoder and muxer
// setting not named stays at the command's default (x264's B-frames, the muxers' start times).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/movwrite/movie_write.h"

// Whether the command runs on this machine and lists the encoder.
bool MovieCommandHasEncoder(const std::string &encoder);

// The file of a spec (its container is the muxer's name; gop, bFrames and grain are left to the
// command), with further output options ("-mpegts_m2ts_mode", "1"); empty when the command fails.
std::vector<uint8_t> EncodeMovieByCommand(const MovieSpec &spec, const std::vector<std::string> &options = {});
