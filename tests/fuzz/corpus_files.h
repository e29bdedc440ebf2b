// What the corpus writers share: the folder named on the command line, and a file written there.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The FOLDER argument, made if missing; empty (with the usage printed) when the arguments are not
// one folder.
inline std::filesystem::path CorpusFolder(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return {};
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(folder);
    return folder;
}

// Bytes (a byte vector or a string) as the file NAME in FOLDER.
template <class Data = std::vector<uint8_t>>
void WriteCorpusFile(const std::filesystem::path &folder, const std::string &name, const Data &bytes) {
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), (long)bytes.size());
}
