// Reading files through the archive-aware file layer, from stored and packed KLA archives, against
// a program's plain POSIX reads of the same files (open, fstat, read, close), the peer a program
// would pick, with the library's own paths beside (plain paths through the same layer, and the
// bare disk set):
// - a set of 48 files of 16-160 KB read whole, synchronously and asynchronously;
// - the open, read and close of one 64 KB file in a folder of 16, 1,600 and 10,000 files, with the
//   archive open (its index read and built) and with the first file of a freshly opened archive,
//   as a program's first read of it pays.
// The process pins itself to the core it starts on; the 48-file cases that may hand work to a
// file worker run unpinned as well (on every core the process was started with), as a program
// runs. The cases run in interleaved rounds; each ratio printed at the end is the median of the
// rounds' ratios of the process's CPU time (all threads), with the wall-time ratio beside it, and
// a goal's verdict is taken from them. Run it without taskset (or with a mask of several cores).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/placement.h"
#include "bench/rate_pairs.h"
#include "library/base/archivekey.h"
#include "library/base/arcfile.h"
#include "library/base/diskfile.h"
#include "library/base/lz.h"
#include "library/base/stream.h"
#include "platform/kernel32/kernel32.h"
#include "platform/kernel32/paths.h"
#include "tools/kla/kla_writer.h"
#include "tools/lz/lz_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kFiles = 48;
constexpr size_t kProbeBytes = 65536;
constexpr int kProbes = 16;  // 64 KB files spread over each folder; the rest are small
const int kFolderSizes[] = {16, 1600, 10000};

// Image-like rows of 16-bit colours that drift: packs to about a third.
Bytes PictureBytes(size_t size, std::mt19937 &rng) {
    Bytes b;
    uint16_t colour = (uint16_t)rng();
    while (b.size() < size) {
        if (rng() % 16 == 0) colour = (uint16_t)(colour + rng() % 5);
        b.push_back((uint8_t)colour);
        b.push_back((uint8_t)(colour >> 8));
    }
    b.resize(size);
    return b;
}

// 48 files of 16-160 KB: image-like rows, script text and tables, about 4 MB in all.
std::vector<KlaNode> MakeFiles() {
    std::mt19937 rng(77);
    std::vector<KlaNode> files;
    const char *words[] = {"attack ", "defense ", "\r\n", "ITEM_", "0012", "map ", "enemy ", "\x81\x42"};
    for (int i = 0; i < kFiles; i++) {
        size_t size = 16384 + (rng() % 9) * 18432;
        Bytes b;
        if (i % 3 == 0) {
            while (b.size() < size) {
                std::string w = words[rng() % 8];
                b.insert(b.end(), w.begin(), w.end());
            }
            b.resize(size);
        } else {
            b = PictureBytes(size, rng);
        }
        files.push_back(KlaFile("f" + std::to_string(i) + ".bin", b));
    }
    return files;
}

std::string FileName(int i) {
    char name[16];
    snprintf(name, sizeof name, "f%05d.bin", i);
    return name;
}

// The files a folder of `count` files reads: spread evenly over it, in name (table) order.
int ProbeIndex(int count, int k) {
    return count <= kProbes ? k % count : (int)((2 * k + 1) * (int64_t)count / (2 * kProbes));
}

// A folder of `count` files: the probes of 64 KB, the others of 256 bytes.
std::vector<KlaNode> MakeFolder(int count) {
    std::mt19937 rng((unsigned)count);
    std::vector<bool> probe(count, false);
    for (int k = 0; k < kProbes; k++) probe[ProbeIndex(count, k)] = true;
    std::vector<KlaNode> files;
    for (int i = 0; i < count; i++)
        files.push_back(KlaFile(FileName(i), PictureBytes(probe[i] ? kProbeBytes : 256, rng)));
    return files;
}

void WritePlainFiles(const std::filesystem::path &folder, const std::vector<KlaNode> &files) {
    std::filesystem::create_directories(folder);
    for (const KlaNode &f : files) {
        FILE *out = fopen((folder / f.name).c_str(), "wb");
        if (out == nullptr) abort();
        fwrite(f.data.data(), 1, f.data.size(), out);
        fclose(out);
    }
}

struct Setup {
    std::filesystem::path host;
    size_t totalBytes = 0;
    std::vector<Bytes> blocks;       // every file as the LZ block the packed archive holds
    std::vector<Bytes> probeBlocks;  // the 64 KB probes' blocks
    Setup() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelmor-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) abort();
        host = pattern;
        std::vector<KlaNode> files = MakeFiles();
        for (const KlaNode &f : files) {
            totalBytes += f.data.size();
            blocks.push_back(EncodeLzBlock(f.data.data(), f.data.size()));
        }
        KlaNode sub = KlaFolder("sub", files);
        WriteKlaFile(host / "stored.kla", KlaFolder("", {sub}), {KlaOptions{2, KlaPack::None, "", false}});
        WriteKlaFile(host / "packed.kla", KlaFolder("", {sub}), {KlaOptions{2, KlaPack::Always, "", false}});
        WritePlainFiles(host / "plain" / "sub", files);
        for (int count : kFolderSizes) {
            std::vector<KlaNode> folder = MakeFolder(count);
            std::string n = std::to_string(count);
            WriteKlaFile(host / ("s" + n + ".kla"), KlaFolder("", {KlaFolder("dir", folder)}),
                         {KlaOptions{2, KlaPack::None, "", false}});
            WriteKlaFile(host / ("z" + n + ".kla"), KlaFolder("", {KlaFolder("dir", folder)}),
                         {KlaOptions{2, KlaPack::Always, "", false}});
            WritePlainFiles(host / ("p" + n) / "dir", folder);
            if (count == kFolderSizes[0])
                for (int k = 0; k < kProbes; k++) {
                    const Bytes &d = folder[(size_t)ProbeIndex(count, k)].data;
                    probeBlocks.push_back(EncodeLzBlock(d.data(), d.size()));
                }
        }
        std::string win;
        if (!PlatformHostToWindowsPath(host.string(), &win) || !SetCurrentDirectoryA(win.c_str())) abort();
        InitArchiveManager();
        SelectFileFunctions(nullptr);
    }
    ~Setup() {
        InitArchiveManager();
        std::error_code error;
        std::filesystem::remove_all(host, error);
    }
};

Setup &TheSetup() {
    static Setup setup;
    return setup;
}

// ---- the 48-file set read whole ----------------------------------------------------------

// Opens, sizes, reads and closes every file of one folder through a file-function set.
size_t ReadAll(const FILEFUNCS *set, const char *folder, Bytes &buffer, int async) {
    size_t total = 0;
    for (int i = 0; i < kFiles; i++) {
        std::string path = std::string(folder) + "\\sub\\f" + std::to_string(i) + ".bin";
        uintptr_t h = set->Open(path.c_str(), 0, 0, async);
        if (h == 0) return 0;
        set->Seek(h, 0, 2);
        int size = set->Tell(h);
        set->Seek(h, 0, 0);
        int n = set->Read(buffer.data(), 1, (size_t)size, h);
        // Waited for as the library's own readers wait for a file thread, giving it the processor.
        while (set->IsIdle(h) != 1) Sleep(0);
        total += (size_t)n;
        set->Close(h);
    }
    return total;
}

void Run(benchmark::State &state, const FILEFUNCS *set, const char *folder, int async) {
    Setup &setup = TheSetup();
    Bytes buffer(1 << 20);
    for (auto _ : state) {
        size_t n = ReadAll(set, folder, buffer, async);
        if (n != setup.totalBytes) state.SkipWithError("a file did not read whole");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed((int64_t)(state.iterations() * setup.totalBytes));
}

// A program's own reads of the plain files: open, fstat, read, close.
size_t PosixReadFile(const std::string &path, Bytes &buffer) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return 0;
    struct stat st {};
    size_t total = 0;
    if (fstat(fd, &st) == 0 && (size_t)st.st_size <= buffer.size())
        for (ssize_t n;
             total < (size_t)st.st_size && (n = read(fd, buffer.data() + total, (size_t)st.st_size - total)) > 0;)
            total += (size_t)n;
    close(fd);
    return total;
}

void BM_PosixRead(benchmark::State &state) {
    Setup &setup = TheSetup();
    Bytes buffer(1 << 20);
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; i++)
        paths.push_back((setup.host / "plain" / "sub" / ("f" + std::to_string(i) + ".bin")).string());
    for (auto _ : state) {
        size_t n = 0;
        for (const std::string &path : paths) n += PosixReadFile(path, buffer);
        if (n != setup.totalBytes) state.SkipWithError("a file did not read whole");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed((int64_t)(state.iterations() * setup.totalBytes));
}

// The decoder alone over the packed archive's blocks, already in memory: the rate a packed read
// could reach if the file layer added nothing.
void BM_LzDecodeAlone(benchmark::State &state) {
    Setup &setup = TheSetup();
    Bytes buffer(1 << 20);
    for (auto _ : state) {
        size_t n = 0;
        for (const Bytes &block : setup.blocks) {
            int32_t got = DecodeLzBlock(block.data(), block.size(), buffer.data(), buffer.size());
            if (got < 0) state.SkipWithError("a block did not decode");
            n += (size_t)got;
        }
        if (n != setup.totalBytes) state.SkipWithError("the blocks do not hold the files");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed((int64_t)(state.iterations() * setup.totalBytes));
}

void BM_PlainDiskSet(benchmark::State &state) { Run(state, GetDiskFileFuncs(), "plain", 0); }
void BM_PlainThroughLayer(benchmark::State &state) { Run(state, GetArchiveFileFuncs(), "plain", 0); }
void BM_StoredArchive(benchmark::State &state) { Run(state, GetArchiveFileFuncs(), "stored", 0); }
void BM_PackedArchive(benchmark::State &state) { Run(state, GetArchiveFileFuncs(), "packed", 0); }
void BM_StoredArchiveAsync(benchmark::State &state) { Run(state, GetArchiveFileFuncs(), "stored", 1); }
void BM_PlainThroughLayerAsync(benchmark::State &state) { Run(state, GetArchiveFileFuncs(), "plain", 1); }

// ---- one 64 KB file opened, read and closed, by folder size ---------------------------------

// Each open takes the next probe of the folder, so that no file is opened twice in a row.
// `fresh`: the archive is closed after each file, so that every open is the first file read from
// it (the archive's open, its index read, decoded when packed, and built, then the file).
void OpenReadClose(benchmark::State &state, const FILEFUNCS *set, char kind, bool fresh = false) {
    TheSetup();
    const int count = (int)state.range(0);
    std::vector<std::string> paths;
    for (int k = 0; k < kProbes; k++)
        paths.push_back(kind + std::to_string(count) + "\\dir\\" + FileName(ProbeIndex(count, k)));
    Bytes buffer(kProbeBytes);
    size_t k = 0;
    for (auto _ : state) {
        uintptr_t h = set->Open(paths[k++ % kProbes].c_str(), 0, 0, 0);
        if (h == 0 || set->Read(buffer.data(), 1, kProbeBytes, h) != (int)kProbeBytes) {
            state.SkipWithError("a file did not read whole");
            break;
        }
        set->Close(h);
        benchmark::DoNotOptimize(buffer.data());
        if (fresh) CloseUnusedArchives();
    }
}

// A program's own open, read and close of the plain file; `unscramble`: with the unscramble pass
// over the bytes read, which every read of a scrambled archive pays (the floor of a stored open).
void OpenPosix(benchmark::State &state, bool unscramble) {
    Setup &setup = TheSetup();
    const int count = (int)state.range(0);
    std::vector<std::string> paths;
    for (int k = 0; k < kProbes; k++)
        paths.push_back((setup.host / ("p" + std::to_string(count)) / "dir" / FileName(ProbeIndex(count, k))).string());
    uint8_t key[ARCHIVE_KEY_SIZE];
    BuildArchiveKey(nullptr, key);
    Bytes buffer(kProbeBytes);
    size_t k = 0;
    for (auto _ : state) {
        if (PosixReadFile(paths[k++ % kProbes], buffer) != kProbeBytes) {
            state.SkipWithError("a file did not read whole");
            break;
        }
        if (unscramble) XorArchiveData(kProbeBytes, buffer.data(), 4096, key);
        benchmark::DoNotOptimize(buffer.data());
    }
}

void BM_OpenPosix(benchmark::State &state) { OpenPosix(state, false); }
void BM_OpenPosixUnscrambled(benchmark::State &state) { OpenPosix(state, true); }

// The decoder alone over a probe's block: the floor of a packed open.
void BM_DecodeOne64K(benchmark::State &state) {
    Setup &setup = TheSetup();
    Bytes buffer(kProbeBytes);
    size_t k = 0;
    for (auto _ : state) {
        const Bytes &block = setup.probeBlocks[k++ % kProbes];
        if (DecodeLzBlock(block.data(), block.size(), buffer.data(), buffer.size()) != (int32_t)kProbeBytes) {
            state.SkipWithError("a block did not decode");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
}

void BM_OpenPlainDisk(benchmark::State &state) { OpenReadClose(state, GetDiskFileFuncs(), 'p'); }
void BM_OpenPlainLayer(benchmark::State &state) { OpenReadClose(state, GetArchiveFileFuncs(), 'p'); }
void BM_OpenStored(benchmark::State &state) { OpenReadClose(state, GetArchiveFileFuncs(), 's'); }
void BM_OpenPacked(benchmark::State &state) { OpenReadClose(state, GetArchiveFileFuncs(), 'z'); }
void BM_FirstOpenStored(benchmark::State &state) { OpenReadClose(state, GetArchiveFileFuncs(), 's', true); }
void BM_FirstOpenPacked(benchmark::State &state) { OpenReadClose(state, GetArchiveFileFuncs(), 'z', true); }

const Placement &ThePlacement() {
    static const Placement placement;
    return placement;
}

void Register() {
    // Pinned cases, and the 48-file cases that may hand work to a file worker unpinned as well.
    auto whole = [](const char *name, void (*fn)(benchmark::State &), bool unpinnedToo = false) {
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
        if (!unpinnedToo) return;
        benchmark::RegisterBenchmark((std::string(name) + "/unpinned").c_str(),
                                     [fn](benchmark::State &state) {
                                         ThePlacement().Pin(false);
                                         fn(state);
                                         ThePlacement().Pin(true);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
    };
    whole("BM_PosixRead", BM_PosixRead, true);
    whole("BM_PlainDiskSet", BM_PlainDiskSet);
    whole("BM_LzDecodeAlone", BM_LzDecodeAlone);
    whole("BM_PlainThroughLayer", BM_PlainThroughLayer, true);
    whole("BM_StoredArchive", BM_StoredArchive, true);
    whole("BM_PackedArchive", BM_PackedArchive);
    whole("BM_PlainThroughLayerAsync", BM_PlainThroughLayerAsync, true);
    whole("BM_StoredArchiveAsync", BM_StoredArchiveAsync, true);
    auto open = [](const char *name, void (*fn)(benchmark::State &)) {
        auto *b = benchmark::RegisterBenchmark(name, fn);
        for (int count : kFolderSizes) b->Arg(count);
        b->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
    };
    open("BM_OpenPosix", BM_OpenPosix);
    open("BM_OpenPosixUnscrambled", BM_OpenPosixUnscrambled);
    open("BM_OpenPlainDisk", BM_OpenPlainDisk);
    open("BM_OpenPlainLayer", BM_OpenPlainLayer);
    open("BM_OpenStored", BM_OpenStored);
    open("BM_OpenPacked", BM_OpenPacked);
    open("BM_FirstOpenStored", BM_FirstOpenStored);
    open("BM_FirstOpenPacked", BM_FirstOpenPacked);
    benchmark::RegisterBenchmark("BM_DecodeOne64K", BM_DecodeOne64K)
        ->Unit(benchmark::kMicrosecond)
        ->MeasureProcessCPUTime();
}

// The ratios of process CPU time (the median of the rounds'), the wall figure beside each; a goal
// on CPU time (and on wall time where one is given) prints its verdict.
void PrintRatios(const TimesReporter &r) {
    bool allMet = true, anyGoal = false;
    auto ratio = [&](const std::string &a, const std::string &b, const char *label, double cpuGoal = 0,
                     double wallGoal = 0, bool atLeast = false) {
        const RoundRatio x = r.Ratio(a, b);
        if (!x.Ran()) return;
        char verdict[64] = "";
        if (cpuGoal > 0) {
            const bool met = (atLeast ? x.cpu >= cpuGoal : x.cpu <= cpuGoal) && (wallGoal <= 0 || x.wall <= wallGoal);
            snprintf(verdict, sizeof verdict, "  %s", met ? "met" : "NOT MET");
            allMet = allMet && met;
            anyGoal = true;
        }
        printf("  %-34s / %-26s %-22s cpu %5.2f   (wall %5.2f)%s\n", a.c_str() + 3, b.c_str() + 3, label, x.cpu, x.wall,
               verdict);
    };
    printf("\nRatios of process CPU time, the median of %d rounds' ratios, wall time beside (below 1: faster than the "
           "other). Pinned: to core %d; unpinned: the %d core(s) the process was started with.\n",
           Rounds().rounds, ThePlacement().pinnedCore, ThePlacement().Cores());
    printf("%d files, %zu bytes read whole:\n", kFiles, TheSetup().totalBytes);
    ratio("BM_StoredArchive", "BM_PosixRead", "");
    ratio("BM_PackedArchive", "BM_PosixRead", "");
    ratio("BM_PlainThroughLayer", "BM_PosixRead", "goal <=1.5", 1.5);
    ratio("BM_PlainDiskSet", "BM_PosixRead", "");
    ratio("BM_StoredArchive/unpinned", "BM_PosixRead/unpinned", "");
    ratio("BM_PlainThroughLayer/unpinned", "BM_PosixRead/unpinned", "");
    // Asynchronous reads against the synchronous read of the same files (what a program saves
    // by not waiting), and against a program's own POSIX read.
    for (const char *place : {"", "/unpinned"}) {
        const std::string p = place;
        const bool unpinned = !p.empty();
        ratio("BM_PlainThroughLayerAsync" + p, "BM_PlainThroughLayer" + p,
              unpinned ? "goal <=1.5, wall <=1.2" : "goal <=1.5", 1.5, unpinned ? 1.2 : 0);
        ratio("BM_StoredArchiveAsync" + p, "BM_StoredArchive" + p, unpinned ? "goal <=1.5, wall <=1.2" : "goal <=1.5",
              1.5, unpinned ? 1.2 : 0);
        ratio("BM_PlainThroughLayerAsync" + p, "BM_PosixRead" + p, "");
        ratio("BM_StoredArchiveAsync" + p, "BM_PosixRead" + p, "");
    }
    ratio("BM_LzDecodeAlone", "BM_PackedArchive", "goal >=0.7", 0.7, 0, true);
    printf(
        "one 64 KB file opened, read and closed (CPU us per open: POSIX / POSIX and the unscramble pass / plain disk "
        "/ plain layer / stored / packed; the first file of a fresh archive, stored / packed):\n");
    for (int count : kFolderSizes) {
        std::string n = "/" + std::to_string(count);
        printf(" %5d files in the folder: %6.1f / %6.1f / %6.1f / %6.1f / %6.1f / %6.1f us; first %8.1f / %8.1f us\n",
               count, r.Time("BM_OpenPosix" + n).cpu * 1e6, r.Time("BM_OpenPosixUnscrambled" + n).cpu * 1e6,
               r.Time("BM_OpenPlainDisk" + n).cpu * 1e6, r.Time("BM_OpenPlainLayer" + n).cpu * 1e6,
               r.Time("BM_OpenStored" + n).cpu * 1e6, r.Time("BM_OpenPacked" + n).cpu * 1e6,
               r.Time("BM_FirstOpenStored" + n).cpu * 1e6, r.Time("BM_FirstOpenPacked" + n).cpu * 1e6);
        ratio("BM_OpenStored" + n, "BM_OpenPosix" + n, "goal <=1.3", 1.3);
        // A stored file's bytes are scrambled: a read of them pays a pass over the bytes that a
        // POSIX read does not. Where that pass alone costs more than the goal leaves over the
        // POSIX read, no file layer meets the goal (the archive's own open and close it spares).
        ratio("BM_OpenPosixUnscrambled" + n, "BM_OpenPosix" + n, "with the unscramble");
        const double posix = r.Time("BM_OpenPosix" + n).cpu, pass = r.Time("BM_OpenPosixUnscrambled" + n).cpu - posix;
        if (posix > 0)
            printf("  the unscramble pass alone: %.1f us, the goal's room over the POSIX read: %.1f us\n", pass * 1e6,
                   0.3 * posix * 1e6);
        ratio("BM_OpenPacked" + n, "BM_OpenPosix" + n, "");
        ratio("BM_OpenPlainLayer" + n, "BM_OpenPosix" + n, "");
        ratio("BM_FirstOpenStored" + n, "BM_OpenPosix" + n, "");
        ratio("BM_FirstOpenPacked" + n, "BM_OpenPosix" + n, "");
        // A packed file is decoded whole when it opens: the decoder is its floor.
        ratio("BM_OpenPacked" + n, "BM_DecodeOne64K", "floor 1");
    }
    printf("  decoding one 64 KB block alone: %.1f us\n", r.Time("BM_DecodeOne64K").cpu * 1e6);
    if (anyGoal) printf("file reads: %s\n", allMet ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char **argv) {
    ThePlacement().Pin(true);
    Register();
    TimesReporter reporter([](const TimesReporter &r) { PrintRatios(r); });
    return RunWithReporter(argc, argv, reporter);
}
