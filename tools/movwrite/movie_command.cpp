/*
 * Makes movie files by running the ffmpeg command in a child process. EncodeMovieByCommand writes
 * the pattern's frames as raw RGB into a WorkFolder, spawns ffmpeg through Run with the tone as a
 * second, generated input, and reads the output file back. The folder is deleted when the
 * WorkFolder leaves scope. MovieCommandHasEncoder runs ffmpeg once per process to list its
 * encoders, then searches that cached text. The kind overload copies a row of MovieCommandKinds
 * into the spec and passes on its extra options.
 */
#include "tools/movwrite/movie_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

// Passed as posix_spawnp's environment, so the child sees this process's variables.
extern char **environ;

namespace {

namespace fs = std::filesystem;

// Runs the command with its output into `log`; true when it exits with 0.
bool Run(const std::vector<std::string> &args, const fs::path &log) {
    std::vector<char *> argv;
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is /dev/null and standard output truncates the log, so the log holds only
    // this run and the child never waits on a terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Standard error joins the same log, which is where ffmpeg writes its messages.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    // posix_spawnp looks argv[0] up in PATH; a nonzero result means no child started, as when
    // ffmpeg is not installed.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    // A wait cut short by a signal is retried; any other error counts as failure.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ReadText(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder of its own for one command's files, gone with it.
struct WorkFolder {
    fs::path path;
    WorkFolder() {
        std::random_device rd;
        // Two random draws in the name keep commands that run at the same time from sharing a
        // folder.
        path = fs::temp_directory_path() / ("kelmor-ffmpeg-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path);
    }
    ~WorkFolder() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        fs::remove_all(path, ec);
    }
};

}  // namespace

const std::vector<MovieCommandKind> &MovieCommandKinds() {
    static const std::vector<MovieCommandKind> kinds = {
        {"H264Mp3InMkv", "clip.mkv", "matroska", "libx264", "libmp3lame", {}},
        {"H264VorbisInMkv", "clip.mkv", "matroska", "libx264", "libvorbis", {}},
        {"H264OpusInMkv", "clip.mkv", "matroska", "libx264", "libopus", {}},
        {"Vp8VorbisInWebm", "clip.webm", "webm", "libvpx", "libvorbis", {}},
        {"Vp9OpusInWebm", "clip.webm", "webm", "libvpx-vp9", "libopus", {}},
        {"H264BFramesMp2InTs", "clip.ts", "mpegts", "libx264", "mp2", {}},
        {"H264BFramesMp2InM2ts", "clip.m2ts", "mpegts", "libx264", "mp2", {"-mpegts_m2ts_mode", "1"}},
        {"Mpeg4PartTwoMp3InMkv", "clip.mkv", "matroska", "mpeg4", "libmp3lame", {}},
        {"Wmv2WmaInAsf", "clip.wmv", "asf", "wmv2", "wmav2", {}},
    };
    return kinds;
}

bool MovieCommandHasEncoders(const MovieCommandKind &kind) {
    return MovieCommandHasEncoder(kind.video) && MovieCommandHasEncoder(kind.audio);
}

std::vector<uint8_t> EncodeMovieByCommand(const MovieCommandKind &kind, MovieSpec spec) {
    spec.container = kind.container;
    spec.videoCodec = kind.video;
    spec.audioCodec = kind.audio;
    return EncodeMovieByCommand(spec, kind.options);
}

bool MovieCommandHasEncoder(const std::string &encoder) {
    // Built on the first call only. On a machine where ffmpeg fails to run the listing is empty,
    // and every later query answers false without trying again.
    static const std::string listing = [] {
        WorkFolder work;
        const fs::path log = work.path / "encoders.txt";
        return Run({"ffmpeg", "-hide_banner", "-encoders"}, log) ? ReadText(log) : std::string();
    }();
    // A line " V....D libx264   description": the name stands between blanks.
    for (size_t at = listing.find(" " + encoder + " "); at != std::string::npos;
         at = listing.find(" " + encoder + " ", at + 1)) {
        const size_t lineStart = listing.rfind('\n', at);
        const size_t flags = lineStart == std::string::npos ? 0 : lineStart + 1;
        // A hit counts only in the name column, which follows six flag characters after the line's
        // first non-blank. For " V....D libx264 ..." the V sits at 1, so the name's leading blank
        // must be at 7, and it is.
        if (listing.find_first_not_of(' ', flags) + 6 == at) return true;
    }
    return false;
}

std::vector<uint8_t> EncodeMovieByCommand(const MovieSpec &spec, const std::vector<std::string> &options) {
    WorkFolder work;
    const fs::path pictures = work.path / "pictures.rgb", out = work.path / "movie", log = work.path / "log.txt";
    {
        // The scope closes the stream, flushing every frame to disk before ffmpeg reads the file.
        std::ofstream rgb(pictures, std::ios::binary);
        std::vector<char> frame((size_t)spec.width * (size_t)spec.height * 3);
        for (int n = 0; n < spec.frames; n++) {
            for (int y = 0; y < spec.height; y++)
                for (int x = 0; x < spec.width; x++) {
                    const uint32_t p = MoviePatternPixel(spec.width, spec.height, n, x, y);
                    char *o = &frame[((size_t)y * (size_t)spec.width + (size_t)x) * 3];
                    o[0] = (char)(p >> 16), o[1] = (char)(p >> 8), o[2] = (char)p;
                }
            rgb.write(frame.data(), (std::streamsize)frame.size());
        }
        if (!rgb) return {};
    }
    const std::string size = std::to_string(spec.width) + "x" + std::to_string(spec.height);
    // Raw video has no header, so the pixel format, size and rate describe the input file; -y lets
    // ffmpeg overwrite the output without asking.
    std::vector<std::string> args = {
        "ffmpeg",   "-nostdin",       "-hide_banner", "-v", "error", "-y", "-f",
        "rawvideo", "-pix_fmt",       "rgb24",        "-s", size,    "-r", std::to_string(spec.fps),
        "-i",       pictures.string()};
    if (!spec.audioCodec.empty()) {
        // The audio lasts audioSeconds when that is set, else as long as the video: 50 frames at
        // 25 fps give 2 seconds.
        const double seconds = spec.audioSeconds > 0 ? spec.audioSeconds : (double)spec.frames / spec.fps;
        char tone[256];
        std::snprintf(tone, sizeof tone, "aevalsrc=exprs='if(gte(t,%g),%g*sin(2*PI*%g*t),0)':s=%d:c=%s:d=%g",
                      spec.toneStart, spec.toneLevel, spec.toneHz, spec.audioRate,
                      spec.audioChannels == 1 ? "mono" : "stereo", seconds);
        args.insert(args.end(), {"-f", "lavfi", "-i", tone, "-c:a", spec.audioCodec});
    }
    args.insert(args.end(), {"-c:v", spec.videoCodec, "-pix_fmt", "yuv420p"});
    args.insert(args.end(), options.begin(), options.end());
    // The muxer is named with -f because the output path has no extension to guess it from.
    args.insert(args.end(), {"-f", spec.container, out.string()});
    if (!Run(args, log)) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ReadText(log).c_str());
        return {};
    }
    std::ifstream in(out, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
