// Writes KLA archives: a tree of folders and files laid out and scrambled exactly as the
// library's archive reader reads them. Used by tools/kla-pack, the tests and the benchmarks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct KlaNode {
    std::string name;  // as stored (its own case); bytes, Shift-JIS allowed
    bool directory = false;
    std::vector<uint8_t> data;      // files held in memory
    std::filesystem::path source;   // or a file on disk, read as the archive is written
    uint64_t sourceSize = 0;        // its size when the tree was read
    std::vector<KlaNode> children;  // folders
    uint64_t creationTime = 0;      // FILETIME ticks
    uint64_t writeTime = 0;
};

enum class KlaPack {
    None,         // every entry stored
    WhenSmaller,  // packed when the LZ block is smaller than the data
    Always,       // every file packed (version 2 and later)
};

struct KlaOptions {
    int version = 2;  // 0-3 are readable; below 2 every entry is stored
    KlaPack pack = KlaPack::None;
    std::string keyString;   // empty: no key string
    bool secondKey = false;  // scramble with the second key instead
};

// The largest archive, and so the largest entry, the library reads: its file positions are ints.
constexpr uint64_t kKlaMaxBytes = 0x7FFFFFFF;

// A folder tree as a KlaNode (the root's name is ignored); entries sorted by name. Files are
// not read here: the writer reads each one in pieces as it writes it.
KlaNode ReadKlaFolder(const std::filesystem::path &folder);
// The whole archive image, scrambled. Throws std::runtime_error for a tree the format or the
// library cannot hold (an entry or the archive past kKlaMaxBytes) or a file that cannot be read.
std::vector<uint8_t> BuildKlaImage(const KlaNode &root, const KlaOptions &options);
// Writes the archive to a temporary file beside `file`, a piece at a time (memory stays at a few
// tens of MB whatever the files' sizes), and renames it over `file` once it is whole. On any
// failure the temporary is removed, `file` is left as it was, and false is returned with the
// reason in `error`.
bool WriteKlaFile(const std::filesystem::path &file, const KlaNode &root, const KlaOptions &options,
                  std::string *error = nullptr);
// The temporary file a WriteKlaFile in progress writes, or "" (for a signal handler to remove).
const char *KlaPendingTemporary();

// Builders for tests.
KlaNode KlaFile(const std::string &name, std::vector<uint8_t> data);
KlaNode KlaFile(const std::string &name, const std::string &text);
KlaNode KlaFolder(const std::string &name, std::vector<KlaNode> children);
