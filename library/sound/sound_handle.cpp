// Sound handles: the handle table, loading whole sounds into a ring of duplicate buffers,
// playing them in turn, stopping, the volume law and deletion.
#include <cmath>
#include <cstring>

#include "library/base/component_links.h"
#include "library/base/log.h"
#include "library/base/memory.h"
#include "library/base/pump.h"
#include "library/sound/sound.h"
#include "library/sound/sound_state.h"
#include "platform/kernel32/kernel32.h"

namespace {

// Type value in bits 27 and up of every handle; GetSoundRec refuses a handle whose bits 27 to 30
// hold anything else.
constexpr int kHandleType = 2;
// Flags for a plain sound's first buffer; when creation with them fails, CreateSoundBuffers tries
// again with kFallbackFlags.
constexpr DWORD kPlainFlags =
    DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;
// Without frequency control or global focus, for a device that refuses the fuller flag set.
constexpr DWORD kFallbackFlags = DSBCAPS_STATIC | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
// Stream buffers also ask for the more exact play cursor, since the refill depends on where
// playback is.
constexpr DWORD kStreamFlags = kPlainFlags | DSBCAPS_GETCURRENTPOSITION2;

// Slot in the low 16 bits, check id in bits 16 to 26, type above. Example: slot 5, check 3 gives
// (2 << 27) + 3 * 65536 + 5 = 268632069.
int MakeHandle(int slot, int check) { return (kHandleType << 27) + check * 65536 + slot; }

// The format is copied so its cbSize can be zeroed without changing the caller's; null when the
// device refuses the buffer.
IDirectSoundBuffer *CreateBuffer(const WAVEFORMATEX *format, int bytes, DWORD flags) {
    WAVEFORMATEX f = *format;
    f.cbSize = 0;
    DSBUFFERDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = flags;
    d.dwBufferBytes = (DWORD)bytes;
    d.lpwfxFormat = &f;
    IDirectSoundBuffer *b = nullptr;
    if (FAILED(g_sound.device->CreateSoundBuffer(&d, &b, nullptr))) return nullptr;
    return b;
}

// The PCM into every created buffer; 0 / -1 with the log line of the failed step.
int TransferPcm(SOUNDREC *rec, const uint8_t *pcm, int size) {
    // Each buffer is locked from offset 0 for `size` bytes, so `size` must not exceed the buffer
    // length it was created with.
    for (int i = 0; i < rec->bufferCount; i++) {
        IDirectSoundBuffer *b = rec->buffers[i].buffer;
        void *p1 = nullptr, *p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        if (FAILED(b->Lock(0, (DWORD)size, &p1, &n1, &p2, &n2, 0))) {
            WriteLog("サウンドデータの転送に失敗しました_1");
            return -1;
        }
        // Lock can hand the area back in two parts; the second part continues the PCM at pcm + n1.
        memcpy(p1, pcm, n1);
        if (p2 && n2) memcpy(p2, pcm + n1, n2);
        if (FAILED(b->Unlock(p1, n1, p2, n2))) {
            WriteLog("サウンドデータの転送に失敗しました_2");
            return -1;
        }
    }
    return 0;
}

// Walks the whole array rather than bufferCount, so every valid slot is released and reset to
// empty.
void ReleaseBuffers(SOUNDREC *rec) {
    for (SNDBUF &b : rec->buffers)
        if (b.valid) {
            b.buffer->Release();
            b = {0, nullptr};
        }
    rec->bufferCount = 0;
}

// LoadSoundFromMemory converts the whole sound into a block only on NOT_FOR_THE_BUFFER; the other
// two outcomes end the load.
enum FIRSTBUFFERLOAD { LOADED_INTO_BUFFER, NOT_FOR_THE_BUFFER, FIRST_BUFFER_FAILED };

// The whole sound decoded straight into its first buffer, where its length is known before it is
// decoded (PCM WAVE, Ogg Vorbis, MP3): no PCM block lies between the decoder and the buffer, and
// the duplicates share the first buffer's memory. A sound that decodes to another length than it
// claimed (an MP3 frame the codec gives nothing for, an Ogg Vorbis stream that holds more than
// its length says, damaged data) gets buffers of the length it has. NOT_FOR_THE_BUFFER: nothing
// decoded, no buffer made. FIRST_BUFFER_FAILED: with the log line of the failed step.
FIRSTBUFFERLOAD DecodeIntoFirstBuffer(SOUNDREC *rec, PCMCONV *conv, const WAVEFORMATEX &format, int count) {
    // Zero or less means the converter cannot tell the length beforehand, so the block path is
    // used instead.
    const int64_t known = GetKnownDecodedSize(conv);
    if (count <= 0 || known <= 0 || !SoundBufferFits(&format, known)) return NOT_FOR_THE_BUFFER;
    if (CreateSoundBuffers(rec, &format, (int)known, 0, count) != 0) return FIRST_BUFFER_FAILED;
    rec->format = format;
    rec->format.cbSize = 0;
    IDirectSoundBuffer *b = rec->buffers[0].buffer;
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    if (FAILED(b->Lock(0, (DWORD)known, &p1, &n1, &p2, &n2, 0))) {
        WriteLog("サウンドデータの転送に失敗しました_1");
        return FIRST_BUFFER_FAILED;
    }
    // Decodes at most `known` bytes into the locked area; size is what the converter actually
    // wrote.
    int size = ConvertWholeSoundInto(conv, p1, (int)known);
    // The whole-sound block of an Ogg Vorbis stream has room for a second more than it claims:
    // one byte more read tells whether it holds more.
    const int64_t room = GetConvertedSize(conv);
    uint8_t more = 0;
    // Only a sound that filled the buffer exactly, and whose converted room exceeds `known`, is
    // tested for more, by reading one extra byte.
    const bool longer = size == known && room > known && ReadConvertedData(conv, &more, 1) == 1;
    if (size == known && !longer) {
        if (FAILED(b->Unlock(p1, n1, p2, n2))) {
            WriteLog("サウンドデータの転送に失敗しました_2");
            return FIRST_BUFFER_FAILED;
        }
        return LOADED_INTO_BUFFER;
    }
    // Another length: the PCM (the first buffer's, with the rest of a longer stream after it in a
    // block) goes into buffers made for it.
    const uint8_t *pcm = (const uint8_t *)p1;
    uint8_t *block = nullptr;
    if (longer && (block = (uint8_t *)MEM_ALLOC((size_t)room)) != nullptr) {
        memcpy(block, p1, (size_t)size);
        block[size++] = more;
        const int rest = ReadConvertedData(conv, block + size, (int)(room - size));
        if (rest > 0) size += rest;
        pcm = block;
    }
    // The first buffers are set aside, not released, because pcm may still point into the locked
    // memory of buffer 0; clearing rec->buffers lets CreateSoundBuffers fill fresh slots.
    SNDBUF first[SOUND_MAX_BUFFERS];
    memcpy(first, rec->buffers, sizeof first);
    memset(rec->buffers, 0, sizeof rec->buffers);
    rec->bufferCount = 0;
    int result = -1;
    if (longer && !block) {
        WriteLog("音声ファイルを格納するメモリ領域の確保に失敗しました");
    } else if (!SoundBufferFits(&format, size)) {
        WriteLog("DirectSoundBuffer の作成に失敗しました\n");
    } else if (CreateSoundBuffers(rec, &format, size, 0, count) == 0) {
        result = TransferPcm(rec, pcm, size);
    }
    // Unlocked only after TransferPcm has copied out of p1; its result is not checked because the
    // old buffers are released next anyway.
    b->Unlock(p1, n1, p2, n2);
    for (SNDBUF &old : first)
        if (old.valid) old.buffer->Release();
    MEM_FREE(block);
    // On failure rec->buffers holds only the new buffers, if any, which the caller's
    // DeleteSoundHandle releases.
    return result == 0 ? LOADED_INTO_BUFFER : FIRST_BUFFER_FAILED;
}

// Creation type 3: the file stays open behind the stream sound, and is closed here only when setup
// fails.
int LoadStreamSound(const char *path) {
    int handle = AddSoundData(-1);
    if (handle < 0) return -1;
    uintptr_t file = OpenDataFile(path, 0, 0, 0);
    if (!file) {
        WriteLogFmt("右記のＷＡＶファイルのロードに失敗しました：%s ", path);
        DeleteSoundHandle(handle);
        return -1;
    }
    STREAMREF ref;
    MakeStreamRef(&ref, GetFileStreamFuncs(), file);
    int keepOpen = 0;
    if (AddSreamSound(&ref, 0, handle, STREAM_SOURCE_FROM_STREAM, &keepOpen, -1) != 0) {
        WriteLogFmt("右記のＷＡＶファイルのセットアップに失敗しました：%s ", path);
        CloseDataFile(file);
        DeleteSoundHandle(handle);
        return -1;
    }
    // Set only after a successful setup, so the failure path above closes the file itself.
    GetSoundRec(handle)->closeFlag = 1;
    PrepareStreamSound(handle);
    return handle;
}

// The whole file in one new block; 0 / -1 with its log line.
int ReadWholeFile(const char *path, void **image, int *size) {
    // Caller owns *image on success. Its size comes from seeking to the end; an empty file still
    // gets a one-byte block so image is not null.
    uintptr_t file = OpenDataFile(path, 0, 0, 0);
    if (!file) {
        WriteLogFmt("右記のファイルのオープンに失敗しました：%s", path);
        return -1;
    }
    SeekDataFile(file, 0, 2);
    int n = TellDataFile(file);
    SeekDataFile(file, 0, 0);
    void *p = n >= 0 ? MEM_ALLOC(n > 0 ? (size_t)n : 1) : nullptr;
    if (!p) {
        WriteLogFmt("右記のファイルのロードに必要なメモリの確保に失敗しました：%s", path);
        CloseDataFile(file);
        return -1;
    }
    int got = n > 0 ? ReadDataFile(p, 1, (size_t)n, file) : 0;
    CloseDataFile(file);
    *image = p;
    *size = got < 0 ? 0 : got;
    return 0;
}

// Plays one buffer of a plain sound; the index advances first.
int PlayPlainSound(int handle, SOUNDREC *rec, int type, int fromTop) {
    // The cursor comes from the buffer played last, before the index moves. Example: 3 buffers
    // with lastPlayed 2 play buffer 0, starting where buffer 2 is now.
    if (rec->bufferCount <= 0 || !rec->buffers[0].valid) return -1;
    DWORD cursor = 0;
    SNDBUF &last = rec->buffers[rec->lastPlayed];
    if (last.valid) last.buffer->GetCurrentPosition(&cursor, nullptr);
    rec->lastPlayed = (rec->lastPlayed + 1) % rec->bufferCount;
    IDirectSoundBuffer *b = rec->buffers[rec->lastPlayed].buffer;
    DWORD status = 0;
    if (FAILED(b->GetStatus(&status))) return -1;
    if (status & DSBSTATUS_PLAYING) {
        // fromTop 0 leaves a buffer that is already playing alone and counts the call as a
        // success.
        if (fromTop == 0) return 0;
        b->Stop();
    }
    b->SetCurrentPosition(fromTop == 1 ? 0 : cursor);
    if (FAILED(b->Play(0, 0, type == SOUND_PLAY_LOOP ? DSBPLAY_LOOPING : 0))) return -1;
    // Waits until the pump reports non-zero or no buffer of the handle plays any more, sleeping 1
    // ms between checks.
    if (type == SOUND_PLAY_WAIT)
        while (PumpWindowMessages() == 0 && IsSoundHandlePlaying(handle) == 1) Sleep(1);
    return 0;
}

}  // namespace

SOUNDREC *GetSoundRec(int handle) {
    // Bits 27 to 30 must hold the type, which also rejects handles of other kinds.
    if (!g_sound.device || handle < 0 || ((handle >> 27) & 0xF) != kHandleType) return nullptr;
    int slot = handle & 0xFFFF;
    int check = (handle >> 16) & 0x7FF;
    if (slot >= SOUND_MAX_HANDLES) return nullptr;
    SOUNDREC *rec = g_sound.handles[slot];
    // The check id must match as well, so a stale handle whose slot was reused by a later add is
    // refused, unless 2048 adds have wrapped the id back to the same value.
    return rec && rec->checkId == check ? rec : nullptr;
}

// Only 8- or 16-bit PCM, mono or stereo, with a block size that matches (16-bit stereo needs
// nBlockAlign 4) and a rate DirectSound accepts.
bool SoundFormatFits(const WAVEFORMATEX *f) {
    if (f->wFormatTag != WAVE_FORMAT_PCM || f->nChannels < 1 || f->nChannels > 2) return false;
    if (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) return false;
    if (f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8) return false;
    return f->nSamplesPerSec >= DSBFREQUENCY_MIN && f->nSamplesPerSec <= DSBFREQUENCY_MAX;
}

bool SoundBufferFits(const WAVEFORMATEX *f, int64_t bytes) {
    return SoundFormatFits(f) && bytes >= DSBSIZE_MIN && bytes <= DSBSIZE_MAX;
}

// On failure bufferCount stays 0. A failed duplicate only ends the loop: the call still returns 0,
// with fewer buffers than asked.
int CreateSoundBuffers(SOUNDREC *rec, const WAVEFORMATEX *format, int bytes, int stream, int count) {
    rec->bufferCount = 0;
    if (stream) {
        IDirectSoundBuffer *b = CreateBuffer(format, bytes, kStreamFlags);
        if (!b) {
            WriteLog("ストリーム風サウンドバッファの作成に失敗しました\n");
            return -1;
        }
        rec->buffers[0] = {1, b};
        rec->bufferCount = 1;
        return 0;
    }
    // Count 0 gives a handle without buffers; PlayPlainSound then returns -1 because bufferCount
    // is 0.
    if (count <= 0) return 0;  // no buffer: the handle exists, its plays fail
    IDirectSoundBuffer *first = CreateBuffer(format, bytes, kPlainFlags);
    if (!first) first = CreateBuffer(format, bytes, kFallbackFlags);
    if (!first) {
        WriteLog("DirectSoundBuffer の作成に失敗しました\n");
        return -1;
    }
    rec->buffers[0] = {1, first};
    rec->bufferCount = 1;
    for (int i = 1; i < count && i < SOUND_MAX_BUFFERS; i++) {
        IDirectSoundBuffer *dup = nullptr;
        if (FAILED(g_sound.device->DuplicateSoundBuffer(first, &dup)) || !dup) break;
        rec->buffers[i] = {1, dup};
        rec->bufferCount = i + 1;
    }
    return 0;
}

int AddSoundData(int) {
    // usedCount below the maximum guarantees that the scan below finds an empty slot.
    if (g_sound.usedCount >= SOUND_MAX_HANDLES) {
        WriteLog("サウンドの数が許容量を越えました\n");
        return -1;
    }
    // Normally the slot just past the highest used one; once that passes the table's end, the
    // first empty slot from 0.
    int slot = g_sound.endIndex;
    if (slot >= SOUND_MAX_HANDLES)
        for (slot = 0; slot < SOUND_MAX_HANDLES && g_sound.handles[slot]; slot++) {}
    SOUNDREC *rec = (SOUNDREC *)MEM_ALLOC_ZERO(sizeof(SOUNDREC));
    if (!rec) {
        WriteLog("メモリ領域の確保に失敗しました in AddSoundData");
        return -1;
    }
    rec->checkId = g_sound.nextCheckId;
    // Check ids cycle through 0 to 2047, the 11 bits that GetSoundRec masks out of the handle.
    g_sound.nextCheckId = g_sound.nextCheckId >= 2047 ? 0 : g_sound.nextCheckId + 1;
    g_sound.handles[slot] = rec;
    g_sound.usedCount++;
    if (g_sound.endIndex < slot + 1) g_sound.endIndex = slot + 1;
    if (g_sound.endIndex < g_sound.usedCount) g_sound.endIndex = g_sound.usedCount;
    return MakeHandle(slot, rec->checkId);
}

int LoadSound(const char *path, int bufferCount, int) {
    if (!CheckComponentLinked(COMPONENT_SOUND) || !g_sound.device) return -1;
    if (!path) return WriteLog("音声ファイル名が NULL です in LoadSound\n");
    if (bufferCount < 0) return WriteLogFmt("バッファの数 %d は使えません：%s in LoadSound", bufferCount, path);
    // Counts above the maximum are clamped here, while LoadSoundFromMemory refuses them; LoadSound
    // never passes one on.
    if (bufferCount > SOUND_MAX_BUFFERS) bufferCount = SOUND_MAX_BUFFERS;
    if (g_sound.createType == 3) return LoadStreamSound(path);
    void *image = nullptr;
    int size = 0;
    if (ReadWholeFile(path, &image, &size) != 0) {
        WriteLogFmt("右記の音声ファイルのロードに失敗しました_1：%s", path);
        return -1;
    }
    int handle = LoadSoundFromMemory(image, size, bufferCount, -1);
    if (handle < 0) WriteLogFmt("右記の音声ファイルのロードに失敗しました_2：%s", path);
    MEM_FREE(image);
    return handle;
}

int LoadSoundFromMemory(const void *image, int size, int bufferCount, int) {
    if (!CheckComponentLinked(COMPONENT_SOUND) || !g_sound.device) return -1;
    if (!image) return WriteLog("音声ファイルのイメージが NULL です in LoadSoundFromMemory\n");
    if (size < 0) return WriteLogFmt("音声ファイルのサイズ %d は使えません in LoadSoundFromMemory", size);
    if (bufferCount < 0 || bufferCount > SOUND_MAX_BUFFERS)
        return WriteLogFmt("バッファの数 %d は使えません in LoadSoundFromMemory", bufferCount);
    int handle = AddSoundData(-1);
    if (handle < 0) return -1;
    SOUNDREC *rec = GetSoundRec(handle);
    BUFSTREAM *mem = OpenMemStream(image, size);
    if (!mem) {
        DeleteSoundHandle(handle);
        return -1;
    }
    STREAMREF ref;
    MakeStreamRef(&ref, GetMemStreamFuncs(), (uintptr_t)mem);
    PCMCONV conv;
    // The movie flag selects the Ogg-only setup, so no other reader is tried.
    if ((g_sound.movieSound ? SetupOggSoundConvert(&ref, &conv) : SetupSoundConvert(&ref, &conv)) != 0) {
        WriteLog("音声ファイルのＰＣＭへの変換に失敗しました");
        CloseMemStream((uintptr_t)mem);
        DeleteSoundHandle(handle);
        return -1;
    }
    WAVEFORMATEX format{};
    // A format no buffer takes is refused before the whole sound is converted for nothing.
    GetConvertFormat(&conv, &format);
    if (!SoundFormatFits(&format)) {
        WriteLog("DirectSoundBuffer の作成に失敗しました\n");
        EndSoundConvert(&conv);
        CloseMemStream((uintptr_t)mem);
        DeleteSoundHandle(handle);
        return -1;
    }
    void *pcm = nullptr;
    int pcmSize = 0;
    // Direct decoding is tried first; the whole sound goes into a separate block only when it is
    // NOT_FOR_THE_BUFFER. The image is not read after the converter ends and the stream closes.
    const FIRSTBUFFERLOAD direct = DecodeIntoFirstBuffer(rec, &conv, format, bufferCount);
    const int converted = direct == NOT_FOR_THE_BUFFER ? ConvertWholeSound(&conv, &format, &pcm, &pcmSize) : 0;
    EndSoundConvert(&conv);
    CloseMemStream((uintptr_t)mem);
    if (direct == LOADED_INTO_BUFFER) return handle;
    if (direct == FIRST_BUFFER_FAILED) {
        DeleteSoundHandle(handle);
        return -1;
    }
    if (converted != 0) {
        WriteLog("音声ファイルを格納するメモリ領域の確保に失敗しました");
        DeleteSoundHandle(handle);
        return -1;
    }
    // A sound no buffer can hold is refused here rather than at creation.
    int result = -1;
    // rec->format is set only after the buffers exist; the failure paths delete the handle, which
    // releases any buffers created.
    if (!SoundBufferFits(&format, pcmSize)) {
        WriteLog("DirectSoundBuffer の作成に失敗しました\n");
    } else if (CreateSoundBuffers(rec, &format, pcmSize, 0, bufferCount) == 0) {
        rec->format = format;
        rec->format.cbSize = 0;
        result = TransferPcm(rec, (const uint8_t *)pcm, pcmSize);
    }
    MEM_FREE(pcm);
    if (result != 0) {
        DeleteSoundHandle(handle);
        return -1;
    }
    return handle;
}

int PlaySoundHandle(int handle, int playType, int fromTop) {
    SOUNDREC *rec = GetSoundRec(handle);
    if (!rec) return -1;
    // Checked before dispatch, so stream sounds get the same check.
    if (playType != SOUND_PLAY_WAIT && playType != SOUND_PLAY_BACKGROUND && playType != SOUND_PLAY_LOOP)
        return WriteLogFmt("再生タイプ %d は使えません in PlaySoundHandle", playType);
    if (rec->streamFlag) return PlayStreamSound(handle, playType, fromTop);
    return PlayPlainSound(handle, rec, playType, fromTop);
}

int StopSoundHandle(int handle) {
    SOUNDREC *rec = GetSoundRec(handle);
    if (!rec) return -1;
    if (rec->streamFlag) return StopStreamSound(handle);
    for (int i = 0; i < rec->bufferCount; i++) {
        DWORD status = 0;
        // A failed status query returns -1 at once, leaving later buffers as they are.
        if (FAILED(rec->buffers[i].buffer->GetStatus(&status))) return -1;
        if (status & DSBSTATUS_PLAYING) rec->buffers[i].buffer->Stop();
    }
    return 0;
}

int IsSoundHandlePlaying(int handle) {
    SOUNDREC *rec = GetSoundRec(handle);
    if (!rec) return -1;
    if (rec->streamFlag) return IsStreamSoundPlaying(handle);
    for (int i = 0; i < rec->bufferCount; i++) {
        DWORD status = 0;
        if (SUCCEEDED(rec->buffers[i].buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING)) return 1;
    }
    return 0;
}

int SetSoundHandleVolume(int volume, int handle) {
    SOUNDREC *rec = GetSoundRec(handle);
    if (!rec) return -1;
    // Attenuation in hundredths of a decibel is trunc(1000 * log10(v / 255)): 255 gives 0 and 128
    // gives -299, clamped at DSBVOLUME_MIN. Zero or less gives DSBVOLUME_MIN.
    if (volume > 255) volume = 255;
    LONG hundredths = DSBVOLUME_MIN;
    if (volume > 0) {
        hundredths = (LONG)std::trunc(std::log10(volume / 255.0) * 10 * 100);
        if (hundredths < DSBVOLUME_MIN) hundredths = DSBVOLUME_MIN;
    }
    for (int i = 0; i < rec->bufferCount; i++)
        if (rec->buffers[i].valid) rec->buffers[i].buffer->SetVolume(hundredths);
    return 0;
}

int GetSoundHandlePlayTime(int handle) {
    SOUNDREC *rec = GetSoundRec(handle);
    if (!rec) return -1;
    if (rec->streamFlag) return GetStreamPlayTime(handle);
    // Only the buffer played last is read, so a duplicate still sounding from an earlier play is
    // not reflected.
    const SNDBUF &b = rec->buffers[rec->lastPlayed];
    if (!b.valid || rec->format.nAvgBytesPerSec == 0) return -1;
    DWORD cursor = 0;
    if (FAILED(b.buffer->GetCurrentPosition(&cursor, nullptr))) return -1;
    // Bytes into milliseconds, widened so the multiplication cannot overflow: 88200 bytes at
    // 176400 bytes a second gives 500.
    return (int)((int64_t)cursor * 1000 / rec->format.nAvgBytesPerSec);
}

int DeleteSoundHandle(int handle) {
    SOUNDREC *rec = GetSoundRec(handle);
    if (!rec) return -1;
    // Stopped before release, so no buffer is playing while it is released.
    StopSoundHandle(handle);
    if (rec->streamFlag) {
        ReleaseStreamSound(rec);
    } else {
        ReleaseBuffers(rec);
    }
    int slot = handle & 0xFFFF;
    MEM_FREE(rec);
    g_sound.handles[slot] = nullptr;
    g_sound.usedCount--;
    // endIndex shrinks only when the deleted slot was the last in use, and then past every empty
    // slot before it.
    if (slot == g_sound.endIndex - 1)
        while (g_sound.endIndex > 0 && !g_sound.handles[g_sound.endIndex - 1]) g_sound.endIndex--;
    return 0;
}

int DeleteAllSoundHandles() {
    if (!g_sound.device) return -1;
    for (int slot = 0; slot < SOUND_MAX_HANDLES; slot++)
        if (g_sound.handles[slot]) DeleteSoundHandle(MakeHandle(slot, g_sound.handles[slot]->checkId));
    return 0;
}

int SetSoundCreateType(int type) {
    // Only 0 to 3 are kept; with 3, LoadSound opens each file as a stream sound.
    if (type < 0 || type > 3) return -1;
    g_sound.createType = type;
    return 0;
}

int GetSoundCreateType() { return g_sound.createType; }

// Any non-zero value turns the Ogg-only loading on.
void SetMovieSoundFlag(int flag) { g_sound.movieSound = flag != 0; }
