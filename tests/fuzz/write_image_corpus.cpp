// Writes the image fuzz drivers' corpus into a folder: every reader fixture whole, cut in half
// and with bytes changed, the tiny files that name gigantic pictures, and files no reader
// takes (refused at the magic check).
#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz/corpus_files.h"
#include "graphics/image_fixtures.h"

namespace {}  // namespace

int main(int argc, char **argv) {
    const std::filesystem::path folder = CorpusFolder(argc, argv);
    if (folder.empty()) return 2;
    int count = 0;
    for (const NamedFixture &f : AllImageFixtures()) {
        WriteCorpusFile(folder, f.name, f.bytes);
        WriteCorpusFile(folder, f.name + ".half", Bytes(f.bytes.begin(), f.bytes.begin() + (long)f.bytes.size() / 2));
        // A spread of single bytes inverted, header bytes first.
        for (size_t i = 0; i < f.bytes.size(); i += i < 32 ? 3 : f.bytes.size() / 8 + 1) {
            Bytes bad = f.bytes;
            bad[i] ^= 0xFF;
            WriteCorpusFile(folder, f.name + ".flip" + std::to_string(i), bad);
            ++count;
        }
        count += 2;
    }
    for (const NamedFixture &f : HugeHeaderFixtures()) {
        WriteCorpusFile(folder, f.name, f.bytes);
        ++count;
    }
    WriteCorpusFile(folder, "empty", {});
    WriteCorpusFile(folder, "text", Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    WriteCorpusFile(folder, "bm-only", Bytes{'B', 'M'});
    count += 3;
    std::printf("%d files written\n", count);
    return 0;
}
