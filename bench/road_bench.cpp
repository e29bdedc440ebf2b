// The winning road as a player's game plays it, frame by frame: the game started as its entry
// starts it (the sounds loaded, the refresh rate measured), then the road's key script (the one
// CI's win road replays, without its picture saves) through the whole main loop: the pump, the
// clears, the input, the update, the draw, the stretch of the work area and the present. The
// frame wait is the loop's own busy-wait, left out here: the frame clock moves a period at each
// read, so every frame's CPU time is its work alone. Each pass runs in a child process of its
// own, as a player's game does, on the configurations asked for:
//   full    full screen, the 16-bit display the Direct3D stand-in draws on (the Yes answer),
//   window  window mode on the 32-bit desktop (the No answer),
//   soft    window mode on the software renderer (env KELMOR_NO_3D=1, as CI's road draws),
// the configurations taken in turn within each round. Between frames the pass sleeps into the
// next millisecond (the keyboard is read at most once a millisecond, as after the frame's wait).
// The report gives, per configuration, the CPU time of the start and the loads before the first
// frame, a frame's median, the frames over the 3 ms goal (each frame's median over the rounds,
// and its best) and the slowest frames with their area, their frame number (of the loop, and of
// the key script's keyboard reads), the share of the update, the draw and the present in them
// and what else the frame did (an area entered, the field rebuilt, pictures loaded, graphs made
// or freed beyond the frame's capture, texels the Direct3D stand-in decoded for drawing, fresh
// memory pages touched, bodies made or destroyed, a door, a talk or the menu), from the main
// thread's CPU time.
// usage: road_bench [--rounds=N] [--configs=full,window,soft] [--slowest=N] [--over-ms=X]
//        [--keys=FILE] [--dump=DIR (each pass's frames as text)] [--callgrind=FRAME,...]
// With --callgrind, under valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no,
// callgrind counts the instructions of the loop frames named, one dump a frame.
// Run it through tools/road-bench, which makes a demo data folder and the road's key script
// (with the Escape that ends it after the cast roll) and runs it there: the key script is
// FILE (default keys.txt) in the working folder, which holds the demo data.
#include "bench/clocks.h"
#include "bench/machine_load.h"
#include "bench/memcpy_yardstick.h"
#include "game/frame/cur_game.h"
#include "game/frame/game_entry.h"
#include "game/frame/game_graphics.h"
#include "game/frame/game_input.h"
#include "game/world/area_table.h"
#include "library/graphics/draw_params.h"
#include "library/base/library.h"
#include "library/base/timer.h"
#include "library/base/window.h"
#include "platform/host/key_script.h"
#include "platform/testing/d3d9.h"
#include "tests/fixtures/own_runtime_dir.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name) (void)(name)
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One frame of the loop as the pass saw it.
struct FrameRecord {
    int loopFrame = 0;  // 1 for the loop's first frame
    int keyFrame = 0;   // keyboard reads so far (the key script's frame numbers)
    int area = 0;       // where the frame ended
    int state = 0;      // the top state
    double cpu = 0;     // the main thread's CPU seconds, pump to present
    double processCpu = 0;
    double update = 0, draw = 0, present = 0, outside = 0;  // the pump, the clear and the input
    double load = 0;  // the first frame's record: the start and the loads before it
    long long loadTexels = 0;
    // What the frame did, counted in it.
    int graphsOpened = 0, graphsMade = 0, graphsDestroyed = 0, captures = 0;
    long long texels = 0;  // decoded by the Direct3D stand-in for drawing (16-bit and other textures)
    long faults = 0;       // minor page faults of the main thread: fresh memory touched
    int bodiesBefore = 0, bodiesAfter = 0;
    int areaBefore = 0;
    uint8_t rebuilt = 0, transitionBusy = 0, talk = 0, menu = 0;
};

// The counted drawing calls, wrapped around the game's table.
struct Counts {
    int opened = 0, made = 0, destroyed = 0, captures = 0;
    double present = 0;
} g_counts;
GameGraphicsCalls g_real;

int CountedOpen(const char *path, int transparency) {
    ++g_counts.opened;
    return g_real.openImageAsGraph(path, transparency);
}
int CountedOpenDiv(const char *path, int total, int columns, int rows, int cellWidth, int cellHeight, int *handles,
                   int transparency) {
    ++g_counts.opened;
    return g_real.openImageAsDivGraphs(path, total, columns, rows, cellWidth, cellHeight, handles, transparency);
}
int CountedDestroy(int graph) {
    ++g_counts.destroyed;
    return g_real.destroyGraph(graph);
}
int CountedBlank(int width, int height) {
    ++g_counts.made;
    return g_real.createBlankGraph(width, height);
}
int CountedCapture(int x1, int y1, int x2, int y2, int graph) {
    ++g_counts.captures;
    return g_real.getDrawScreenGraph(x1, y1, x2, y2, graph);
}
int TimedPresent() {
    const double t = ThreadCpuSeconds();
    const int r = g_real.presentBackScreen();
    g_counts.present += ThreadCpuSeconds() - t;
    return r;
}

// Minor page faults of the calling thread so far.
long ThreadPageFaults() {
    rusage usage{};
    return getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_minflt : 0;
}

// Loop frames whose instructions callgrind counts, each dumped on its own.
std::vector<int> g_profiled;

// The frame clock: a period further at each read, so the loop's wait ends at once.
uint64_t g_clockNow = 0;
uint64_t SteppingClock() { return g_clockNow += kFramePeriodUs; }

// The game with its update and draw timed.
class TimedGame : public CurGame {
public:
    double update = 0, draw = 0;
    void OnUpdate() override {
        const double t = ThreadCpuSeconds();
        CurGame::OnUpdate();
        update += ThreadCpuSeconds() - t;
    }
    void OnDraw() override {
        const double t = ThreadCpuSeconds();
        CurGame::OnDraw();
        draw += ThreadCpuSeconds() - t;
    }
};

struct Config {
    const char *name;
    const char *what;
    bool fullScreen;
    bool software;
};
const Config kConfigs[] = {
    {"full", "full screen, 16-bit display, Direct3D stand-in", true, false},
    {"window", "window mode, 32-bit desktop, Direct3D stand-in", false, false},
    {"soft", "window mode, software renderer (CI's road)", false, true},
};

// One pass of the road in this (child) process; its frames, false when the game did not start
// or the road was not won.
bool PlayRoad(const Config &config, const std::string &keys, std::vector<FrameRecord> *frames, std::string *why) {
    setenv("KELMOR_HOST", "headless", 0);
    setenv("KELMOR_KEY_SCRIPT", keys.c_str(), 1);
    // Other checkouts' games may run beside it on a shared machine.
    UseOwnRuntimeDir();
    if (config.software) setenv("KELMOR_NO_3D", "1", 1);
    else unsetenv("KELMOR_NO_3D");
    const double loadStart = ThreadCpuSeconds();
    ChangeWindowMode(config.fullScreen ? 0 : 1);
    // The present's wait for the vertical blank is a wait like the frame's.
    SetVSyncWait(0);
    if (StartBrisgalLibrary() == -1) {
        *why = "the library did not start";
        return false;
    }
    GameGraphicsCalls &g = GameGraphics();
    g_real = g;
    g.openImageAsGraph = CountedOpen;
    g.openImageAsDivGraphs = CountedOpenDiv;
    g.destroyGraph = CountedDestroy;
    g.createBlankGraph = CountedBlank;
    g.getDrawScreenGraph = CountedCapture;
    g.presentBackScreen = TimedPresent;
    bool won = false, ended = false;
    {
        auto game = std::make_unique<TimedGame>();
        GetGameInput().inputLock = 0;
        game->frameClock = SteppingClock;
        g.setDrawTarget(kBackPage);
        game->OnLoad();
        game->runFlag = 1;
        const double load = ThreadCpuSeconds() - loadStart;
        const long long loadTexels = D3D9TestDecodedTexels();
        for (int n = 1;; ++n) {
            FrameRecord f;
            f.loopFrame = n;
            if (n == 1) {
                f.load = load;
                f.loadTexels = loadTexels;
            }
            const long long texels0 = D3D9TestDecodedTexels();
            f.areaBefore = game->transition.currentArea;
            f.bodiesBefore = game->physics.BodyCount();
            const uint8_t pending = (uint8_t)game->mapChange.pending;
            g_counts = Counts{};
            game->update = game->draw = 0;
            const bool profiled = std::find(g_profiled.begin(), g_profiled.end(), n) != g_profiled.end();
            // Instrumented from the frame before the first one counted on.
            if (!g_profiled.empty() && n + 1 == *std::min_element(g_profiled.begin(), g_profiled.end()))
                CALLGRIND_START_INSTRUMENTATION;
            if (profiled) CALLGRIND_TOGGLE_COLLECT;
            const long faults0 = ThreadPageFaults();
            const double process0 = ProcessCpuSeconds();
            const double t0 = ThreadCpuSeconds();
            if (ProcessWindowMessages() != 0 || g.clearDrawTarget() != 0) break;
            const double t1 = ThreadCpuSeconds();
            const bool more = game->RunOneFrame();
            const double t2 = ThreadCpuSeconds();
            if (profiled) {
                CALLGRIND_TOGGLE_COLLECT;
                CALLGRIND_DUMP_STATS_AT(("frame " + std::to_string(n)).c_str());
            }
            f.cpu = t2 - t0;
            f.processCpu = ProcessCpuSeconds() - process0;
            f.update = game->update;
            f.draw = game->draw;
            f.present = g_counts.present;
            f.outside = (t1 - t0) + (t2 - t1 - game->update - game->draw - g_counts.present);
            f.keyFrame = PlatformKeyScriptFrame();
            f.area = game->transition.currentArea;
            f.state = game->topState;
            f.graphsOpened = g_counts.opened;
            f.graphsMade = g_counts.made;
            f.graphsDestroyed = g_counts.destroyed;
            f.captures = g_counts.captures;
            f.texels = D3D9TestDecodedTexels() - texels0;
            f.faults = ThreadPageFaults() - faults0;
            f.bodiesAfter = game->physics.BodyCount();
            f.rebuilt = pending && !game->mapChange.pending;
            f.transitionBusy = game->transition.busy;
            f.talk = game->events.talkActive;
            f.menu = game->buttons.statusRunning;
            frames->push_back(f);
            // The keyboard is read once a millisecond: the next frame starts in the next one, as
            // it would after the frame's wait, asleep so that it costs the frames nothing.
            for (const int ms = GetMillisecondCount(); GetMillisecondCount() == ms;) usleep(200);
            if (!more) {
                // Escape comes while the cast roll rises: the road was won.
                ended = true;
                won = game->hud.presentationCounter > 0 && game->events.talkActive;
                break;
            }
        }
    }
    EndLibrary();
    if (!ended) *why = "the loop ended before Escape";
    else if (!won) *why = "the road was not won (no cast roll at its end)";
    if (!frames->empty())
        *why += ": " + std::to_string(frames->size()) + " frames, the last at key frame " +
                std::to_string(frames->back().keyFrame) + " in area " + std::to_string(frames->back().area);
    return ended && won;
}

// Runs one pass in a child process and reads its frames back through a pipe.
bool PassInChild(const Config &config, const std::string &keys, std::vector<FrameRecord> *frames) {
    int fd[2];
    if (pipe(fd) != 0) return false;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fd[0]);
        // The game's own output (log echoes) stays out of the report.
        if (FILE *quiet = std::freopen("/dev/null", "w", stdout)) (void)quiet;
        std::vector<FrameRecord> mine;
        std::string why;
        const bool ok = PlayRoad(config, keys, &mine, &why);
        if (!ok) std::fprintf(stderr, "%s pass: %s\n", config.name, why.c_str());
        const char *p = reinterpret_cast<const char *>(mine.data());
        size_t left = mine.size() * sizeof(FrameRecord);
        while (left > 0) {
            const ssize_t n = write(fd[1], p, left);
            if (n <= 0) break;
            p += n;
            left -= (size_t)n;
        }
        close(fd[1]);
        _exit(ok ? 0 : 1);
    }
    close(fd[1]);
    std::string bytes;
    char buffer[65536];
    for (ssize_t n; (n = read(fd[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, (size_t)n);
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    frames->resize(bytes.size() / sizeof(FrameRecord));
    if (!frames->empty()) std::memcpy(frames->data(), bytes.data(), frames->size() * sizeof(FrameRecord));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The road's key script without its picture saves (a player's game writes no pictures).
std::string KeysWithoutSaves(const std::string &path) {
    std::ifstream in(path);
    if (!in) return "";
    std::string text, line;
    while (std::getline(in, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        int frame;
        std::string what;
        if (words >> frame >> what && what == "save") continue;
        text += line + "\n";
    }
    char name[] = "/tmp/road-keys.XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return "";
    const bool written = write(fd, text.data(), text.size()) == (ssize_t)text.size();
    close(fd);
    return written ? name : "";
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const char *AreaName(int area) {
    const AreaRecord *row = TransitionArea(area);
    return row && row->path ? row->path : "?";
}

// What a frame did, beyond its update and draw, in words.
std::string Did(const FrameRecord &f) {
    std::string s;
    auto add = [&s](const std::string &part) { s += (s.empty() ? "" : ", ") + part; };
    if (f.areaBefore != f.area) add("area " + std::to_string(f.areaBefore) + " -> " + std::to_string(f.area));
    if (f.rebuilt) add("field rebuilt");
    if (f.graphsOpened) add(std::to_string(f.graphsOpened) + " image loads");
    // The frame's own capture of the work area may make and free a graph each frame.
    if (f.graphsMade > f.captures) add(std::to_string(f.graphsMade) + " graphs made");
    if (f.graphsDestroyed > f.captures) add(std::to_string(f.graphsDestroyed) + " graphs freed");
    if (f.texels) add(std::to_string(f.texels) + " texels decoded");
    if (f.faults) add(std::to_string(f.faults) + " page faults");
    if (f.bodiesAfter != f.bodiesBefore)
        add("bodies " + std::to_string(f.bodiesBefore) + " -> " + std::to_string(f.bodiesAfter));
    if (f.transitionBusy) add("door");
    if (f.talk) add("talk");
    if (f.menu) add("menu");
    if (f.state != TOP_PLAY) add(f.state == TOP_TITLE ? "title" : "key config");
    if (s.empty()) add("play");
    return s + " (" + std::to_string(f.bodiesAfter) + " bodies)";
}

// A pass's frames as text, one a line: loop frame, key frame, area, state, what, milliseconds.
void Dump(const std::string &path, const std::vector<FrameRecord> &frames) {
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f) return;
    for (const FrameRecord &r : frames)
        std::fprintf(f, "%d %d %d %d %s %.3f\n", r.loopFrame, r.keyFrame, r.area, r.state, Did(r).c_str(), r.cpu * 1e3);
    std::fclose(f);
}

struct Options {
    int rounds = 5, slowest = 12;
    double overMs = 3.0;
    std::string keys = "keys.txt";
    std::string dump;           // a folder for each pass's frames as text
    std::vector<int> profiled;  // loop frames whose instructions callgrind counts
    std::vector<const Config *> configs;
};

Options Parse(int argc, char **argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&a](const char *flag) {
            const size_t n = std::strlen(flag);
            return a.compare(0, n, flag) == 0 ? a.substr(n) : std::string();
        };
        if (auto v = value("--rounds="); !v.empty()) o.rounds = std::max(1, std::atoi(v.c_str()));
        else if (auto v = value("--slowest="); !v.empty()) o.slowest = std::max(1, std::atoi(v.c_str()));
        else if (auto v = value("--over-ms="); !v.empty()) o.overMs = std::atof(v.c_str());
        else if (auto v = value("--keys="); !v.empty()) o.keys = v;
        else if (auto v = value("--dump="); !v.empty()) o.dump = v;
        else if (auto v = value("--callgrind="); !v.empty()) {
            std::stringstream frames(v);
            for (std::string n; std::getline(frames, n, ',');) o.profiled.push_back(std::atoi(n.c_str()));
        } else if (auto v = value("--configs="); !v.empty()) {
            std::stringstream names(v);
            for (std::string name; std::getline(names, name, ',');)
                for (const Config &c : kConfigs)
                    if (name == c.name) o.configs.push_back(&c);
        } else {
            std::fprintf(stderr, "road_bench: unknown argument %s\n", a.c_str());
            std::exit(2);
        }
    }
    if (o.configs.empty())
        for (const Config &c : kConfigs) o.configs.push_back(&c);
    return o;
}

// The passes of one configuration, frame by frame: each frame's median and best over them.
void Report(const Config &config, const std::vector<std::vector<FrameRecord>> &passes, const Options &o) {
    std::printf("\n== %s: %s, %zu passes\n", config.name, config.what, passes.size());
    if (passes.empty()) return;
    size_t frames = passes[0].size();
    for (const auto &p : passes) frames = std::min(frames, p.size());
    bool same = true;
    for (const auto &p : passes)
        for (size_t i = 0; i < frames && same; ++i)
            same = p[i].keyFrame == passes[0][i].keyFrame && p[i].area == passes[0][i].area;
    for (size_t k = 1; k < passes.size(); ++k)
        for (size_t i = 0; i < frames; ++i)
            if (passes[k][i].keyFrame != passes[0][i].keyFrame || passes[k][i].area != passes[0][i].area) {
                std::printf(
                    "   pass %zu parts from pass 1 at loop frame %zu: key frame %d area %d against %d area %d\n", k + 1,
                    i + 1, passes[k][i].keyFrame, passes[k][i].area, passes[0][i].keyFrame, passes[0][i].area);
                same = false;
                break;
            }
    for (size_t k = 0; k < passes.size(); ++k)
        if (passes[k].size() != frames) std::printf("   pass %zu has %zu frames\n", k + 1, passes[k].size());
    if (!same || frames != passes[0].size())
        std::printf("   (the passes' frames differ: compared up to frame %zu)\n", frames);
    std::vector<double> median(frames), best(frames), all;
    for (size_t i = 0; i < frames; ++i) {
        std::vector<double> v;
        for (const auto &p : passes) v.push_back(p[i].cpu);
        median[i] = Median(v);
        best[i] = *std::min_element(v.begin(), v.end());
    }
    std::vector<size_t> order(frames);
    for (size_t i = 0; i < frames; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return median[a] > median[b]; });
    const double limit = o.overMs / 1e3;
    const long over = std::count_if(median.begin(), median.end(), [&](double t) { return t > limit; });
    const long overBest = std::count_if(best.begin(), best.end(), [&](double t) { return t > limit; });
    std::vector<double> passMedians, passMax;
    for (const auto &p : passes) {
        std::vector<double> v;
        for (const FrameRecord &f : p) v.push_back(f.cpu);
        passMedians.push_back(Median(v));
        passMax.push_back(*std::max_element(v.begin(), v.end()));
    }
    std::printf(
        "   %zu frames; a frame's median %.3f ms CPU (passes: %.3f..%.3f); the slowest frame %.3f ms (its median "
        "over the passes; best %.3f, passes' slowest %.3f..%.3f)\n",
        frames, Median(median) * 1e3, *std::min_element(passMedians.begin(), passMedians.end()) * 1e3,
        *std::max_element(passMedians.begin(), passMedians.end()) * 1e3, median[order[0]] * 1e3,
        *std::max_element(best.begin(), best.end()) * 1e3, *std::min_element(passMax.begin(), passMax.end()) * 1e3,
        *std::max_element(passMax.begin(), passMax.end()) * 1e3);
    std::vector<double> loads;
    for (const auto &p : passes) loads.push_back(p[0].load);
    long long texels = 0;
    for (const FrameRecord &f : passes[0]) texels += f.texels;
    std::printf("   the start and the loads before the first frame: %.1f ms CPU (median of the passes), %lld texels "
                "decoded for drawing; %lld more in the frames\n",
                Median(loads) * 1e3, passes[0][0].loadTexels, texels);
    std::printf("   frames over %.1f ms: %ld by their median, %ld even at their best -> %s\n", o.overMs, over, overBest,
                over == 0 ? "goal met" : "goal NOT met");
    std::printf("   %6s %6s %-24s %8s %8s %7s %7s %7s %7s  %s\n", "frame", "keys", "area", "ms", "best", "update",
                "draw", "present", "other", "what the frame did");
    for (size_t k = 0; k < order.size() && (int)k < o.slowest; ++k) {
        const size_t i = order[k];
        // The pass whose time for this frame is the median one.
        const FrameRecord *f = &passes[0][i];
        for (const auto &p : passes)
            if (p[i].cpu == median[i]) f = &p[i];
        const std::string area = std::to_string(f->area) + " " + AreaName(f->area);
        std::printf("   %6d %6d %-24s %8.3f %8.3f %7.3f %7.3f %7.3f %7.3f  %s\n", f->loopFrame, f->keyFrame,
                    area.c_str(), median[i] * 1e3, best[i] * 1e3, f->update * 1e3, f->draw * 1e3, f->present * 1e3,
                    f->outside * 1e3, Did(*f).c_str());
    }
    // Each area's frames: the median and the slowest.
    std::map<int, std::vector<double>> byArea;
    for (size_t i = 0; i < frames; ++i) byArea[passes[0][i].area].push_back(median[i]);
    std::printf("   by area:");
    for (const auto &[area, times] : byArea)
        std::printf("  %d (%zu frames) median %.3f max %.3f;", area, times.size(), Median(times) * 1e3,
                    *std::max_element(times.begin(), times.end()) * 1e3);
    std::printf("\n");
}

}  // namespace

int main(int argc, char **argv) {
    const Options o = Parse(argc, argv);
    g_profiled = o.profiled;
    const std::string keys = KeysWithoutSaves(o.keys);
    if (keys.empty()) {
        std::fprintf(stderr, "road_bench: no key script %s (run it in a demo data folder with the road's keys.txt)\n",
                     o.keys.c_str());
        return 2;
    }
    std::printf("the winning road, %d rounds of %zu configurations; a 640 x 480 x 4 memcpy takes %.3f ms CPU here; "
                "load average %s\n",
                o.rounds, o.configs.size(), MemcpyFrameSeconds() * 1e3, LoadAverage().c_str());
    std::vector<std::vector<std::vector<FrameRecord>>> passes(o.configs.size());
    int failed = 0;
    for (int r = 0; r < o.rounds; ++r)
        for (size_t k = 0; k < o.configs.size(); ++k) {
            // Each round starts with the next configuration, so that none always runs first.
            const size_t c = (k + (size_t)r) % o.configs.size();
            std::vector<FrameRecord> frames;
            const bool ok = PassInChild(*o.configs[c], keys, &frames);
            if (!o.dump.empty()) Dump(o.dump + "/" + o.configs[c]->name + "-" + std::to_string(r + 1) + ".txt", frames);
            if (ok) passes[c].push_back(std::move(frames));
            else ++failed;
        }
    unlink(keys.c_str());
    std::printf("load average at the end %s\n", LoadAverage().c_str());
    for (size_t c = 0; c < o.configs.size(); ++c) Report(*o.configs[c], passes[c], o);
    if (failed) std::printf("\n%d passes failed (see above)\n", failed);
    return failed ? 1 : 0;
}
