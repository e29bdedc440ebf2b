// Plain disk files: the disk set of the file-function table. A file opened with the use-cache or
// the asynchronous flag is served by a worker thread: a thread of its own with a 128 KB read-ahead
// cache when the cache is asked for, else one of a few shared workers; the caller and the worker
// hand over through two manual events and request counts.
//
// An asynchronous read of at most DISKFILE_LEFT_BYTES on a file without a cache is not handed
// over: waking a worker (often on another core) and its going back to sleep cost about what
// reading that much does. The request waits in the command block, and the caller's next look at
// the file (its idle check, or any call that waits for the file) reads it on the caller's thread,
// unless a worker that was awake took it first. The read still returns at once, and the data is
// complete once the idle check gives 1.
//
// Positions are ints (the size is taken at open). A position at or past the size reads as the
// end of the data; a seek to a negative position fails.
#pragma once

#include "library/base/stream.h"
#include "platform/kernel32/kernel32.h"

#include <atomic>
#include <cstdint>

#define DISKFILE_CACHE_SIZE 131072
#define DISKFILE_NAME_SIZE 260
// Files the disk set's table form keeps open at once, and its handles' marks.
#define DISKFILE_SET_FILES 512
#define DISKFILE_SET_FLAG 0xE0000000u
#define DISKFILE_SET_SLOT 0x0FFFFFFFu
#define DISKFILE_LEFT_BYTES (256 * 1024)

// Commands of the worker thread.
enum {
    DISKCMD_OPEN = 0,
    DISKCMD_CLOSE = 1,
    DISKCMD_READ = 2,
    DISKCMD_SEEK = 3,
    DISKCMD_QUIT = 4,
};

struct FILEWORKER;

struct DISKFILE {
    HANDLE file;  // plain mode
    int threadMode;
    int useCache;
    int async;
    int endFlag;
    int position;
    int size;
    DWORD threadId;
    HANDLE thread;
    HANDLE threadFile;    // the worker's own handle
    HANDLE requestEvent;  // manual, initially clear
    HANDLE idleEvent;     // manual, initially set
    int command;
    int threadEnded;
    int openFailed;
    char name[DISKFILE_NAME_SIZE];
    // read request; the worker writes the bytes actually read back into readBytes
    void *readBuffer;
    int readPosition;
    int readBytes;
    // seek request
    int seekPosition;
    // read-ahead cache
    BYTE *cache;
    int cachePosition;
    int cacheValid;
    // Requests sent, the last one taken to be served (by a worker or the caller), and the last
    // one finished, so that the idle check reads words instead of the event's state.
    std::atomic<uint32_t> requestsSent;
    std::atomic<uint32_t> requestsTaken;
    std::atomic<uint32_t> requestsDone;
    int leftForCaller;   // the pending request was not handed over (the caller's side only)
    FILEWORKER *worker;  // the shared worker serving the file, or null for a thread of its own
};

DISKFILE *DiskFileOpen(const char *path, int useCache, int reserved, int async);
int DiskFileClose(DISKFILE *file);
int DiskFileTell(DISKFILE *file);
int DiskFileSeek(DISKFILE *file, int offset, int origin);
int DiskFileRead(void *buffer, size_t elemSize, size_t count, DISKFILE *file);
// Reads up to `bytes` at the position and waits until they are in, also on an asynchronous
// file; the bytes really read.
int DiskFileReadWait(void *buffer, int bytes, DISKFILE *file);
int DiskFileEof(DISKFILE *file);
int DiskFileIsIdle(DISKFILE *file);
int DiskChangeDir(const char *path);  // 0 / -1
int DiskGetDir(char *buffer);         // FILE_DIR_BUFFER bytes; 0 / -1
uintptr_t DiskFindFirst(const char *pattern, FILEFINDINFO *out);
int DiskFindNext(uintptr_t search, FILEFINDINFO *out);
int DiskFindClose(uintptr_t search);

// The disk set in file-function table form. Its handles name slots of a table of its own (the
// slot OR DISKFILE_SET_FLAG), so that a closed file's handle gives -1.
const FILEFUNCS *GetDiskFileFuncs();
// Closes every file the table form has open (the library's end).
void CloseDiskSetFiles();
