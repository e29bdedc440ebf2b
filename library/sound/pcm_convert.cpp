// The conversion record: reader choice, block-wise decoding, seeking and whole-sound decoding.
#include "library/sound/pcm_convert.h"

#include <cstdlib>
#include <cstring>

#include "library/base/memory.h"
#include "library/sound/pcm_readers.h"

namespace {

// Both counters are cleared before the reader runs, so a failed decode leaves nothing available;
// on success the reader fills outBuffer from its start and sets available. An unknown kind gives
// -1, which callers treat as the end of the data.
int DecodeBlock(PCMCONV *c) {
    c->readOffset = 0;
    c->available = 0;
    switch (c->kind) {
    case PCMCONV_WAVE: return DecodeWaveBlock(c);
    case PCMCONV_ACM: return DecodeAcmBlock(c);
    case PCMCONV_OGG: return DecodeOggBlock(c);
    }
    return -1;
}

// Only the compression manager and Ogg Vorbis readers hold state of their own; a PCM WAVE record
// has nothing to release here.
void ReleaseReader(PCMCONV *c) {
    if (c->kind == PCMCONV_ACM) CloseAcmSource(c);
    if (c->kind == PCMCONV_OGG) CloseOggSource(c);
}

}  // namespace

// The size is found by seeking to the end and taking the position there; the earlier position is
// restored afterwards, or 0 when Tell had failed.
int64_t StreamSize(const STREAMREF *s) {
    int here = s->Tell(s->handle);
    if (s->Seek(s->handle, 0, 2) != 0) return -1;
    int size = s->Tell(s->handle);
    s->Seek(s->handle, here < 0 ? 0 : here, 0);
    return size;
}

// A negative count from the stream's Read becomes 0, so callers always get a value in 0..n.
int StreamReadBytes(const STREAMREF *s, void *dst, int n) {
    if (n <= 0) return 0;
    int got = s->Read(dst, 1, (size_t)n, s->handle);
    return got < 0 ? 0 : got;
}

namespace {

// Readers are tried in order, and the first to return 0 is used; it sets kind, outputFormat and
// outSize. Each attempt starts with zeroed reader state and a rewound stream, since a refused
// reader may have moved the stream or filled part of its state.
int SetupWithReaders(const STREAMREF *stream, PCMCONV *c, int (*const *readers)(PCMCONV *), int count) {
    memset(c, 0, sizeof *c);
    c->stream = *stream;
    bool found = false;
    for (int i = 0; i < count; i++) {
        auto open = readers[i];
        memset(&c->acm, 0, sizeof c->acm);
        memset(&c->ogg, 0, sizeof c->ogg);
        c->stream.Seek(c->stream.handle, 0, 0);
        if (open(c) == 0) {
            found = true;
            break;
        }
    }
    if (!found) return -1;
    // At least one byte is allocated, so a reader reporting no block size still leaves a buffer.
    c->outBuffer = (uint8_t *)MEM_ALLOC(c->outSize > 0 ? c->outSize : 1);
    if (!c->outBuffer) {
        ReleaseReader(c);
        return -1;
    }
    c->available = 0;
    c->readOffset = 0;
    c->position = 0;
    c->endFlag = 0;
    c->ready = 1;
    return 0;
}

}  // namespace

int SetupSoundConvert(const STREAMREF *stream, PCMCONV *c) {
    // MP3 is tried last: its frame walk can find a sync word in any data, so the other readers get
    // the first claim.
    static int (*const kReaders[])(PCMCONV *) = {OpenWaveSource, OpenAcmWaveSource, OpenOggSource, OpenMp3Source};
    return SetupWithReaders(stream, c, kReaders, 4);
}

int SetupOggSoundConvert(const STREAMREF *stream, PCMCONV *c) {
    static int (*const kReaders[])(PCMCONV *) = {OpenOggSource};
    return SetupWithReaders(stream, c, kReaders, 1);
}

int GetConvertFormat(const PCMCONV *c, WAVEFORMATEX *format) {
    *format = c->outputFormat;
    return 0;
}

int64_t GetConvertedSize(const PCMCONV *c) {
    switch (c->kind) {
    case PCMCONV_WAVE: return c->dataSize;
    case PCMCONV_ACM: {
        // With a counted length (MP3), the size is samples times block align, e.g. 1,000,000 × 4 =
        // 4,000,000 bytes; otherwise it is the compression manager's estimate for dataSize coded
        // bytes, or 0 when that fails.
        if (c->acm.totalSamples >= 0) return (int64_t)c->acm.totalSamples * c->outputFormat.nBlockAlign;
        DWORD out = 0;
        if (acmStreamSize(c->acm.stream, (DWORD)c->dataSize, &out, ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR)
            return 0;
        return out;
    }
    // The tail is 44,100 samples whatever the rate: 2 channels and 441,000 samples give 2 ×
    // 485,100 × 2 = 1,940,400 bytes.
    case PCMCONV_OGG: return (int64_t)c->outputFormat.nChannels * (OggTotalSamples(c) + 44100) * 2;
    }
    return 0;
}

int64_t GetDecodedDataSize(const PCMCONV *c) {
    if (c->kind == PCMCONV_OGG) return (int64_t)c->outputFormat.nChannels * OggTotalSamples(c) * 2;
    return GetConvertedSize(c);
}

int ReadConvertedData(PCMCONV *c, void *dst, int n) {
    if (!c->ready) return -1;
    if (c->endFlag || n <= 0) return 0;
    uint8_t *out = static_cast<uint8_t *>(dst);
    int written = 0;
    while (written < n) {
        // When a decode fails, endFlag is set and the bytes copied so far are returned. Later
        // calls then give 0 until a seek clears the flag.
        if (c->available == 0 && DecodeBlock(c) != 0) {
            c->endFlag = 1;
            return written;
        }
        int k = c->available < n - written ? c->available : n - written;
        memcpy(out + written, c->outBuffer + c->readOffset, (size_t)k);
        c->readOffset += k;
        c->available -= k;
        c->position += k;
        written += k;
    }
    return written;
}

int HasConvertedData(PCMCONV *c) {
    if (!c->ready || c->endFlag) return 0;
    // The decoded block stays available: the next read starts with it, where nothing moved.
    while (c->available == 0) {
        if (DecodeBlock(c) != 0) {
            c->endFlag = 1;
            return 0;
        }
    }
    return 1;
}

void SeekSoundConvert(PCMCONV *c, int sample) {
    if (!c->ready) return;
    int64_t target = (int64_t)(sample < 0 ? 0 : sample) * c->outputFormat.nBlockAlign;
    // Targets within 16 bytes of the current position are ignored: at block align 4, sample 1000
    // gives byte 4000, and a position of 3990 stays where it is.
    if (std::llabs(target - c->position) < 16) return;
    switch (c->kind) {
    case PCMCONV_WAVE:
        // A target past the data is clamped to the last whole frame: with dataSize 1003 and align
        // 4, the target becomes 1000.
        if (target > c->dataSize) target = c->dataSize / c->outputFormat.nBlockAlign * c->outputFormat.nBlockAlign;
        c->stream.Seek(c->stream.handle, (int)(c->dataStart + target), 0);
        c->position = (int32_t)target;
        c->available = 0;
        c->readOffset = 0;
        break;
    case PCMCONV_ACM:
        // Coded data only decodes forward, so a backward target reopens the conversion from the
        // first coded byte and decodes again from there.
        if (target < c->position) {
            OpenAcmConversion(c);
            c->position = 0;
            c->available = 0;
            c->readOffset = 0;
        }
        // Decode and drop up to the target; the rest of the last block stays available.
        c->endFlag = 0;
        // Here position counts the bytes before the current block. With 4096-byte blocks and a
        // target of 10000, decoding stops at the block starting at 8192, and 1808 bytes of it are
        // skipped.
        while (c->position + c->available < target) {
            c->position += c->available;
            if (DecodeBlock(c) != 0) {
                c->available = 0;
                break;
            }
        }
        if (c->available > 0) {
            int32_t skip = (int32_t)(target - c->position);
            c->readOffset += skip;
            c->available -= skip;
            c->position = (int32_t)target;
        }
        break;
    case PCMCONV_OGG: {
        int64_t total = OggTotalSamples(c);
        // The target is turned into frames and clamped to the playable total. The seek's result is
        // not checked, and position follows the clamped frame.
        int64_t s = target / c->outputFormat.nBlockAlign;
        if (s > total) s = total;
        SeekOggSource(c, s);
        c->position = (int32_t)(s * c->outputFormat.nBlockAlign);
        c->available = 0;
        c->readOffset = 0;
        break;
    }
    }
    c->endFlag = 0;
}

int64_t GetKnownDecodedSize(const PCMCONV *c) {
    if (c->kind != PCMCONV_ACM) return GetDecodedDataSize(c);
    if (c->acm.totalSamples < 0) return -1;
    // The tag frame's samples are left out, since decoders that recognise the tag produce nothing
    // for it.
    return (int64_t)(c->acm.totalSamples - c->acm.tagSamples) * c->outputFormat.nBlockAlign;
}

int ConvertWholeSoundInto(PCMCONV *c, void *dst, int bytes) {
    SeekSoundConvert(c, 0);
    // PCM WAVE bytes come straight from the stream at dataStart, bypassing outBuffer.
    if (c->kind == PCMCONV_WAVE) {
        c->stream.Seek(c->stream.handle, c->dataStart, 0);
        c->position = 0;
        return StreamReadBytes(&c->stream, dst, bytes);
    }
    const int got = ReadConvertedData(c, dst, bytes);
    return got < 0 ? 0 : got;
}

int ConvertWholeSound(PCMCONV *c, WAVEFORMATEX *format, void **block, int *size) {
    *block = nullptr;
    *size = 0;
    int64_t bytes = GetConvertedSize(c);
    // The size must fit an int. The reported size is the number of bytes actually written, which
    // can be less than the estimate, as with Ogg's extra second.
    if (bytes < 0 || bytes > 0x7FFFFFFF) return -1;
    uint8_t *p = (uint8_t *)MEM_ALLOC(bytes > 0 ? (size_t)bytes : 1);
    if (!p) return -1;
    *block = p;
    *size = ConvertWholeSoundInto(c, p, (int)bytes);
    *format = c->outputFormat;
    return 0;
}

// The stream itself is not closed here. Clearing ready makes a second call return -1.
int EndSoundConvert(PCMCONV *c) {
    if (!c->ready) return -1;
    MEM_FREE(c->outBuffer);
    c->outBuffer = nullptr;
    ReleaseReader(c);
    c->ready = 0;
    return 0;
}
