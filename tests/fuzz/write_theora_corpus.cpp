// Writes the Theora fuzz driver's corpus into a folder: small Ogg Theora movies (with and without
// a sound track, in each pixel format) whole, cut at a spread of lengths, with bytes of each page
// changed (the page sealed again, so that the change reaches the decoders) and with raw bytes
// changed; the damaged movies of the decoder tests; files that are no movie; and movies of the
// DirectShow road: AVI files of odd picture widths in both 4:2:0 kinds (whole, cut and with bytes
// changed), AVI files whose sound track claims a rate of megahertz, and the kinds ffmpeg's command
// line makes by default (Matroska, WebM, MPEG-TS and M2TS with B-frames, ASF: whole, cut and with
// bytes changed) where this machine has the command and its encoders.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/corpus_files.h"
#include "movie/theora_damage.h"
#include "tools/movwrite/movie_command.h"
#include "tools/movwrite/movie_write.h"
#include "tools/oggwrite/ogg_write.h"

namespace {

using Bytes = std::vector<uint8_t>;

TheoraSpec Small(int frames, int pixelFormat, int picX, int picY, bool sound) {
    TheoraSpec spec;
    spec.width = 40;
    spec.height = 30;
    spec.frames = frames;
    spec.keyframeInterval = 4;
    spec.pixelFormat = pixelFormat;
    spec.picX = picX;
    spec.picY = picY;
    spec.sound = sound;
    spec.soundRate = 8000;
    spec.soundChannels = 1;
    return spec;
}

// Motion JPEG (full-range 4:2:0) or raw (limited-range 4:2:0) pictures with a PCM track in AVI.
Bytes Avi(const char *codec, int width, int height) {
    MovieSpec spec;
    spec.videoCodec = codec;
    spec.width = width;
    spec.height = height;
    spec.frames = 6;
    spec.audioCodec = "pcm_s16le";
    return EncodeMovie(spec);
}

// The AVI movies; false when the encoders are missing.
bool WriteAviMovies(const std::filesystem::path &folder, int *count) {
    const int sizes[][2] = {{2, 2}, {10, 4}, {200, 150}, {1918, 8}};
    for (const char *codec : {"mjpeg", "rawvideo"})
        for (const auto &size : sizes) {
            const Bytes bytes = Avi(codec, size[0], size[1]);
            if (bytes.empty()) return false;
            const std::string name =
                std::string(codec) + "-" + std::to_string(size[0]) + "x" + std::to_string(size[1]) + ".avi";
            WriteCorpusFile(folder, name, bytes);
            WriteCorpusFile(folder, name + ".cut", Bytes(bytes.begin(), bytes.begin() + (long)bytes.size() / 2));
            *count += 2;
            for (size_t at = 64; at < bytes.size(); at += bytes.size() / 3 + 1, ++*count) {
                Bytes bad = bytes;
                bad[at] ^= 0xFF;
                WriteCorpusFile(folder, name + ".flip" + std::to_string(at), bad);
            }
        }
    // The sound format's rate (44,100 Hz) with one high bit flipped.
    const Bytes movie = Avi("mjpeg", 160, 120);
    const Bytes format = {1, 0, 2, 0, 0x44, 0xAC, 0, 0};
    const auto at = std::search(movie.begin(), movie.end(), format.begin(), format.end());
    if (at == movie.end()) return false;
    for (int bit : {23, 24, 26, 27}) {
        Bytes bad = movie;
        bad[(size_t)(at - movie.begin()) + 4 + bit / 8] ^= (uint8_t)(1 << bit % 8);
        WriteCorpusFile(folder, "pcm-rate-bit" + std::to_string(bit) + ".avi", bad);
        ++*count;
    }
    return true;
}

// The command line's kinds, small and short; those whose encoders are missing are named and left
// out. False when the command fails on a kind it has the encoders for.
bool WriteCommandMovies(const std::filesystem::path &folder, int *count) {
    for (const MovieCommandKind &kind : MovieCommandKinds()) {
        if (!MovieCommandHasEncoders(kind)) {
            std::printf("left out: %s (no ffmpeg with its encoders)\n", kind.name);
            continue;
        }
        MovieSpec spec;
        spec.width = 64;
        spec.height = 48;
        spec.frames = 10;
        spec.audioRate = 22050;
        const Bytes bytes = EncodeMovieByCommand(kind, spec);
        if (bytes.empty()) return false;
        const std::string name = std::string("command-") + kind.name;
        WriteCorpusFile(folder, name, bytes);
        ++*count;
        for (int part = 1; part < 4; part++, ++*count)
            WriteCorpusFile(folder, name + ".cut" + std::to_string(part),
                            Bytes(bytes.begin(), bytes.begin() + (long)(bytes.size() * part / 4)));
        // Headers are read field by field: their first bytes get more changes.
        for (size_t at = 0; at < bytes.size(); at += at < 512 ? 61 : bytes.size() / 5 + 1, ++*count) {
            Bytes bad = bytes;
            bad[at] ^= 0xFF;
            WriteCorpusFile(folder, name + ".flip" + std::to_string(at), bad);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    const std::filesystem::path folder = CorpusFolder(argc, argv);
    if (folder.empty()) return 2;
    const std::pair<std::string, Bytes> movies[] = {
        {"420.ogv", EncodeOggTheora(Small(12, 0, 0, 0, false))},
        {"420-sound.ogv", EncodeOggTheora(Small(12, 0, 0, 0, true))},
        {"422-at-2-3.ogv", EncodeOggTheora(Small(9, 2, 2, 3, false))},
        {"444-at-3-5.ogv", EncodeOggTheora(Small(9, 3, 3, 5, false))},
    };
    int count = 0;
    for (const auto &[name, bytes] : movies) {
        if (bytes.empty()) return 1;
        WriteCorpusFile(folder, name, bytes);
        ++count;
        for (int part = 1; part < 8; part++, ++count)
            WriteCorpusFile(folder, name + ".cut" + std::to_string(part),
                            Bytes(bytes.begin(), bytes.begin() + (long)(bytes.size() * part / 8)));
        const std::vector<OggPageBytes> pages = SplitOggPages(bytes);
        for (size_t p = 0; p < pages.size(); p++) {
            const size_t body = 27 + (size_t)pages[p].bytes[26], length = pages[p].bytes.size() - body;
            // Headers are read field by field: their first bytes get more changes.
            for (size_t at = 0; at < length; at += at < 48 ? 7 : length / 4 + 1, ++count) {
                std::vector<OggPageBytes> bad = pages;
                bad[p].bytes[body + at] ^= 0xFF;
                if (!ResealOggPage(bad[p])) return 1;
                WriteCorpusFile(folder, name + ".page" + std::to_string(p) + "-" + std::to_string(at),
                                JoinOggPages(bad));
            }
        }
        for (size_t at = 0; at < bytes.size(); at += bytes.size() / 6 + 1, ++count) {
            Bytes bad = bytes;
            bad[at] ^= 0xFF;
            WriteCorpusFile(folder, name + ".flip" + std::to_string(at), bad);
        }
    }
    const Bytes movie = EncodeOggTheora(TheoraSpec{});
    const Bytes big = TheoraFrameOverTwoPages();
    const std::pair<std::string, Bytes> damaged[] = {
        {"gap.ogv", WithoutOggPage(movie, 5)},
        {"big-frame-end-missing.ogv", WithoutOggPage(big, 3)},
        {"big-frame-start-missing.ogv", WithoutOggPage(big, 2)},
        {"first-keyframe-broken.ogv", WithBrokenKeyframe(movie, 0)},
        {"middle-keyframe-broken.ogv", WithBrokenKeyframe(movie, 16)},
        {"coded-16384x16384.ogv", WithCodedFrame(movie, 1024, 1024)},
        {"coded-65552x80.ogv", WithCodedFrame(movie, 4097, 5)},
    };
    for (const auto &[name, bytes] : damaged) {
        if (bytes.empty()) return 1;
        WriteCorpusFile(folder, name, bytes);
        ++count;
    }
    if (!WriteAviMovies(folder, &count) || !WriteCommandMovies(folder, &count)) return 1;
    WriteCorpusFile(folder, "empty", {});
    WriteCorpusFile(folder, "magic-only", Bytes{'O', 'g', 'g', 'S'});
    WriteCorpusFile(folder, "text", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'v', 'i', 'e'});
    count += 3;
    std::printf("%d files written\n", count);
    return 0;
}
