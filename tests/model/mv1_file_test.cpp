// The library's own model file: fixtures written from read data built in code read back to a
// base that writes the same bytes again and draws as the converted one; damaged files are
// refused with the reader's line and leave nothing behind.
#include "library/base/lz.h"
#include "library/model/model_readers.h"
#include "library/model/mv1_format.h"
#include "model/load_data_fixture.h"
#include "model/model_device_fixture.h"
#include "model/model_fixture.h"
#include "model/mv1_fixtures.h"
#include "tools/mv1write/mv1_writer.h"

#include <cstring>

// Declared here so PackedFloatHeadersDecode can call these one-byte decoders directly; a
// declaration at global scope links only to a definition at global scope.
float PackedFloatMinimum(uint8_t byte);
float PackedFloatStep(uint8_t byte);

namespace {

// Six colours handed to AddReadDataCube when the cube in AReadCubeDrawsAsTheConvertedOne is built.
const uint32_t kColours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};

class MV1FileTest : public ModelScreenTest {
protected:
    // Takes the debug output gathered since the last call, so a bare Log() call drains earlier
    // lines and the next comparison sees only what the following read printed.
    std::string Log() { return PlatformTestTakeDebugOutput(); }
    // Copies the file and appends a zero byte that lies outside the length passed to ReadMV1File;
    // the copy also gives an empty file a non-null buffer. Returns the new base's index, or -1
    // when the file is refused.
    static int Read(const std::vector<uint8_t> &file) {
        std::vector<uint8_t> image(file);
        image.push_back(0);
        return ReadMV1File(image.data(), (int)file.size(), "t.mv1", "t", "");
    }

    static std::vector<uint8_t> Minimal(const MV1WRITEOPTIONS &options = {}) { return MinimalMV1File(options); }
    static std::vector<uint8_t> Skinned(const MV1WRITEOPTIONS &options, bool animated = false) {
        return SkinnedMV1File(options, animated);
    }

    // Slots in use in the global model system; tests expect 0 after releasing every base they
    // read, so a base left behind shows here.
    int BaseCount() const { return g_modelSystem.bases.used; }
};

TEST_F(MV1FileTest, FixturesWrittenReadAndWrittenAgainAreByteIdentical) {
    // Starts from default options and applies one setter, so each case below changes only the
    // fields it names.
    auto opt = [](auto set) {
        MV1WRITEOPTIONS o;
        set(o);
        return o;
    };
    const struct {
        const char *what;
        bool skinned;
        MV1WRITEOPTIONS options;
    } kCases[] = {
        {"minimal", false, {}},
        {"s8 normals, u16 UVs, shared colours", false,
         opt([](auto &o) { o.normals = 1, o.uvU16 = true, o.shareColours = true; })},
        {"s16 normals, u16 and u32 indices", false,
         opt([](auto &o) { o.normals = 2, o.meshIndexBytes = 2, o.listVertexBytes = 4, o.listIndexBytes = 2; })},
        {"no normals", false, opt([](auto &o) { o.normals = 0; })},
        {"quantised", false, opt([](auto &o) { o.quantisePositions = true; })},
        {"skinned, u8 bones and weights", true, {}},
        {"skinned, quantised, u8 bones and weights", true, opt([](auto &o) { o.quantisePositions = true; })},
        {"skinned, u16 bones and weights", true, opt([](auto &o) { o.boneU16 = true, o.weightU16 = true; })},
        {"animated with a shape, keys packed", true,
         opt([](auto &o) { o.quantisePositions = true, o.packKeys = true; })},
        {"animated with a shape, keys as floats", true, opt([](auto &o) { o.normals = 2; })},
    };
    Log();
    for (const auto &c : kCases) {
        // True when the label starts with "animated" (rfind at position 0 is a prefix test), which
        // picks the animated skinned fixture for the last two cases.
        const bool animated = std::string(c.what).rfind("animated", 0) == 0;
        const std::vector<uint8_t> file = c.skinned ? Skinned(c.options, animated) : Minimal(c.options);
        ASSERT_FALSE(file.empty()) << c.what;
        const int base = Read(file);
        // On a refused read the log is shown and the case skipped, so the later checks never use
        // -1 as a base.
        EXPECT_NE(base, -1) << c.what << Log();
        if (base == -1) continue;
        // Writing with default options must give back the bytes first written with the case's
        // options, so every encoding choice has to come back from the read base.
        EXPECT_EQ(WriteMV1File(base, MV1WRITEOPTIONS{}), file) << c.what;
        if (animated) {
            const MV1BASE *b = GetModelBase(base);
            EXPECT_EQ(b->shapeCount, 1) << c.what;
            EXPECT_EQ(b->animSetCount, 1) << c.what;
            EXPECT_GE(b->keySetCount, 3) << c.what;
        }
        ReleaseModelBase(base);
    }
    // Every base read above was released, so none may remain.
    EXPECT_EQ(BaseCount(), 0);
}

TEST_F(MV1FileTest, AReadCubeDrawsAsTheConvertedOne) {
    // The same three vectors place the converted and the read model, so both draws see one
    // placement and the screens can be compared pixel for pixel.
    const VEC3 r{0.5f, 0.7f, 0.1f}, s{40, 40, 40}, t{160.3f, 119.6f, 0};
    ReadData data;
    AddReadDataCube(data.get(), 1.0f, kColours);
    const int converted = ConvertModelLoadData(data.get(), "");
    ASSERT_NE(converted, -1);
    // The file is taken from the converted base before anything is drawn; the second half of the
    // test reads and draws from it.
    const std::vector<uint8_t> file = WriteMV1File(converted, MV1WRITEOPTIONS{});
    int model = Model(converted);
    PlaceModel(model, r, s, t);
    ASSERT_EQ(RenderModel(model), 0);
    // The converted draw's screen becomes the expectation; the model is then deleted and the
    // target cleared so the second draw starts from an empty target.
    const std::vector<uint32_t> expected = Screen();
    DeleteModel(model);
    ClearDrawTarget();

    const int read = Read(file);
    ASSERT_NE(read, -1) << Log();
    const MV1BASE *a = GetModelBase(read);
    EXPECT_EQ(a->frameCount, 1);
    EXPECT_EQ(a->meshCount, 1);
    model = Model(read);
    PlaceModel(model, r, s, t);
    ASSERT_EQ(RenderModel(model), 0);
    // No pixel of the read cube's draw may differ from the converted cube's.
    EXPECT_EQ(Mismatches(Screen(), expected), 0);
}

TEST_F(MV1FileTest, PackedFloatHeadersDecode) {
    // Expected results for chosen header bytes pin both decoders, so a change to how a header byte
    // decodes fails here.
    EXPECT_EQ(PackedFloatMinimum(0x80), 0.0f);
    EXPECT_EQ(PackedFloatMinimum(0x42), -100.0f);
    EXPECT_FLOAT_EQ(PackedFloatMinimum(0x22), 0.01f);
    EXPECT_EQ(PackedFloatStep(0x35), 5000.0f);
    EXPECT_EQ(PackedFloatStep(0x95), 0.5f);
    EXPECT_EQ(PackedFloatMinimum(0x1F), 1e31f) << "five exponent bits";
    // Worked: minimum -2 and range 4 give -2 at step 0 and -2 + 4 = 2 at step 60000, so the range
    // ends at 60000 and step 65535 lands past 2.
    EXPECT_EQ(QuantisedValue(-2, 4, 0), -2.0f);
    EXPECT_EQ(QuantisedValue(-2, 4, 60000), 2.0f);
    EXPECT_GT(QuantisedValue(-2, 4, 65535), 2.0f);
}

TEST_F(MV1FileTest, FilesOfAnotherKindAreRefusedWithoutALine) {
    // Drains earlier output so the empty-log checks below see only these reads.
    Log();
    for (const std::vector<uint8_t> &file :
         {std::vector<uint8_t>{'M', 'V', '1'}, std::vector<uint8_t>{'M', 'V', '1', '0', 0, 0, 0, 0},
          std::vector<uint8_t>{}}) {
        // A three-byte file, an eight-byte file of "MV10" and zeros, and an empty one are each
        // refused with -1 and print nothing.
        EXPECT_EQ(Read(file), -1);
        EXPECT_EQ(Log(), "");
    }
}

// Every damaged file: -1 with the reader's line, or a harmless load; no slot or block left.
class MV1DamageTest : public MV1FileTest {
protected:
    // The fixture is read and released once to prove it loads, then its packed body is decoded
    // into image_ for the damage tests to change and repack.
    void SetUp() override {
        MV1FileTest::SetUp();
        file_ = Minimal();
        ASSERT_FALSE(file_.empty());
        const int base = Read(file_);
        ASSERT_NE(base, -1);
        ReleaseModelBase(base);
        // The image back from the file, to damage and repack.
        image_.assign(file_.begin(), file_.begin() + 4);
        // The first word of the packed block at offset 4 is its decoded size; DecodeLzBlock is
        // given the whole block from there and must produce exactly that many bytes.
        uint32_t decoded;
        std::memcpy(&decoded, file_.data() + 4, 4);
        image_.resize(decoded + 4);
        ASSERT_EQ(DecodeLzBlock(file_.data() + 4, file_.size() - 4, image_.data() + 4, decoded), (int32_t)decoded);
        Log();
        // Baseline heap block count, taken after a full read and release; each damaged read must
        // bring the count back to it.
        blocks_ = PlatformTestHeapBlockCount();
    }
    // Passes if the read is refused with the reader's "MV1 LoadModel Error : " line, or loads and
    // is released; either way no base may stay and the heap block count must match the baseline.
    void Expect(const std::vector<uint8_t> &file, const std::string &what) {
        const int base = Read(file);
        const std::string log = Log();
        if (base == -1) {
            EXPECT_NE(log.find("MV1 LoadModel Error : "), std::string::npos) << what;
        } else {
            ReleaseModelBase(base);
        }
        EXPECT_EQ(BaseCount(), 0) << what;
        EXPECT_EQ(PlatformTestHeapBlockCount(), blocks_) << what;
    }
    // Words are copied in host byte order, the same order the memcpy reads in SetUp use.
    void SetWord(std::vector<uint8_t> &image, size_t at, uint32_t v) { std::memcpy(image.data() + at, &v, 4); }
    uint32_t Word(size_t at) const {
        uint32_t v;
        std::memcpy(&v, image_.data() + at, 4);
        return v;
    }
    std::vector<uint8_t> file_, image_;
    int blocks_ = 0;
};

TEST_F(MV1DamageTest, EveryTruncation) {
    // Every prefix from 4 bytes up to one byte short of the whole file; the first failure stops
    // the loop so one fault does not print once per length.
    for (size_t n = 4; n < file_.size(); ++n) {
        Expect(std::vector<uint8_t>(file_.begin(), file_.begin() + (long)n), "cut at " + std::to_string(n));
        if (HasFailure()) break;
    }
}

TEST_F(MV1DamageTest, BrokenPackedBlocks) {
    // The decoded size word off by one each way, so the unchanged block decodes to a size other
    // than the one stated.
    for (int delta : {1, -1}) {
        std::vector<uint8_t> f = file_;
        uint32_t decoded;
        std::memcpy(&decoded, f.data() + 4, 4);
        SetWord(f, 4, decoded + delta);
        Expect(f, "decoded size off by " + std::to_string(delta));
    }
    std::vector<uint8_t> f = file_;
    // The word after the decoded size, which the case's label names the stored size, made far
    // larger than the file.
    SetWord(f, 8, 0xFFFFFFF0u);
    Expect(f, "stored size past the file");
}

TEST_F(MV1DamageTest, ByteFlipsAcrossTheBody) {
    // Each byte of the decoded body from offset 4 is flipped wholly, in its lowest bit and in its
    // highest bit, then repacked with PackMV1Image so the damage arrives inside a well-formed
    // packed block.
    for (size_t at = 4; at < image_.size(); ++at)
        for (uint8_t mask : {0xFF, 0x01, 0x80}) {
            std::vector<uint8_t> damaged = image_;
            damaged[at] ^= mask;
            Expect(PackMV1Image(damaged), "flip at " + std::to_string(at));
            if (HasFailure()) return;
        }
}

TEST_F(MV1DamageTest, HugeCountsAndOffsetsPastTheEnd) {
    // Every header word from offset 8 up to MV1_HEADER_BYTES gets values around the signed and
    // unsigned limits, the image size and two bytes short of it, so counts overflow and offsets
    // point at or near the end.
    for (size_t at = 8; at < MV1_HEADER_BYTES; at += 4)
        for (uint32_t v :
             {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, (uint32_t)image_.size(), (uint32_t)image_.size() - 2}) {
            std::vector<uint8_t> damaged = image_;
            SetWord(damaged, at, v);
            Expect(PackMV1Image(damaged), "header " + std::to_string(at) + " = " + std::to_string(v));
            if (HasFailure()) return;
        }
}

TEST_F(MV1DamageTest, ChainsThatLoop) {
    for (int field : {MV1H_FRAMES, MV1H_MATERIALS, MV1H_TEXTURES, MV1H_MESHES, MV1H_LISTS}) {
        // Each field holds the offset of the first record of its chain; the minimal fixture must
        // have one of each for the case to mean anything.
        const uint32_t first = Word((size_t)field);
        ASSERT_NE(first, 0u) << field;
        std::vector<uint8_t> damaged = image_;
        // The word four bytes into the first record is overwritten with the record's own offset,
        // which the label calls naming itself next, so following that chain would never reach an
        // end.
        SetWord(damaged, first + 4, first);
        Expect(PackMV1Image(damaged), "record at header " + std::to_string(field) + " names itself next");
    }
}

TEST_F(MV1DamageTest, EveryAllocationFailureLeavesNothing) {
    // Each pass calls PlatformTestFailAllocationsAfter(n, 1) and raises n until a read succeeds;
    // that base is released and the loop ends. Every failing read before it must leave no base and
    // the baseline block count; n > 10000 bounds the loop.
    for (int n = 0;; ++n) {
        PlatformTestFailAllocationsAfter(n, 1);
        const int base = Read(file_);
        PlatformTestFailAllocations(0);
        Log();
        if (base != -1) {
            ReleaseModelBase(base);
            break;
        }
        EXPECT_EQ(BaseCount(), 0) << n;
        EXPECT_EQ(PlatformTestHeapBlockCount(), blocks_) << n;
        if (HasFailure() || n > 10000) break;
    }
}

}  // namespace
