// Memory that runs out, as a program meets it through the header alone: each call that allocates
// is made with an address-space limit a little above what the process holds, for something that
// cannot fit under it. The call gives its failure value and its log line, the process lives, and
// once the limit is lifted the library goes on (a small graph is made and drawn).
//
// Under the sanitizers the same limit holds (the shadow memory is reserved before the limit is
// set), and the test's environment lets the sanitizer's allocator return null as the heap does.
#include <malloc.h>
#include <sys/resource.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "include/public_fixture.h"
#include "tools/kla/kla_writer.h"
#include "tools/lz/lz_encoder.h"
#include "tools/oggwrite/theora_write.h"

namespace {

// Room left for the call: far below what each call below asks for, and enough for what a
// failing call takes on its way (its log lines, its records).
constexpr size_t kRoomBytes = 16u << 20;
// What the files below hold: twice the room.
constexpr size_t kBigBytes = 2 * kRoomBytes;

size_t AddressSpaceInUse() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// The address space limited to what is in use plus kRoomBytes while it lives.
class AddressSpaceLimit {
public:
    AddressSpaceLimit() {
        getrlimit(RLIMIT_AS, &saved_);
        rlimit limited = saved_;
        limited.rlim_cur = AddressSpaceInUse() + kRoomBytes;
        set_ = setrlimit(RLIMIT_AS, &limited) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }
    bool Set() const { return set_; }

private:
    rlimit saved_{};
    bool set_ = false;
};

struct Call {
    const char *name;
    bool software;                  // on the software renderer
    std::function<void()> prepare;  // before the limit: files, settings
    std::function<int()> call;
    int failure;       // what the call gives when it fails
    const char *line;  // in the log after it
};

void PrintTo(const Call &call, std::ostream *out) { *out << call.name; }

class OutOfMemory : public PublicRun, public ::testing::WithParamInterface<Call> {
public:
    using PublicRun::LittleEndian;
    using PublicRun::Write;

protected:
    void SetUp() override {
        PublicRun::SetUp();
        // Large blocks go to the system and back: what an earlier case freed is not left in the
        // heap for a later one to take under its limit.
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        malloc_trim(0);
    }

    void TearDown() override {
        PublicRun::TearDown();
        SelectHardwareRendering(1);
        SetDrawableGraphMode(0);
    }
};

std::string Bytes(const std::vector<uint8_t> &v) { return std::string(v.begin(), v.end()); }

// A PCM WAVE file image of kBigBytes of silence.
std::string &Wave() {
    static std::string wave;
    return wave;
}

// One picture of 3000 x 3000 (36 MB as the library keeps it), with little to decode.
void WriteBigMovie() {
    TheoraSpec spec;
    spec.width = spec.height = 3000;
    spec.frames = 1;
    spec.quality = 0;
    OutOfMemory::Write("big.ogv", Bytes(EncodeOggTheora(spec)));
}

// An 8-bit RLE picture of 6000 x 6000 that ends at once: a small file, 36 MB once read.
void WriteBigBitmap() {
    const auto le = OutOfMemory::LittleEndian;
    const int side = 6000;
    const std::string palette(256 * 4, '\0');
    const std::string rle("\0\1", 2);
    const uint32_t bits = 14 + 40 + (uint32_t)palette.size();
    OutOfMemory::Write("big.bmp", "BM" + le(bits + (uint32_t)rle.size(), 4) + le(0, 4) + le(bits, 4) + le(40, 4) +
                                      le(side, 4) + le(side, 4) + le(1, 2) + le(8, 2) + le(1, 4) +
                                      le((uint32_t)rle.size(), 4) + le(2835, 4) + le(2835, 4) + le(256, 4) + le(0, 4) +
                                      palette + rle);
}

const Call kCalls[] = {
    {"BlankGraphOnTheDevice", false, nullptr, [] { return CreateBlankGraph(65536, 65536); }, -1,
     "テクスチャの作成に失敗しました\r\n"},
    {"BlankGraphOnTheSoftwareRenderer", true, nullptr, [] { return CreateBlankGraph(65536, 65536); }, -1,
     "メモリイメージの作成に失敗しました\r\n"},
    {"GraphFromAFile", false, WriteBigBitmap, [] { return OpenImageAsGraph("big.bmp", 0); }, -1,
     "右記のグラフィックファイルのロードに失敗しました：big.bmp"},
    {"DrawableGraph", false, [] { SetDrawableGraphMode(1); }, [] { return CreateBlankGraph(16384, 16384); }, -1,
     "テクスチャの作成に失敗しました\r\n"},
    {"ScreenOnTheDevice", false, nullptr, [] { return ChangeScreenMode(16384, 16384, 32, 0, -1); }, -1,
     "Direct3DDevice9 の作成に失敗しました"},
    {"ScreenOnTheSoftwareRenderer", true, nullptr, [] { return ChangeScreenMode(16384, 16384, 32, 0, -1); }, -1,
     "プライマリサーフェス用の MEMIMG の作成に失敗しました\r\n"},
    {"FontAndItsCache", false, nullptr, [] { return CreateFontToHandle(nullptr, 1000, -1, 2, -1, 1, 0); }, -1,
     "フォントのキャッシュ用メモリの確保に失敗しました in CreateFontToHandle"},
    {"SoundFromMemory", false,
     [] {
         const auto le = OutOfMemory::LittleEndian;
         Wave() = "RIFF" + le(36 + kBigBytes, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(2, 2) + le(44100, 4) +
                  le(44100 * 4, 4) + le(4, 2) + le(16, 2) + "data" + le(kBigBytes, 4) + std::string(kBigBytes, '\0');
     },
     [] { return LoadSoundFromMemory(Wave().data(), (int)Wave().size(), 3, -1); }, -1,
     "DirectSoundBuffer の作成に失敗しました"},
    {"MovieHandle", false, WriteBigMovie, [] { return OpenMovie("big.ogv", nullptr, nullptr, 0); }, -1,
     "ムービーファイルオープン処理時にエラーが発生しました"},
    {"MovieGraph", false, WriteBigMovie, [] { return OpenImageAsGraph("big.ogv", 0); }, -1,
     "右記のグラフィックファイルのロードに失敗しました：big.ogv"},
    {"Model", false,
     [] {
         const std::vector<uint8_t> zeros(kBigBytes);
         OutOfMemory::Write("big.mv1", "MV11" + Bytes(EncodeLzBlock(zeros.data(), zeros.size())));
     },
     [] { return LoadModel("big.mv1"); }, -1,
     "MV1 LoadModel Error : 圧縮データを解凍するためのメモリ領域の確保に失敗しました"},
    {"DataFileInAnArchive", false,
     [] {
         KlaOptions options;
         options.pack = KlaPack::Always;
         OutOfMemory::Write(
             "DATA.KLA",
             Bytes(BuildKlaImage(KlaFolder("", {KlaFile("BIG.BIN", std::vector<uint8_t>(kBigBytes))}), options)));
     },
     [] { return (int)OpenDataFile("DATA\\BIG.BIN", 0, 0, 0); }, 0, "Alloc memory dump"},
};

TEST_P(OutOfMemory, TheCallFailsWithItsLineAndTheLibraryGoesOn) {
    const Call &c = GetParam();
    ChangeWindowMode(1);
    ASSERT_EQ(SelectHardwareRendering(c.software ? 0 : 1), 0);
    ASSERT_EQ(InitLibrary(), 0);
    SetDrawTarget(BACK_PAGE);
    if (c.prepare) c.prepare();
    const size_t logBefore = Log().size();
    int result;
    {
        AddressSpaceLimit limit;
        ASSERT_TRUE(limit.Set());
        result = c.call();
    }
    EXPECT_EQ(result, c.failure);
    EXPECT_NE(Log().find(c.line, logBefore), std::string::npos) << c.line << Log().substr(logBefore);
    std::string().swap(Wave());

    // The library goes on: the screen is the one it had, and a small graph is made and drawn.
    SetDrawableGraphMode(0);
    int width = 0, height = 0;
    GetScreenSettings(&width, &height, nullptr);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    const int graph = CreateBlankGraph(16, 16);
    EXPECT_NE(graph, -1);
    EXPECT_EQ(DrawGraphAt(0, 0, graph, 0), 0);
    EXPECT_EQ(ShowFrame(), 0);
}

INSTANTIATE_TEST_SUITE_P(Calls, OutOfMemory, ::testing::ValuesIn(kCalls),
                         [](const ::testing::TestParamInfo<Call> &info) { return info.param.name; });

}  // namespace
