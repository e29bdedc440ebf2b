/*
 * Starts the library once on demand and keeps the outcome in g_started, which FuzzerEnd clears so
 * that a later call can start it again. Every input file goes into one temporary folder, made on
 * the first write and removed at program exit. LoadAndDrawModel loads a model from such a path,
 * draws it and then deletes it.
 */
#include "tools/fuzz/fuzz_library.h"

#include "library/graphics/screen.h"
#include "library/model/model.h"
#include "tools/mv1write/mv1_writer.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace {

int g_started;  // 0 not yet, 1 running, -1 failed to start

struct Folder {
    std::filesystem::path path;
    Folder() {
        // The random number in the name keeps drivers that run at the same time out of each
        // other's folders.
        path = std::filesystem::temp_directory_path() / ("kelmor-fuzz-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

bool FuzzLibraryStarted() {
    // A failed start stays -1, so later inputs are skipped without retrying until FuzzerEnd sets
    // it back to 0.
    if (g_started == 0) {
        g_started = StartToolLibrary() ? 1 : -1;
        // If the library started but cannot take the back page as draw target, it is ended again
        // and counts as failed.
        if (g_started == 1 && SetDrawTarget(BACK_PAGE) != 0) {
            EndToolLibrary();
            g_started = -1;
        }
    }
    return g_started == 1;
}

extern "C" void FuzzerEnd() {
    if (g_started == 1) EndToolLibrary();
    g_started = 0;
}

std::string WriteFuzzFile(const char *name, const void *bytes, size_t size) {
    // A function-local static is built on the first call, and its destructor removes the folder at
    // program exit.
    static const Folder folder;
    const std::filesystem::path path = folder.path / name;
    std::ofstream(path, std::ios::binary).write(static_cast<const char *>(bytes), (std::streamsize)size);
    return path.string();
}

void LoadAndDrawModel(const std::string &path) {
    const int model = LoadModel(path.c_str());
    // When the load fails (-1), there is nothing to draw or delete.
    if (model == -1) return;
    SetModelScale(model, 40, 40, 40);
    SetModelPosition(model, 320, 240, 0);
    // A clear depth buffer, and both sides turned to the camera: culling keeps the faces of one.
    ClearDrawTarget();
    SetModelRotation(model, 0.5f, 0.7f, 0.1f);
    RenderModel(model);
    SetModelRotation(model, 0.5f, 0.7f + 3.1415927f, 0.1f);
    RenderModel(model);
    DeleteModel(model);
}
