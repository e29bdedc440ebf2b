// kla-pack: writes a KLA archive from a folder.
//   kla-pack [--version N] [--pack | --pack-all] [--key STRING] [--second-key] FOLDER ARCHIVE
// The files are read a piece at a time, so memory stays small whatever their sizes; an archive
// the library could not read (past 2 GiB) is refused with the reason, and a failed or interrupted
// pack leaves ARCHIVE as it was.
#include "tools/kla/kla_writer.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

// Interrupted: the archive being written is only a temporary beside its final name; remove it
// and end as the signal would have.
static void RemovePartialArchive(int signalNumber) {
    const char *pending = KlaPendingTemporary();
    if (pending[0] != '\0') unlink(pending);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

static int Usage() {
    fprintf(stderr,
            "usage: kla-pack [--version 0-3] [--pack | --pack-all] [--key STRING] [--second-key] FOLDER ARCHIVE\n"
            "  --pack      LZ-pack entries that get smaller (version 2 and later)\n"
            "  --pack-all  LZ-pack every file entry\n");
    return 2;
}

int main(int argc, char **argv) {
    KlaOptions options;
    const char *folder = nullptr, *archive = nullptr;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--version" && i + 1 < argc) options.version = atoi(argv[++i]);
        else if (a == "--pack") options.pack = KlaPack::WhenSmaller;
        else if (a == "--pack-all") options.pack = KlaPack::Always;
        else if (a == "--key" && i + 1 < argc) options.keyString = argv[++i];
        else if (a == "--second-key") options.secondKey = true;
        else if (a.rfind("--", 0) == 0) return Usage();
        else if (folder == nullptr) folder = argv[i];
        else if (archive == nullptr) archive = argv[i];
        else return Usage();
    }
    if (folder == nullptr || archive == nullptr || options.version < 0 || options.version > 3) return Usage();
    if (options.pack != KlaPack::None && options.version < 2) {
        fprintf(stderr, "kla-pack: version %d archives hold stored entries only\n", options.version);
        return 2;
    }
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        fprintf(stderr, "kla-pack: %s is not a folder\n", folder);
        return 1;
    }
    for (int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, RemovePartialArchive);
    try {
        std::string error;
        if (!WriteKlaFile(archive, ReadKlaFolder(folder), options, &error)) {
            fprintf(stderr, "kla-pack: %s\n", error.c_str());
            return 1;
        }
    } catch (const std::exception &e) {
        fprintf(stderr, "kla-pack: %s\n", e.what());
        return 1;
    }
    return 0;
}
