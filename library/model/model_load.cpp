// LoadModel: a model file read whole, offered to the readers in turn, its base's buffers built
// and one model made from it.
#include "library/base/component_links.h"
#include "library/base/log.h"
#include "library/base/memory.h"
#include "library/base/path.h"
#include "library/base/pathchar.h"
#include "library/base/stream.h"
#include "library/model/model.h"
#include "library/model/model_base.h"
#include "library/model/model_buffers.h"
#include "library/model/model_readers.h"

#include <cstring>

// Readers are offered the file in this order, and LoadModel stops at the first that returns a base
// handle of 0 or more. A null entry is skipped.
MODELREADERFUNC g_modelReaders[MODEL_READER_COUNT] = {ReadMV1File, ReadMqoModel, ReadXModel, ReadPmdModel};

// Fills name with the part after the last separator or colon, and stem with that name cut at its
// first dot ("a.b.x" gives "a"). Fills folder with the full path of the part before. Returns -1
// when a part would not fit PATH_BUFFER_SIZE, otherwise what the folder call returns; the caller
// treats anything but 0 as failure.
int SplitModelPath(const char *path, char *name, char *stem, char *folder) {
    int last = -1;
    for (int i = 0; path[i] != '\0';) {
        if (IsPathSeparator(path[i]) || path[i] == ':') last = i;
        // Stepping by PathCharLength tests only the first byte of each character it reports.
        i += PathCharLength(path + i);
    }
    const char *file = path + last + 1;
    if (std::strlen(file) >= PATH_BUFFER_SIZE) return -1;
    std::strcpy(name, file);
    std::strcpy(stem, file);
    if (char *dot = std::strchr(stem, '.')) *dot = '\0';
    if (last < 0) return GetDataFileDir(folder);
    // A drive prefix keeps its ":" and a separator right after it.
    int keep = last;
    // "C:m.x" has last 1 and keeps "C:"; "C:\m.x" has last 2 and keeps "C:\"; "dir\m.x" keeps
    // "dir" without its separator.
    if (path[last] == ':' || (last > 0 && path[last - 1] == ':')) keep = last + 1;
    if (keep >= PATH_BUFFER_SIZE) return -1;
    char part[PATH_BUFFER_SIZE];
    std::memcpy(part, path, (size_t)keep);
    part[keep] = '\0';
    return BuildFullPath(part, folder, nullptr);
}

int LoadModel(const char *path) {
    if (!CheckComponentLinked(COMPONENT_MODEL)) return -1;
    if (!path) return WriteLog("モデルファイル名が NULL です in LoadModel\n");
    // The model system starts only with a 3D device (not on the software renderer).
    if (!g_modelSystem.started) return WriteLogFmt("３Ｄデバイスが無いのでモデルファイル %s は読み込めません", path);
    char name[PATH_BUFFER_SIZE], stem[PATH_BUFFER_SIZE], folder[PATH_BUFFER_SIZE];
    if (SplitModelPath(path, name, stem, folder) != 0)
        return WriteLogFmt("モデルファイル %s が読み込めませんでした", path);

    const uintptr_t file = OpenDataFile(path, 0, 0, 0);
    if (!file) return WriteLogFmt("モデルファイル %s が読み込めませんでした", path);
    // The size comes from seeking to the end and reading the position back; the file is then
    // rewound for the read.
    SeekDataFile(file, 0, 2);
    const int size = TellDataFile(file);
    SeekDataFile(file, 0, 0);
    // One byte more than the file, so the image can end with a zero byte after the data. A
    // negative size allocates nothing and is reported as a memory failure.
    auto *image = size >= 0 ? static_cast<uint8_t *>(AllocMemBlock((size_t)size + 1, nullptr, -1)) : nullptr;
    if (!image) {
        CloseDataFile(file);
        return WriteLogFmt("モデルファイル %s のデータを格納するメモリ領域の確保に失敗しました", path);
    }
    // An empty file reads nothing and counts as read, so it still goes to the readers.
    const int read = size > 0 ? ReadDataFile(image, (size_t)size, 1, file) : 1;
    CloseDataFile(file);
    image[size] = 0;
    if (read != 1) {
        FreeMemBlock(image);
        return WriteLogFmt("モデルファイル %s が読み込めませんでした", path);
    }

    int base = -1;
    for (int i = 0; i < MODEL_READER_COUNT && base < 0; ++i)
        if (g_modelReaders[i]) base = g_modelReaders[i](image, size, path, stem, folder);
    // The image is freed whatever the outcome, so a base a reader built must not point into it.
    FreeMemBlock(image);
    // A reader that knows its kind logged what it found wrong; this names the file either way.
    if (base < 0 && size == 0) return WriteLogFmt("モデルファイル %s は空です ( 0 バイト )", path);
    if (base < 0)
        return WriteLogFmt(
            "モデルファイル %s は対応している形式 ( MV1 / MQO / X / PMD ) のどれとしても読み込めませんでした", path);

    // Past this point a failure releases the base, and a failed conversion also deletes the new
    // model slot.
    BuildModelBaseVertexBuffers(base);
    const int model = AddModelSlot();
    if (model == -1) {
        WriteLogFmt("モデルファイル %s のモデルハンドルの作成に失敗しました", path);
        ReleaseModelBase(base);
        return -1;
    }
    if (CreateModelFromBase(model, base) != 0) {
        WriteLogFmt("モデルファイル %s のモデル基本データからモデルデータへの変換に失敗しました", path);
        ReleaseModelBase(base);
        DeleteModel(model);
        return -1;
    }
    return model;
}
