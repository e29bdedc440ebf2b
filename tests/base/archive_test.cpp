// KLA archives made by the writer: opening from memory and from files, keys, names, folders,
// entry streams and searches, and a table of damaged archives that must fail cleanly.
#include "library/base/archive.h"
#include "library/base/archiveread.h"
#include "library/base/filefind.h"
#include "library/base/memory.h"

#include "file_fixture.h"
#include "platform/testing.h"
#include "tools/kla/kla_writer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

namespace {

using namespace filetest;

// Used wherever a path must keep a 0x5C byte inside a Shift-JIS pair from being taken as a folder
// separator: lookups, searches and the index tests below.
const char kSjisName[] = "\x83\x5c\x83\x74\x83\x67.txt";  // ソフト.txt: a trail byte 0x5C

// Root with nine entries in four folders: readme.txt, Data (a.bin, Sub with x.png, the zero-length
// empty), the Shift-JIS file and abcd with f. The damage table's Plain offsets count on this
// order, and x.png's structured bytes are what it expects to find packed.
KlaNode SampleTree() {
    return KlaFolder("", {
                             KlaFile("readme.txt", "hello archive"),
                             KlaFolder("Data", {KlaFile("a.bin", RandomBytes(5000, 1)),
                                                KlaFolder("Sub", {KlaFile("x.png", StructuredBytes(70000, 2))}),
                                                KlaFile("empty", Bytes{})}),
                             KlaFile(kSjisName, StructuredBytes(3000, 3)),
                             KlaFolder("abcd", {KlaFile("f", "four")}),
                         });
}

// Every file of a tree with its path inside the archive.
void CollectFiles(const KlaNode &n, const std::string &prefix, std::map<std::string, Bytes> *out) {
    // Paths join components with a backslash; the root's empty prefix keeps top-level names free
    // of a leading separator. A folder with no files adds nothing to the map.
    for (const KlaNode &c : n.children) {
        std::string path = prefix.empty() ? c.name : prefix + "\\" + c.name;
        if (c.directory) CollectFiles(c, path, out);
        else (*out)[path] = c.data;
    }
}

// Reads a whole entry in chunks of at most chunk bytes, which must not exceed the 8192-byte
// buffer; async selects the asynchronous read path.
Bytes ReadEntry(ARCHIVEREC *rec, const std::string &path, int async, size_t chunk = 4096) {
    ENTRYSTREAM s;
    Bytes out;
    // A failed open returns a two-byte marker rather than empty bytes, since empty bytes would
    // compare equal to the zero-length Data\empty.
    if (OpenArchiveStream(&s, rec, path.c_str(), async) != 0) return {0xDE, 0xAD};
    uint8_t buf[8192];
    for (;;) {
        // A read returning zero is the end of the entry and ends the loop.
        size_t n = ReadArchiveStream(&s, buf, chunk);
        if (n == 0) break;
        while (PollArchiveStream(&s) == 0) Sleep(0);
        out.insert(out.end(), buf, buf + n);
    }
    // The stream is closed on every path after a successful open, including after the zero-length
    // read.
    CloseArchiveStream(&s);
    return out;
}

// One writer configuration: archive format version and packing rule.
struct Variant {
    int version;
    KlaPack pack;
};
// Six configurations covering versions 0 to 3; packing is tried only with versions 2 and 3.
const Variant kVariants[] = {{0, KlaPack::None},   {1, KlaPack::None},        {2, KlaPack::None},
                             {2, KlaPack::Always}, {3, KlaPack::WhenSmaller}, {3, KlaPack::Always}};

class Archive : public FileTest {};

TEST_F(Archive, MemoryImagesOfEveryVersionReadBackAndAreScrambledBackOnRelease) {
    std::map<std::string, Bytes> files;
    CollectFiles(SampleTree(), "", &files);
    for (const Variant &v : kVariants) {
        KlaOptions o;
        o.version = v.version;
        o.pack = v.pack;
        Bytes original = BuildKlaImage(SampleTree(), o);
        // The buffer handed to the archive is a copy, so it can be compared with the writer's
        // bytes after release.
        Bytes image = original;
        ARCHIVEREC rec;
        ClearArchive(&rec);
        ASSERT_EQ(OpenArchiveImage(&rec, image.data(), image.size(), nullptr), 0) << v.version;
        // An opened image reports the caller's own buffer as its image, not a separate copy.
        EXPECT_EQ(WaitArchiveImage(&rec), image.data());
        // A record that is already open refuses a second open with -1.
        EXPECT_EQ(OpenArchiveImage(&rec, image.data(), image.size(), nullptr), -1) << "already open";
        for (const auto &[path, data] : files) EXPECT_EQ(ReadEntry(&rec, path, 0), data) << path;
        ReleaseArchive(&rec);
        // Release leaves the caller's buffer byte for byte as it was given.
        EXPECT_EQ(image, original);
        // After release the record has no image left.
        EXPECT_EQ(WaitArchiveImage(&rec), nullptr);
    }
}

TEST_F(Archive, FileArchivesReadTheSameBytesSyncAndAsync) {
    std::map<std::string, Bytes> files;
    CollectFiles(SampleTree(), "", &files);
    for (const Variant &v : kVariants) {
        KlaOptions o;
        o.version = v.version;
        o.pack = v.pack;
        ASSERT_TRUE(WriteKlaFile(host / "t.kla", SampleTree(), o));
        ARCHIVEREC rec;
        ClearArchive(&rec);
        ASSERT_EQ(OpenArchiveFile(&rec, "t.kla", nullptr), 0);
        // A record opened from a file has no memory image.
        EXPECT_EQ(WaitArchiveImage(&rec), nullptr);
        for (const auto &[path, data] : files) {
            EXPECT_EQ(ReadEntry(&rec, path, 0), data) << path << " v" << v.version;
            // Chunks of 3333 bytes, 9 more than a multiple of the 12-byte key, make each chunk
            // start at a different key phase than the previous one.
            EXPECT_EQ(ReadEntry(&rec, path, 1, 3333), data) << path << " async v" << v.version;
        }
        uint64_t position = 0;
        uint32_t size = 0;
        // Locating gives the entry's byte offset in the archive file and its stored size.
        ASSERT_EQ(LocateArchiveEntry(&rec, "Data\\a.bin", &position, &size), 0);
        EXPECT_EQ(size, 5000u);
        // Only unpacked archives hold the entry's own bytes at that offset; a packed archive may
        // hold a packed block there.
        if (v.pack == KlaPack::None) {
            // The stored bytes sit at that position, scrambled by their position.
            Bytes raw = ReadHostFile(host / "t.kla");
            ASSERT_LE(position + size, raw.size());
            Bytes bytes(raw.begin() + (long)position, raw.begin() + (long)(position + size));
            // Unscrambling uses the file offset as the key position, so bytes read from mid-file
            // still line up with the key.
            XorArchiveData(bytes.size(), bytes.data(), position, rec.key);
            EXPECT_EQ(bytes, files["Data\\a.bin"]);
        }
        CloseArchiveRecord(&rec);
    }
    ARCHIVEREC missing;
    ClearArchive(&missing);
    // A file that does not exist fails to open with -1.
    EXPECT_EQ(OpenArchiveFile(&missing, "missing.kla", nullptr), -1);
}

// An archive file cut short after it opened (rewritten by another program): the bytes an
// asynchronous read could not get are zeros before unscrambling, as every read of the file
// unscrambles what it got; a packed entry whose block came up short reads as empty; a synchronous
// read of either gets nothing.
TEST_F(Archive, AFileCutAfterOpeningReadsItsMissingBytesAsZeros) {
    const Bytes stored = RandomBytes(20000, 21), packed = StructuredBytes(60000, 22);
    KlaOptions o;
    o.pack = KlaPack::WhenSmaller;
    ASSERT_TRUE(WriteKlaFile(host / "cut.kla", KlaFolder("", {KlaFile("s.bin", stored), KlaFile("p.bin", packed)}), o));
    ARCHIVEREC rec;
    ClearArchive(&rec);
    ASSERT_EQ(OpenArchiveFile(&rec, "cut.kla", nullptr), 0);
    uint64_t storedAt = 0, packedAt = 0;
    ASSERT_EQ(LocateArchiveEntry(&rec, "s.bin", &storedAt, nullptr), 0);
    ASSERT_EQ(LocateArchiveEntry(&rec, "p.bin", &packedAt, nullptr), 0);
    // Into the first entry: it loses its end, the other one all of itself.
    const uint64_t cut = std::min(storedAt, packedAt) + 3000;
    // The cut is made after the record is open, so the open itself saw a whole file.
    std::filesystem::resize_file(host / "cut.kla", cut);

    ENTRYSTREAM s;
    ASSERT_EQ(OpenArchiveStream(&s, &rec, "s.bin", 1), 0);
    // Prefilled with 0xEE so that any byte the read left untouched would show up in the
    // comparison.
    Bytes got(stored.size(), 0xEE);
    // The asynchronous read still reports the entry's full size even though the file is now
    // shorter.
    EXPECT_EQ(ReadArchiveStream(&s, got.data(), got.size()), stored.size());
    while (PollArchiveStream(&s) == 0) Sleep(0);
    // Example: with storedAt 100 and packedAt 20100, cut is 3100, kept is 3000, and the last 17000
    // bytes are missing.
    const size_t kept = cut > storedAt ? (size_t)(cut - storedAt) : 0;
    Bytes expected(stored.begin(), stored.begin() + (long)kept);
    Bytes missing(stored.size() - kept, 0);
    // Missing bytes arrive as zeros that are then unscrambled at their own file positions, so the
    // expected tail is the key stream starting at storedAt plus kept.
    XorArchiveData(missing.size(), missing.data(), storedAt + kept, rec.key);
    expected.insert(expected.end(), missing.begin(), missing.end());
    EXPECT_EQ(got, expected);
    CloseArchiveStream(&s);

    // For a packed entry the asynchronous open succeeds; the short block shows up only after
    // polling, as the failed flag.
    ASSERT_EQ(OpenArchiveStream(&s, &rec, "p.bin", 1), 0) << "the asynchronous read is only started";
    while (PollArchiveStream(&s) == 0) Sleep(0);
    EXPECT_EQ(s.failed, 1);
    EXPECT_EQ(ReadArchiveStream(&s, got.data(), got.size()), 0u);
    CloseArchiveStream(&s);

    // Synchronously, the short packed entry already fails to open, while the stored one opens and
    // reads zero bytes.
    EXPECT_EQ(OpenArchiveStream(&s, &rec, "p.bin", 0), -1);
    ASSERT_EQ(OpenArchiveStream(&s, &rec, "s.bin", 0), 0);
    EXPECT_EQ(ReadArchiveStream(&s, got.data(), got.size()), 0u);
    CloseArchiveStream(&s);
    CloseArchiveRecord(&rec);
}

TEST_F(Archive, KeysFirstSecondAndKeyString) {
    KlaOptions second;
    second.secondKey = true;
    Bytes image = BuildKlaImage(SampleTree(), second);
    ARCHIVEREC rec;
    ClearArchive(&rec);
    ASSERT_EQ(OpenArchiveImage(&rec, image.data(), image.size(), nullptr), 0);
    uint8_t key[ARCHIVE_KEY_SIZE];
    BuildArchiveSecondKey(key);
    // The record keeps whichever key opened the archive, so later reads and unscrambling use it.
    EXPECT_EQ(memcmp(rec.key, key, sizeof key), 0) << "the second key is kept";
    EXPECT_EQ(ReadEntry(&rec, "readme.txt", 0),
              Bytes({'h', 'e', 'l', 'l', 'o', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e'}));
    ReleaseArchive(&rec);

    KlaOptions keyed;
    keyed.keyString = "secret";
    WriteKlaFile(host / "k.kla", SampleTree(), keyed);
    ClearArchive(&rec);
    // An archive scrambled with a key from a string opens only when that string is passed.
    EXPECT_EQ(OpenArchiveFile(&rec, "k.kla", nullptr), -1) << "neither built-in key fits";
    EXPECT_EQ(OpenArchiveFile(&rec, "k.kla", "secret"), 0);
    EXPECT_EQ(ReadEntry(&rec, "abcd\\f", 0), Bytes({'f', 'o', 'u', 'r'}));
    CloseArchiveRecord(&rec);

    // A key string of 12 or more bytes uses its first 12.
    uint8_t a[ARCHIVE_KEY_SIZE], b[ARCHIVE_KEY_SIZE], c[ARCHIVE_KEY_SIZE];
    // Bytes after the twelfth are ignored: a and b come from strings that share their first 12
    // bytes.
    BuildArchiveKey("0123456789ABxyz", a);
    BuildArchiveKey("0123456789AB", b);
    BuildArchiveKey("0123", c);
    EXPECT_EQ(memcmp(a, b, sizeof a), 0);
    // A shorter string gives the same key as that string repeated to 12 bytes; for example, "0123"
    // matches "012301230123".
    BuildArchiveKey("012301230123", b);
    EXPECT_EQ(memcmp(b, c, sizeof b), 0);
}

// The scramble runs a byte at a time, then whole runs of the key in vector registers, then the
// rest: from every key position, at every alignment, over lengths across each of those steps, it
// must be the XOR of each byte with key[position mod 12], touching nothing around the range.
TEST_F(Archive, ScrambleIsTheBytewiseXorAtEveryPositionAlignmentAndLength) {
    uint8_t key[ARCHIVE_KEY_SIZE];
    // Positions 1000 to 1011 cover each of the 12 key phases. Offsets 0 to 63 in steps of 7 vary
    // the alignment, and lengths sit on both sides of 12, 48 and 192 byte runs.
    BuildArchiveKey("scramble", key);
    const Bytes original = RandomBytes(1200, 21);
    // Every path the processor has (a wider one it lacks falls back to the next), around the runs of
    // its vectors and at every distance from an aligned address.
    for (ArchiveXorPath path : {ARCHIVE_XOR_SCALAR, ARCHIVE_XOR_SSE2, ARCHIVE_XOR_AVX2, ARCHIVE_XOR_AVX512})
        for (uint64_t position = 1000; position < 1000 + ARCHIVE_KEY_SIZE; position++)
            for (size_t offset = 0; offset < 64; offset += 7)
                for (size_t length : {0, 1, 11, 12, 47, 48, 97, 191, 192, 200, 255, 256, 257, 395, 447, 1000}) {
                    // The data starts 8 bytes into a 1200-byte buffer. At most it reaches byte
                    // 1071, so bytes on both sides of the range are checked for being left alone.
                    Bytes got = original, expected = original;
                    for (size_t i = 0; i < length; i++)
                        expected[8 + offset + i] ^= key[(position + i) % ARCHIVE_KEY_SIZE];
                    // The widest path is reached through the general entry point; each narrower
                    // path is capped with XorArchiveDataUpTo.
                    const int next = path == ARCHIVE_XOR_AVX512
                                         ? XorArchiveData(length, got.data() + 8 + offset, position, key)
                                         : XorArchiveDataUpTo(path, length, got.data() + 8 + offset, position, key);
                    ASSERT_EQ(got, expected)
                        << "path " << path << " position " << position << " offset " << offset << " length " << length;
                    // The return value is the key index for the next byte; for example, position
                    // 1000 with length 11 gives 1011 mod 12, which is 3.
                    EXPECT_EQ(next, (int)((position + length) % ARCHIVE_KEY_SIZE));
                }
}

TEST_F(Archive, RefusedImagesAreLeftAsGiven) {
    KlaOptions o;
    o.version = 3;
    Bytes image = BuildKlaImage(SampleTree(), o);
    // Version 4: unscramble, change the version, scramble again.
    uint8_t key[ARCHIVE_KEY_SIZE];
    // A null key string gives the built-in key that the default writer options use.
    BuildArchiveKey(nullptr, key);
    // Scrambling is a plain XOR from position 0, so applying it twice restores the image; between
    // the two passes the version byte at offset 2 is readable.
    XorArchiveData(image.size(), image.data(), 0, key);
    image[2] = 4;
    XorArchiveData(image.size(), image.data(), 0, key);
    Bytes given = image;
    ARCHIVEREC rec;
    ClearArchive(&rec);
    // Version 4 is refused, and the refused image is left scrambled exactly as it was given, not
    // half unscrambled.
    EXPECT_EQ(OpenArchiveImage(&rec, image.data(), image.size(), nullptr), -1);
    EXPECT_EQ(image, given);
    Bytes noise = RandomBytes(100, 9);
    given = noise;
    EXPECT_EQ(OpenArchiveImage(&rec, noise.data(), noise.size(), nullptr), -1);
    EXPECT_EQ(noise, given);
    // A refused open leaves the record without an image.
    EXPECT_EQ(rec.image, nullptr);
}

TEST_F(Archive, NameKeys) {
    ARCHIVENAMEKEY a, b;
    // Names are uppercased and end at the first backslash, so "ABC\ignored" packs like "abc".
    PackArchiveName("abc", &a);
    PackArchiveName("ABC\\ignored", &b);
    EXPECT_EQ(a.words, 1);
    // The sum adds the uppercased bytes: 65 + 66 + 67 = 198.
    EXPECT_EQ(a.sum, 'A' + 'B' + 'C');
    EXPECT_EQ(a.words, b.words);
    EXPECT_EQ(memcmp(a.packed, b.packed, 4), 0);
    PackArchiveName("abcd", &a);
    // Four bytes take two words, because zero padding always follows the name: "ABCD" and then
    // four zero bytes.
    EXPECT_EQ(a.words, 2);
    EXPECT_EQ(memcmp(a.packed, "ABCD\0\0\0\0", 8), 0);
    // A Shift-JIS pair is kept as is, trail byte included ('a' = 0x61 stays, 0x5C does not split).
    PackArchiveName("\x82\x61x\x83\x5cy", &a);
    EXPECT_EQ(a.words, 2);
    EXPECT_EQ(memcmp(a.packed, "\x82\x61X\x83\x5cY\0\0", 8), 0);
    std::string huge(ARCHIVE_NAME_ROOM + 10, 'a');
    PackArchiveName(huge.c_str(), &a);
    // A zero word count marks a name too long for ARCHIVE_NAME_ROOM.
    EXPECT_EQ(a.words, 0) << "a component that does not fit matches nothing";
}

TEST_F(Archive, FoldersAndLookups) {
    Bytes image = BuildKlaImage(SampleTree(), {});
    ARCHIVEREC rec;
    ClearArchive(&rec);
    ASSERT_EQ(OpenArchiveImage(&rec, image.data(), image.size(), nullptr), 0);
    // ".." at the root fails and leaves the current folder at the root, 0.
    EXPECT_EQ(ChangeArchiveDir(&rec, ".."), -1);
    EXPECT_EQ(rec.currentDir, 0u);
    // Folder names compare case-insensitively.
    EXPECT_EQ(ChangeArchiveDir(&rec, "data"), 0);
    uint32_t data = rec.currentDir;
    EXPECT_NE(data, 0u);
    EXPECT_EQ(ChangeArchiveDir(&rec, "SUB"), 0);
    EXPECT_EQ(ChangeArchiveDir(&rec, ".."), 0);
    EXPECT_EQ(rec.currentDir, data);
    EXPECT_EQ(ChangeArchiveDir(&rec, "\\"), 0);
    EXPECT_EQ(rec.currentDir, 0u);
    // A trailing separator is accepted.
    EXPECT_EQ(ChangeArchiveDir(&rec, "Data\\Sub\\"), 0);
    EXPECT_EQ(ChangeArchiveDir(&rec, "/abcd"), 0) << "a leading separator starts at the root";
    // The walk fails at "nothing" after entering Data, and the record stays in Data.
    EXPECT_EQ(ChangeArchiveDir(&rec, "\\Data\\nothing\\Sub"), -1);
    EXPECT_EQ(rec.currentDir, data) << "the walk stops at the last folder entered";
    EXPECT_EQ(ChangeArchiveDir(&rec, "\\"), 0);
    EXPECT_EQ(ChangeArchiveDir(&rec, "readme.txt"), -1) << "a file is not a folder";

    ARCHIVEENTRY e;
    // Whole paths resolve case-insensitively from the root.
    EXPECT_EQ(FindArchiveEntry(&rec, "DATA\\SUB\\X.PNG", &e), 0);
    EXPECT_EQ(e.size, 70000u);
    // FindArchiveEntry names files only, so a folder path fails.
    EXPECT_EQ(FindArchiveEntry(&rec, "Data\\Sub", &e), -1) << "folders only";
    EXPECT_EQ(FindArchiveEntry(&rec, "Data", &e), -1);
    EXPECT_EQ(FindArchiveEntry(&rec, "readme.txt\\x", &e), -1) << "a file in the middle names nothing";
    EXPECT_EQ(FindArchiveEntry(&rec, "data\\missing.png", &e), -1);
    // The 0x5C inside the Shift-JIS name is not split as a separator.
    EXPECT_EQ(FindArchiveEntry(&rec, kSjisName, &e), 0);
    EXPECT_EQ(FindArchiveEntry(&rec, "ABCD\\F", &e), 0);
    ChangeArchiveDir(&rec, "Data");
    // A bare name is looked up in the current folder.
    EXPECT_EQ(FindArchiveEntry(&rec, "a.bin", &e), 0) << "looked up in the current folder";
    EXPECT_EQ(rec.currentDir, data) << "and the current folder is kept";
    ReleaseArchive(&rec);
}

TEST_F(Archive, StreamEndFlagAndSeekClamping) {
    for (KlaPack pack : {KlaPack::None, KlaPack::Always}) {
        KlaOptions o;
        o.pack = pack;
        ASSERT_TRUE(WriteKlaFile(host / "s.kla", SampleTree(), o));
        ARCHIVEREC rec;
        ClearArchive(&rec);
        ASSERT_EQ(OpenArchiveFile(&rec, "s.kla", nullptr), 0);
        ENTRYSTREAM s;
        ASSERT_EQ(OpenArchiveStream(&s, &rec, "readme.txt", 0), 0);
        char buf[64];
        // readme.txt holds 13 bytes, so a 64-byte read returns 13.
        EXPECT_EQ(ReadArchiveStream(&s, buf, 64), 13u);
        EXPECT_EQ(EofArchiveStream(&s), 0) << "the read that reached the end leaves the flag clear";
        EXPECT_EQ(ReadArchiveStream(&s, buf, 1), 0u);
        // The end flag is set only by a read that returns nothing.
        EXPECT_EQ(EofArchiveStream(&s), -1);
        // Whence 2 counts from the end. A position past the end clamps to the size, 13, and clears
        // the end flag.
        EXPECT_EQ(SeekArchiveStream(&s, 10, 2), 0);
        EXPECT_EQ(TellArchiveStream(&s), 13);
        EXPECT_EQ(EofArchiveStream(&s), 0);
        // Whence 1 counts from the current position; 13 minus 20 clamps to 0.
        EXPECT_EQ(SeekArchiveStream(&s, -20, 1), 0);
        EXPECT_EQ(TellArchiveStream(&s), 0);
        // Whence 0 counts from the start; offset 6 of "hello archive" is where "archive" begins.
        EXPECT_EQ(SeekArchiveStream(&s, 6, 0), 0);
        EXPECT_EQ(ReadArchiveStream(&s, buf, 7), 7u);
        EXPECT_EQ(memcmp(buf, "archive", 7), 0);
        CloseArchiveStream(&s);
        // A zero-length entry opens, and its first read sets the end flag.
        ASSERT_EQ(OpenArchiveStream(&s, &rec, "Data\\empty", 1), 0);
        EXPECT_EQ(ReadArchiveStream(&s, buf, 1), 0u);
        EXPECT_EQ(EofArchiveStream(&s), -1);
        CloseArchiveStream(&s);
        // A folder cannot be opened as a stream.
        EXPECT_EQ(OpenArchiveStream(&s, &rec, "Data", 0), -1);
        CloseArchiveRecord(&rec);
    }
}

std::vector<std::string> SearchNames(ARCHIVEREC *rec, const char *pattern) {
    std::vector<std::string> names;
    FILEFINDINFO info;
    // A successful start fills info with the first match; ARCHIVE_SEARCH_NONE means nothing
    // matched.
    ENTRYSEARCH *s = BeginArchiveSearch(rec, pattern, &info);
    if (s == ARCHIVE_SEARCH_NONE) return names;
    // The search has already moved past its first match.
    names.push_back(info.name);
    while (NextArchiveSearchMatch(s, &info) == 0) {
        names.push_back(info.name);
        // NextArchiveSearchMatch fills info, and the caller steps past that match by advancing
        // next.
        s->next++;
    }
    // The search object is freed with FreeMemBlock.
    FreeMemBlock(s);
    return names;
}

TEST_F(Archive, SearchesAndWildcards) {
    Bytes image = BuildKlaImage(SampleTree(), {});
    ARCHIVEREC rec;
    ClearArchive(&rec);
    ASSERT_EQ(OpenArchiveImage(&rec, image.data(), image.size(), nullptr), 0);
    using V = std::vector<std::string>;
    // Names come back in table order. A subfolder also lists "." and "..", while the root lists
    // "." only.
    EXPECT_EQ(SearchNames(&rec, "data\\*"), (V{".", "..", "a.bin", "Sub", "empty"}));
    EXPECT_EQ(SearchNames(&rec, "*"), (V{".", "readme.txt", "Data", kSjisName, "abcd"}));
    EXPECT_EQ(SearchNames(&rec, "*.TXT"), (V{"readme.txt", kSjisName}));
    EXPECT_EQ(SearchNames(&rec, "data\\sub\\x.*"), (V{"x.png"}));
    EXPECT_EQ(SearchNames(&rec, "nothing\\*"), V{});
    EXPECT_EQ(SearchNames(&rec, "*.zzz"), V{});

    FILEFINDINFO info;
    ENTRYSEARCH *s = BeginArchiveSearch(&rec, "Data\\a.bin", &info);
    ASSERT_NE(s, ARCHIVE_SEARCH_NONE);
    EXPECT_EQ(info.directory, 0);
    EXPECT_EQ(info.sizeLow, 5000u);
    EXPECT_EQ(info.sizeHigh, 0u);
    FreeMemBlock(s);
    s = BeginArchiveSearch(&rec, "SUB", &info);
    // A pattern without a folder part searches only the current folder, here the root.
    EXPECT_EQ(s, ARCHIVE_SEARCH_NONE) << "SUB lies in Data, not in the root";
    ReleaseArchive(&rec);

    const struct {
        const char *name, *pattern;
        int result;
    } cases[] = {
        // clang-format off
        {"A.TXT", "*.TXT", 0},  {"A.B.TXT", "*.TXT", -1}, {"ABC", "ABC*", -1}, {"ABCD", "ABC*", 0},
        {"AXB", "A?B", 0},      {"AB", "A?B", -1},        {"ABC", "ABC", 0},   {"ABC", "AB", -1},
        {"ABC", "**C", 0},      {"X\x83\x5cY", "X\x83\x5c?", 0}, {"X\x83\x5dY", "X\x83\x5c?", -1},
        {"ABC", "*", 0},        {"", "*", -1},
        // clang-format on
    };
    // As the cases show, a star matches no empty run ("ABC" against "ABC*", "" against "*") and
    // "*.TXT" does not match "A.B.TXT". A Shift-JIS pair ending in 0x5C must match byte for byte,
    // and "?" matches the single Y.
    for (const auto &c : cases) EXPECT_EQ(MatchWildcard(c.name, c.pattern), c.result) << c.name << " ~ " << c.pattern;

    char name[64], folder[64];
    // The split is at the last separator, / or \; the 0x5C inside the pair does not count, and the
    // folder part keeps its own backslash.
    SplitArchivePath(name, folder, "A\\B/\x83\x5c.X");
    EXPECT_STREQ(name, "\x83\x5c.X");
    EXPECT_STREQ(folder, "A\\B");
}

// ---- lookups through the name index ----------------------------------------------------

// Looks a path up with the archive's index and again with the index set aside, so that the
// folders are walked entry by entry; both must find the same entry (or none).
void ExpectIndexAgreesWithWalk(ARCHIVEREC *rec, const std::string &path) {
    ARCHIVEENTRY indexed, walked;
    // Both results are zeroed so that a failed lookup leaves equal bytes and the whole-struct
    // comparison stays meaningful.
    memset(&indexed, 0, sizeof indexed);
    memset(&walked, 0, sizeof walked);
    uint32_t start = rec->currentDir;
    int a = FindArchiveEntry(rec, path.c_str(), &indexed);
    // ChangeArchiveDir moves the current folder, so it is put back before the second pass, which
    // must start from the same folder.
    int aDir = ChangeArchiveDir(rec, path.c_str());
    uint32_t aAt = rec->currentDir;
    rec->currentDir = start;
    ARCHIVEINDEX *index = rec->index;
    // A null index makes both lookups walk the folders entry by entry.
    rec->index = nullptr;
    int b = FindArchiveEntry(rec, path.c_str(), &walked);
    int bDir = ChangeArchiveDir(rec, path.c_str());
    uint32_t bAt = rec->currentDir;
    // The index pointer is restored so that the record still owns it and frees it on close.
    rec->index = index;
    rec->currentDir = start;
    EXPECT_EQ(a, b) << path;
    EXPECT_EQ(memcmp(&indexed, &walked, sizeof indexed), 0) << path;
    EXPECT_EQ(aDir, bDir) << path;
    EXPECT_EQ(aAt, bAt) << path;
}

std::string Lower(std::string s) {
    // Only ASCII letters are changed, one byte at a time.
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return s;
}

std::string Upper(std::string s) {
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return s;
}

// A folder of 10,000 files among names that look alike: case, Shift-JIS pairs whose second byte
// is a letter or a backslash, a name twice in one folder, a file and a folder of one name.
TEST_F(Archive, IndexedLookupsFindWhatTheWalkFindsComparingFewNames) {
    const int kBig = 10000;
    std::vector<KlaNode> big;
    for (int i = 0; i < kBig; i++) {
        char name[32];
        snprintf(name, sizeof name, "File%05d.Bin", i);
        // File i holds 1 + i % 7 bytes, each equal to i's low byte, so size and content identify
        // the entry.
        big.push_back(KlaFile(name, Bytes(1 + i % 7, (uint8_t)i)));
    }
    big.push_back(KlaFile("dup.txt", "first"));
    big.push_back(KlaFile("DUP.TXT", "second"));
    big.push_back(KlaFile("same", "a file"));
    big.push_back(KlaFolder("Same", {KlaFile("in.txt", "inside")}));
    big.push_back(KlaFile("\x82\x61\x82\x62.txt", "fullwidth ab"));  // ａｂ: 0x61 and 0x62 stay as they are
    big.push_back(KlaFile(kSjisName, "trail byte 0x5C"));
    big.push_back(
        KlaFolder("Inner", {KlaFolder("Deep", {KlaFile("leaf.txt", "leaf"), KlaFile(kSjisName, "deep sjis")})}));
    KlaNode tree = KlaFolder("", {KlaFolder("Big", big), KlaFile("top.txt", "top"), KlaFolder("Empty", {})});
    ASSERT_TRUE(WriteKlaFile(host / "big.kla", tree, {}));
    ARCHIVEREC rec;
    ClearArchive(&rec);
    ASSERT_EQ(OpenArchiveFile(&rec, "big.kla", nullptr), 0);
    // An archive this large is opened with a name index, and the comparisons below depend on it.
    ASSERT_NE(rec.index, nullptr);

    std::vector<std::string> paths = {
        // clang-format off
        "top.txt", "TOP.TXT", "Top.Txt", "\\top.txt", "/top.txt", "Empty", "Empty\\x", "Big", "big\\", "Big\\dup.txt",
        "big\\Dup.Txt", "Big\\same", "Big\\SAME\\in.txt", "Big\\same\\IN.TXT", "Big\\in.txt",
        "big\\\x82\x61\x82\x62.txt", "big\\\x82\x41\x82\x42.txt", std::string("big\\") + kSjisName,
        std::string("BIG\\INNER\\DEEP\\") + kSjisName, "Big\\Inner\\Deep\\LEAF.TXT", "Big\\Inner\\leaf.txt",
        "Big\\Inner\\Deep", "Big\\File10000.Bin", "Big\\File0000.Bin", "Big\\File00001.Bi", "Big\\File00001.Bin\\x",
        "Nothing\\File00001.Bin", "File00001.Bin", "Big\\..\\top.txt", "Big\\.\\top.txt", "..", "\\", ".",
        // clang-format on
    };
    // Every 97th file, 104 in all, is tried in mixed, lower and upper case.
    for (int i = 0; i < kBig; i += 97) {
        char name[32];
        snprintf(name, sizeof name, "Big\\File%05d.Bin", i);
        paths.push_back(name);
        paths.push_back(Lower(name));
        paths.push_back(Upper(name));
    }
    for (const std::string &path : paths) ExpectIndexAgreesWithWalk(&rec, path);
    // The same from inside a folder, where paths without a separator are looked up.
    ASSERT_EQ(ChangeArchiveDir(&rec, "big"), 0);
    // Bare names and ".." are looked up relative to Big.
    for (const char *path : {"dup.txt", "File09999.Bin", "file00000.bin", "Same", "same", "Same\\in.txt", "..", "x"})
        ExpectIndexAgreesWithWalk(&rec, path);
    ChangeArchiveDir(&rec, "\\");

    // What the walk finds is what was meant: the first of two equal names, the file or the
    // folder as asked, Shift-JIS pairs compared as they are.
    const std::map<std::string, Bytes> expected = {
        {"big\\DUP.txt", Bytes{'f', 'i', 'r', 's', 't'}},
        {"big\\SAME\\in.txt", Bytes{'i', 'n', 's', 'i', 'd', 'e'}},
        {"big\\\x82\x61\x82\x62.TXT", Bytes{'f', 'u', 'l', 'l', 'w', 'i', 'd', 't', 'h', ' ', 'a', 'b'}},
        {"BIG\\File04321.bin", Bytes(1 + 4321 % 7, (uint8_t)4321)},
    };
    for (const auto &[path, data] : expected) EXPECT_EQ(ReadEntry(&rec, path, 0), data) << path;
    ARCHIVEENTRY e;
    // The trail bytes 0x41 and 0x61 differ, and pairs are not case-folded.
    EXPECT_EQ(FindArchiveEntry(&rec, "big\\\x82\x41\x82\x42.txt", &e), -1) << "ＡＢ is not ａｂ";
    // A path's last component is entered as a folder first; alone it names the file.
    EXPECT_EQ(FindArchiveEntry(&rec, "big\\same", &e), -1);
    ASSERT_EQ(ChangeArchiveDir(&rec, "big"), 0);
    EXPECT_EQ(ReadEntry(&rec, "same", 0), (Bytes{'a', ' ', 'f', 'i', 'l', 'e'}));
    ChangeArchiveDir(&rec, "\\");

    // Work: a lookup compares about one name per path component, whatever the folder's size.
    rec.namesCompared = 0;
    int lookups = 0;
    // This makes 1429 lookups of two components each, so the bound allows at most 4287 comparisons
    // in all.
    for (int i = 0; i < kBig; i += 7, lookups++) {
        char name[32];
        snprintf(name, sizeof name, "Big\\file%05d.bin", i);
        ASSERT_EQ(FindArchiveEntry(&rec, name, &e), 0) << name;
        EXPECT_EQ(e.size, (uint32_t)(1 + i % 7));
    }
    EXPECT_LE(rec.namesCompared, (uint64_t)lookups * 3) << "names compared in " << lookups << " lookups";
    rec.namesCompared = 0;
    EXPECT_EQ(FindArchiveEntry(&rec, "Big\\missing.bin", &e), -1);
    // A miss costs no more than a hit: at most 3 comparisons for one path.
    EXPECT_LE(rec.namesCompared, 3u) << "a missing name too";
    CloseArchiveRecord(&rec);
}

// ---- damaged archives ------------------------------------------------------------------

uint32_t Get32(const Bytes &b, size_t at) {
    // Fields are little-endian 32-bit words.
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}
void Set32(Bytes &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = (uint8_t)(v >> (8 * i));
}

// Offsets into the unscrambled sample image (version 2: 44-byte entries). Entries in table
// order: 0 readme.txt, 1 Data, 2 the Shift-JIS file, 3 abcd, 4 a.bin, 5 Sub, 6 empty, 7 f,
// 8 x.png. Folders: 0 root, 1 Data, 2 abcd, 3 Sub.
struct Plain {
    // The unscrambled image, whose header words hold: at 4 the header block's size, at 8 the data
    // area, at 12 the block's start, and at 16 and 20 the file and folder tables' offsets within
    // the block.
    Bytes b;
    size_t Block() const { return Get32(b, 12); }
    // Entry fields used below: +0 name offset in the block, +32 data offset or folder record, +36
    // size, +40 packed size or ARCHIVE_STORED. Example: Entry(8) is Block() plus the table offset
    // plus 352.
    size_t Entry(int i) const { return Block() + Get32(b, 16) + (size_t)i * 44; }
    // Folder records are 16 bytes: +4 parent, +8 entry count, +12 first entry. Dir(1) sits 16
    // bytes into the table, which is why writing 16 as its parent points it at itself.
    size_t Dir(int d) const { return Block() + Get32(b, 20) + (size_t)d * 16; }
};

// OpenFails requires the open to return -1, and SomeEntriesFail requires at least one entry open
// to fail. Any requires only the checks that run for every case.
enum Outcome { OpenFails, SomeEntriesFail, Any };

struct Damage {
    const char *what;
    Outcome outcome;
    // Edits the unscrambled image; the harness scrambles it again before opening.
    std::function<void(Plain &)> apply;
};

TEST_F(Archive, DamagedArchivesFailCleanly) {
    const Damage damages[] = {
        {"shorter than the head", OpenFails, [](Plain &p) { p.b.resize(20); }},
        {"empty", OpenFails, [](Plain &p) { p.b.clear(); }},
        {"cut in the header block", OpenFails, [](Plain &p) { p.b.resize(p.b.size() > 30 ? p.b.size() - 30 : 0); }},
        {"header block too large", OpenFails, [](Plain &p) { Set32(p.b, 4, 0x7FFFFFF0u); }},
        {"header block beyond the end", OpenFails, [](Plain &p) { Set32(p.b, 12, 0xFFFFFFF0u); }},
        {"file table beyond the block", Any, [](Plain &p) { Set32(p.b, 16, 0xFFFFFF00u); }},
        {"dir table beyond the block", OpenFails, [](Plain &p) { Set32(p.b, 20, Get32(p.b, 4) - 8); }},
        {"data area beyond the end", OpenFails, [](Plain &p) { Set32(p.b, 8, 0xFFFFFFF0u); }},
        {"data area moved", SomeEntriesFail, [](Plain &p) { Set32(p.b, 8, (uint32_t)p.b.size() - 10); }},
        {"root with a huge count", OpenFails, [](Plain &p) { Set32(p.b, p.Dir(0) + 8, 0x10000000u); }},
        {"root entries beyond the block", OpenFails, [](Plain &p) { Set32(p.b, p.Dir(0) + 12, 0xFFFFFFF0u); }},
        {"folder with a huge count", SomeEntriesFail, [](Plain &p) { Set32(p.b, p.Dir(1) + 8, 0x7FFFFFFFu); }},
        {"folder record beyond the table", SomeEntriesFail, [](Plain &p) { Set32(p.b, p.Entry(1) + 32, 0x00FFFFF0u); }},
        {"parent points to itself", Any, [](Plain &p) { Set32(p.b, p.Dir(1) + 4, 16); }},
        {"parent beyond the table", Any, [](Plain &p) { Set32(p.b, p.Dir(3) + 4, 0x7FFFFFF0u); }},
        {"name offset beyond the block", SomeEntriesFail, [](Plain &p) { Set32(p.b, p.Entry(0), 0xFFFFFFF0u); }},
        {"name word count huge", SomeEntriesFail,
         [](Plain &p) {
             // Overwrites the first two bytes of entry 0's stored name, which the case's name
             // calls the word count.
             size_t n = p.Block() + Get32(p.b, p.Entry(0));
             p.b[n] = 0xFF;
             p.b[n + 1] = 0xFF;
         }},
        {"stored name without its end", Any,
         [](Plain &p) {
             size_t end = p.Block() + Get32(p.b, 16);  // the name table ends where the file table starts
             // The last four bytes of the name table become 'z', so the final stored name has no
             // zero after it.
             p.b[end - 1] = 'z';
             p.b[end - 2] = 'z';
             p.b[end - 3] = 'z';
             p.b[end - 4] = 'z';
         }},
        {"entry data beyond the end", SomeEntriesFail, [](Plain &p) { Set32(p.b, p.Entry(4) + 32, 0x7FFFFFF0u); }},
        {"entry size beyond the end", SomeEntriesFail, [](Plain &p) { Set32(p.b, p.Entry(4) + 36, 0x7FFFFFF0u); }},
        {"entry size above 2 GB", SomeEntriesFail, [](Plain &p) { Set32(p.b, p.Entry(6) + 36, 0x90000000u); }},
        {"packed size below the block head", SomeEntriesFail, [](Plain &p) { Set32(p.b, p.Entry(4) + 40, 5); }},
        {"packed size beyond the end", SomeEntriesFail, [](Plain &p) { Set32(p.b, p.Entry(4) + 40, 0x7FFFFFF0u); }},
        {"unpacked size unlike the block's", SomeEntriesFail, [](Plain &p) { Set32(p.b, p.Entry(8) + 36, 69999); }},
        {"block head claims more", SomeEntriesFail,
         [](Plain &p) { Set32(p.b, Get32(p.b, 8) + Get32(p.b, p.Entry(8) + 32), 80000); }},
        // The head's size is more than its packed bytes can expand to: refused before any
        // buffer of that size is asked for.
        {"block and entry claim 1.8 GB", SomeEntriesFail,
         [](Plain &p) {
             // Entry size and block head agree, so the only thing to refuse is a size the packed
             // bytes cannot reach.
             Set32(p.b, p.Entry(8) + 36, 1800000000u);
             Set32(p.b, Get32(p.b, 8) + Get32(p.b, p.Entry(8) + 32), 1800000000u);
         }},
        {"block tokens damaged", Any,
         [](Plain &p) {
             // A block starts at the data area plus the entry's data offset; from byte 9 to the
             // packed end, every seventh byte is overwritten with byte 8.
             size_t at = Get32(p.b, 8) + Get32(p.b, p.Entry(8) + 32);
             for (size_t i = at + 9; i < at + Get32(p.b, p.Entry(8) + 40); i += 7) p.b[i] = p.b[at + 8];
         }},
        {"stored entry said to be packed", SomeEntriesFail, [](Plain &p) { Set32(p.b, p.Entry(0) + 40, 13); }},
    };
    std::map<std::string, Bytes> files;
    CollectFiles(SampleTree(), "", &files);
    uint8_t key[ARCHIVE_KEY_SIZE];
    BuildArchiveKey(nullptr, key);
    for (const Damage &d : damages) {
        KlaOptions o;
        o.pack = KlaPack::WhenSmaller;
        // Each case starts from a fresh image, so damage never carries over from one case to the
        // next.
        Plain p{BuildKlaImage(SampleTree(), o)};
        XorArchiveData(p.b.size(), p.b.data(), 0, key);
        // The packed-block cases need x.png to be a real packed block.
        ASSERT_EQ(Get32(p.b, p.Entry(8) + 40) == ARCHIVE_STORED, false) << "x.png is packed";
        d.apply(p);
        XorArchiveData(p.b.size(), p.b.data(), 0, key);
        WriteHostFile(host / "d.kla", p.b);
        // Each damaged archive is opened twice: from memory (0) and from the written file (1).
        for (int fromFile = 0; fromFile < 2; fromFile++) {
            // An exact-size copy, so that the sanitizers see any read past it.
            Bytes image = p.b;
            ARCHIVEREC rec;
            ClearArchive(&rec);
            int damaged = 0;
            // The file open also reports through damaged whether it refused an existing file.
            int opened = fromFile ? OpenArchiveFileTellingDamage(&rec, "d.kla", nullptr, &damaged)
                                  : OpenArchiveImage(&rec, image.data(), image.size(), nullptr);
            if (d.outcome == OpenFails) {
                EXPECT_EQ(opened, -1) << d.what;
                // A refused image must be returned scrambled as given.
                if (!fromFile) { EXPECT_EQ(image, p.b) << d.what << ": the image is given back"; }
            }
            // A file that is there and is refused is a damaged archive, never a missing one.
            if (fromFile && opened != 0) { EXPECT_EQ(damaged, 1) << d.what; }
            // Lookups and reads run only on archives that opened.
            if (opened != 0) continue;
            for (const auto &[path, data] : files) {
                ExpectIndexAgreesWithWalk(&rec, path);
                ExpectIndexAgreesWithWalk(&rec, Lower(path));
            }
            int failures = 0;
            for (const auto &[path, data] : files) {
                // Asynchronous reads are tried only for the file-backed record.
                for (int async = 0; async < 1 + fromFile; async++) {
                    ENTRYSTREAM s;
                    if (OpenArchiveStream(&s, &rec, path.c_str(), async) != 0) {
                        failures++;
                        continue;
                    }
                    // 100000 bytes is more than the largest entry, x.png at 70000, so one read
                    // covers each entry.
                    Bytes buf(100000);
                    size_t n = ReadArchiveStream(&s, buf.data(), buf.size());
                    while (PollArchiveStream(&s) == 0) Sleep(0);
                    EXPECT_LE(n, buf.size());
                    CloseArchiveStream(&s);
                }
            }
            // These walks follow parent and folder links, including any that were damaged.
            for (const char *walk : {"Data\\Sub", "..", "..", "..", "\\", "abcd\\..\\Data"})
                ChangeArchiveDir(&rec, walk);
            for (const char *pattern : {"*", "Data\\*", "Data\\Sub\\*", "abcd\\*"}) SearchNames(&rec, pattern);
            if (d.outcome == SomeEntriesFail) {
                EXPECT_GT(failures, 0) << d.what << (fromFile ? " (file)" : " (memory)");
            }
            CloseArchiveRecord(&rec);
            // Nothing asks for more memory than the archive's data could fill.
            EXPECT_LT(PlatformTestTakeLargestHeapRequest(), (size_t)1 << 24) << d.what;
        }
    }
}

}  // namespace
