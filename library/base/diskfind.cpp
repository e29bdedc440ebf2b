// File searches on the disk, for the disk set of the file-function table.
#include "library/base/diskfile.h"
#include "library/base/filefind.h"

#include <cstring>

// Zeroes the record first, so the name is always terminated: at most sizeof name - 1 bytes are
// copied, and a longer name is cut there. A null out is skipped, so a search can still advance
// without a record.
static void ToFileFindInfo(const WIN32_FIND_DATAA *data, FILEFINDINFO *out) {
    if (out == nullptr) return;
    memset(out, 0, sizeof *out);
    size_t length = strnlen(data->cFileName, sizeof out->name - 1);
    memcpy(out->name, data->cFileName, length);
    out->directory = (data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
    out->sizeLow = data->nFileSizeLow;
    out->sizeHigh = data->nFileSizeHigh;
    FileTimeToDateRec(&data->ftCreationTime, &out->creationTime);
    FileTimeToDateRec(&data->ftLastWriteTime, &out->writeTime);
}

// The platform's search handle is the search value itself; a failed search or one with no match
// gives FILE_SEARCH_NONE.
uintptr_t DiskFindFirst(const char *pattern, FILEFINDINFO *out) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) return FILE_SEARCH_NONE;
    ToFileFindInfo(&data, out);
    return (uintptr_t)find;
}

// FILE_SEARCH_NONE and 0 give -1 without a platform call, as does the end of the matches.
int DiskFindNext(uintptr_t search, FILEFINDINFO *out) {
    WIN32_FIND_DATAA data;
    if (search == FILE_SEARCH_NONE || search == 0 || !FindNextFileA((HANDLE)search, &data)) return -1;
    ToFileFindInfo(&data, out);
    return 0;
}

int DiskFindClose(uintptr_t search) {
    if (search == FILE_SEARCH_NONE || search == 0) return -1;
    return FindClose((HANDLE)search) ? 0 : -1;
}
