// Asynchronous data-file reads against synchronous ones, as a program pays them through the
// public calls: 48 files of 64 KB each opened, read whole, waited for (IsDataFileIdle) and closed,
// as plain files and from a stored archive. The CPU time of the whole process (the file workers'
// too) is taken per pass, the wall time beside; each round runs both kinds (the order
// alternating) with the process pinned to one core and unpinned (on every core it was started
// with, as a program runs), and the verdict is the median of the rounds' ratios: at most 1.5 in
// CPU time, and unpinned at most 1.2 in wall time. Run it without taskset.
//   async_read_bench [--rounds=N]
#include <kelmor/kelmor.h>

#include "bench/clocks.h"
#include "bench/placement.h"
#include "tools/kla/kla_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kFiles = 48;
constexpr size_t kFileBytes = 65536;
constexpr int kPassesPerRound = 10;

// Opens, reads and closes every file; an asynchronous read is waited for as a loading screen
// would, looking at the file between turns of the processor.
size_t ReadAll(const std::string &folder, int async, std::vector<uint8_t> &buffer) {
    size_t total = 0;
    for (int i = 0; i < kFiles; i++) {
        const std::string path = folder + "\\f" + std::to_string(i) + ".bin";
        const uintptr_t file = OpenDataFile(path.c_str(), 0, 0, async);
        if (file == 0) return 0;
        const int n = ReadDataFile(buffer.data(), 1, kFileBytes, file);
        while (IsDataFileIdle(file) == 0) std::this_thread::yield();
        CloseDataFile(file);
        total += n > 0 ? (size_t)n : 0;
    }
    return total;
}

Clocks Passes(const std::string &folder, int async, std::vector<uint8_t> &buffer) {
    const Clocks start = Clocks::Now(true);
    for (int pass = 0; pass < kPassesPerRound; pass++)
        if (ReadAll(folder, async, buffer) != kFiles * kFileBytes) {
            std::fprintf(stderr, "a file of %s did not read whole\n", folder.c_str());
            std::exit(1);
        }
    const Clocks spent = Clocks::Now(true) - start;
    return Clocks{spent.cpu / kPassesPerRound, spent.wall / kPassesPerRound};
}

}  // namespace

int main(int argc, char **argv) {
    const int rounds = RoundsArgument(argc, argv, 15);
    std::string pattern = (std::filesystem::temp_directory_path() / "kelmor-async-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const std::filesystem::path host = pattern;
    std::mt19937 rng(5);
    std::vector<KlaNode> files;
    std::filesystem::create_directories(host / "plain");
    for (int i = 0; i < kFiles; i++) {
        std::vector<uint8_t> bytes(kFileBytes);
        for (uint8_t &b : bytes) b = (uint8_t)rng();
        const std::string name = "f" + std::to_string(i) + ".bin";
        std::ofstream(host / "plain" / name, std::ios::binary)
            .write((const char *)bytes.data(), (std::streamsize)bytes.size());
        files.push_back(KlaFile(name, bytes));
    }
    if (!WriteKlaFile(host / "stored.kla", KlaFolder("", files), KlaOptions{})) return 1;
    std::filesystem::current_path(host);

    std::vector<uint8_t> buffer(kFileBytes);
    for (const char *folder : {"plain", "stored"}) Passes(folder, 1, buffer);  // warm the page cache
    const Placement placement;
    struct Pair {
        const char *folder;
        std::vector<double> sync, async, ratio, wallRatio;
    } pairs[2][2] = {{{"plain", {}, {}, {}, {}}, {"stored", {}, {}, {}, {}}},
                     {{"plain", {}, {}, {}, {}}, {"stored", {}, {}, {}, {}}}};  // [pinned][folder]
    for (int round = 0; round < rounds; round++) {
        for (int pinned = 1; pinned >= 0; --pinned) {
            placement.Pin(pinned != 0);
            for (Pair &p : pairs[pinned]) {
                Clocks s, a;
                if (round % 2 == 0) {
                    s = Passes(p.folder, 0, buffer);
                    a = Passes(p.folder, 1, buffer);
                } else {
                    a = Passes(p.folder, 1, buffer);
                    s = Passes(p.folder, 0, buffer);
                }
                p.sync.push_back(s.cpu);
                p.async.push_back(a.cpu);
                p.ratio.push_back(a.cpu / s.cpu);
                p.wallRatio.push_back(a.wall / s.wall);
            }
        }
        placement.Pin(false);
    }
    std::printf("%d files of %zu KB, %d rounds of %d passes each kind; process CPU per pass, medians, ratio the median "
                "of the rounds' (wall beside). Pinned: to core %d; unpinned: the %d core(s) the process was started "
                "with.\n",
                kFiles, kFileBytes / 1024, rounds, kPassesPerRound, placement.pinnedCore, placement.Cores());
    bool met = true;
    for (int pinned = 1; pinned >= 0; --pinned)
        for (const Pair &p : pairs[pinned]) {
            const double r = MedianOf(p.ratio), wall = MedianOf(p.wallRatio);
            const bool ok = r <= 1.5 && (pinned || wall <= 1.2);
            met = met && ok;
            std::printf("  %-7s %-8s synchronous %7.3f ms   asynchronous %7.3f ms   ratio %.2f (rounds %.2f .. %.2f, "
                        "wall %.2f)   goal <= 1.5%s: %s\n",
                        p.folder, pinned ? "pinned" : "unpinned", MedianOf(p.sync) * 1e3, MedianOf(p.async) * 1e3, r,
                        *std::min_element(p.ratio.begin(), p.ratio.end()),
                        *std::max_element(p.ratio.begin(), p.ratio.end()), wall, pinned ? "" : ", wall <= 1.2",
                        ok ? "met" : "NOT MET");
        }
    std::printf("asynchronous reads: %s\n", met ? "met" : "NOT MET");
    std::error_code error;
    std::filesystem::current_path(host.parent_path());
    std::filesystem::remove_all(host, error);
    return 0;
}
