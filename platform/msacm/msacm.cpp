// The compression manager's entry points over the stand-in's codecs and its PCM converter.
#include "platform/msacm/msacm.h"

#include <cstring>
#include <mutex>
#include <set>

#include "platform/msacm/codec.h"
#include "platform/out_of_memory.h"

namespace {

// One row of the codec table: a source format tag and the function that opens a codec for it,
// which returns null when the rest of the format is not one it decodes.
struct CODECENTRY {
    WORD tag;
    AcmCodec *(*open)(const WAVEFORMATEX *format);
};

// acmFormatSuggest and acmStreamOpen look up a source tag here, so a tag not listed is refused
// with ACMERR_NOTPOSSIBLE before any codec sees the format. Both PCM tags lead to the PCM
// converter.
const CODECENTRY kCodecs[] = {
    {WAVE_FORMAT_PCM, OpenPcmCodec},
    {WAVE_FORMAT_EXTENSIBLE, OpenPcmCodec},
    {WAVE_FORMAT_IMA_ADPCM, OpenImaAdpcmCodec},
    {WAVE_FORMAT_ADPCM, OpenMsAdpcmCodec},
    {WAVE_FORMAT_MPEGLAYER3, OpenMp3Codec},
};

// The first entry with the tag wins; null when no entry has it.
const CODECENTRY *FindCodec(WORD tag) {
    for (const CODECENTRY &c : kCodecs)
        if (c.tag == tag) return &c;
    return nullptr;
}

// Extensible counts as PCM here; PcmConverterTakes decides whether its sub-format and shape are
// ones the converter passes through.
bool IsPcmTag(WORD tag) { return tag == WAVE_FORMAT_PCM || tag == WAVE_FORMAT_EXTENSIBLE; }

// The PCM a source converts to: the PCM converter keeps the sample width, the decoders give 16 bits.
WORD PcmBits(const WAVEFORMATEX *source) { return IsPcmTag(source->wFormatTag) ? source->wBitsPerSample : 16; }

// One open stream. It owns its codec, deleted in acmStreamClose. dest holds only the PCMWAVEFORMAT
// part of the caller's format; its cbSize stays 0.
struct ACMSTREAM {
    AcmCodec *codec;
    WAVEFORMATEX dest;
};

// g_lock guards g_streams, which holds every stream handed out and not yet closed, so that a
// handle is checked before it is used as a pointer.
std::mutex g_lock;
std::set<ACMSTREAM *> g_streams;

// Null for any handle not in the set, null included; callers turn that into MMSYSERR_INVALHANDLE.
ACMSTREAM *Lookup(HACMSTREAM h) {
    std::lock_guard<std::mutex> g(g_lock);
    ACMSTREAM *s = reinterpret_cast<ACMSTREAM *>(h);
    return g_streams.count(s) ? s : nullptr;
}

}  // namespace

// Only the global query is answered: object must be null, out must not be, and only the
// largest-format metric is known.
MMRESULT acmMetrics(HACMOBJ object, UINT metric, LPVOID out) {
    if (object || !out) return MMSYSERR_INVALPARAM;
    if (metric != ACM_METRIC_MAX_SIZE_FORMAT) return MMSYSERR_NOTSUPPORTED;
    // The largest format block of the codecs: Microsoft ADPCM with its seven coefficients.
    *static_cast<DWORD *>(out) = sizeof(WAVEFORMATEX) + 4 + 7 * sizeof(ADPCMCOEFSET);
    return MMSYSERR_NOERROR;
}

// Suggests the one PCM format a source converts to. Each flag asks that the matching field already
// in dest be kept, and any mismatch with that suggestion is ACMERR_NOTPOSSIBLE. Example: IMA
// ADPCM, mono, 22050 Hz gives PCM, 1 channel, 22050 Hz, 16 bits, block 2, 44100 bytes a second.
MMRESULT acmFormatSuggest(HACMDRIVER driver, LPWAVEFORMATEX source, LPWAVEFORMATEX dest, DWORD destSize, DWORD flags) {
    if (driver || !source || !dest || destSize < sizeof(PCMWAVEFORMAT)) return MMSYSERR_INVALPARAM;
    if ((flags & ACM_FORMATSUGGESTF_WFORMATTAG) && dest->wFormatTag != WAVE_FORMAT_PCM) return ACMERR_NOTPOSSIBLE;
    if (!FindCodec(source->wFormatTag)) return ACMERR_NOTPOSSIBLE;
    if (source->nChannels < 1 || source->nChannels > 2 || source->nSamplesPerSec == 0) return ACMERR_NOTPOSSIBLE;
    // The decoders check the rest of a format only when opened; PCM sources are checked here
    // because their bit width passes through.
    if (IsPcmTag(source->wFormatTag) && !PcmConverterTakes(source)) return ACMERR_NOTPOSSIBLE;
    const WORD bits = PcmBits(source);
    if ((flags & ACM_FORMATSUGGESTF_NCHANNELS) && dest->nChannels != source->nChannels) return ACMERR_NOTPOSSIBLE;
    if ((flags & ACM_FORMATSUGGESTF_NSAMPLESPERSEC) && dest->nSamplesPerSec != source->nSamplesPerSec)
        return ACMERR_NOTPOSSIBLE;
    if ((flags & ACM_FORMATSUGGESTF_WBITSPERSAMPLE) && dest->wBitsPerSample != bits) return ACMERR_NOTPOSSIBLE;
    WAVEFORMATEX pcm{};
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    pcm.nChannels = source->nChannels;
    pcm.nSamplesPerSec = source->nSamplesPerSec;
    pcm.wBitsPerSample = bits;
    pcm.nBlockAlign = (WORD)(pcm.nChannels * bits / 8);
    pcm.nAvgBytesPerSec = pcm.nSamplesPerSec * pcm.nBlockAlign;
    // A destSize below sizeof(WAVEFORMATEX) gets the short form without cbSize; otherwise the full
    // structure with cbSize 0. Nothing past sizeof(WAVEFORMATEX) is written.
    memcpy(dest, &pcm, destSize < sizeof(WAVEFORMATEX) ? sizeof(PCMWAVEFORMAT) : sizeof(WAVEFORMATEX));
    return MMSYSERR_NOERROR;
}

// Opens a conversion to exactly the PCM acmFormatSuggest gives, or with ACM_STREAMOPENF_QUERY only
// tests that one could be opened. Callback and instance are not read, and a failed allocation
// inside returns MMSYSERR_NOMEM.
MMRESULT acmStreamOpen(LPHACMSTREAM stream, HACMDRIVER driver, LPWAVEFORMATEX source, LPWAVEFORMATEX dest,
                       LPWAVEFILTER filter, ULONG_PTR, ULONG_PTR, DWORD flags) {
    return FailedAllocationAs<MMRESULT>(MMSYSERR_NOMEM, [&]() -> MMRESULT {
        bool query = (flags & ACM_STREAMOPENF_QUERY) != 0;
        // Cleared first, so that every failure leaves the caller a null handle.
        if (stream) *stream = nullptr;
        if ((!stream && !query) || driver || filter || !source || !dest) return MMSYSERR_INVALPARAM;
        if (flags & ACM_STREAMOPENF_ASYNC) return MMSYSERR_NOTSUPPORTED;
        const CODECENTRY *entry = FindCodec(source->wFormatTag);
        // dest must match the source in channels and rate, have the bits PcmBits gives, and have a
        // block alignment of channels times bits / 8 (2 channels of 16 bits: 4). nAvgBytesPerSec
        // is not checked.
        if (!entry || dest->wFormatTag != WAVE_FORMAT_PCM || dest->wBitsPerSample != PcmBits(source) ||
            dest->nChannels != source->nChannels || dest->nSamplesPerSec != source->nSamplesPerSec ||
            dest->nBlockAlign != dest->nChannels * dest->wBitsPerSample / 8)
            return ACMERR_NOTPOSSIBLE;
        // A query opens the codec as well, since only opening checks the whole format; the codec
        // is then deleted.
        AcmCodec *codec = entry->open(source);
        if (!codec) return ACMERR_NOTPOSSIBLE;
        if (query) {
            delete codec;
            return MMSYSERR_NOERROR;
        }
        ACMSTREAM *s = new ACMSTREAM{codec, {}};
        memcpy(&s->dest, dest, sizeof(PCMWAVEFORMAT));
        {
            std::lock_guard<std::mutex> g(g_lock);
            g_streams.insert(s);
        }
        *stream = reinterpret_cast<HACMSTREAM>(s);
        return MMSYSERR_NOERROR;
    });
}

// SOURCE gives the codec's upper bound of PCM for input coded bytes; DESTINATION gives the coded
// bytes for about input PCM bytes. flags is compared whole, so any other bit is
// MMSYSERR_INVALFLAG. A codec answer of 0, such as a bound past a DWORD, becomes
// ACMERR_NOTPOSSIBLE.
MMRESULT acmStreamSize(HACMSTREAM stream, DWORD input, LPDWORD output, DWORD flags) {
    ACMSTREAM *s = Lookup(stream);
    if (!s) return MMSYSERR_INVALHANDLE;
    if (!output) return MMSYSERR_INVALPARAM;
    if (flags == ACM_STREAMSIZEF_SOURCE) {
        *output = s->codec->OutputBound(input);
    } else if (flags == ACM_STREAMSIZEF_DESTINATION) {
        *output = s->codec->InputFor(input);
    } else {
        return MMSYSERR_INVALFLAG;
    }
    return *output ? MMSYSERR_NOERROR : ACMERR_NOTPOSSIBLE;
}

// Preparing checks the header and both buffers and sets the mark that acmStreamConvert requires.
// No buffer is copied or held.
MMRESULT acmStreamPrepareHeader(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD) {
    if (!Lookup(stream)) return MMSYSERR_INVALHANDLE;
    if (!header || header->cbStruct < sizeof(ACMSTREAMHEADER) || !header->pbSrc || !header->pbDst)
        return MMSYSERR_INVALPARAM;
    header->fdwStatus |= ACMSTREAMHEADER_STATUSF_PREPARED;
    return MMSYSERR_NOERROR;
}

// One call hands the codec the whole source buffer once and reports what it used. BLOCKALIGN,
// START and END are accepted but not passed on. DONE is cleared before the codec runs and set
// after, even when it returns an error.
MMRESULT acmStreamConvert(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags) {
    return FailedAllocationAs<MMRESULT>(MMSYSERR_NOMEM, [&]() -> MMRESULT {
        ACMSTREAM *s = Lookup(stream);
        if (!s) return MMSYSERR_INVALHANDLE;
        if (!header || header->cbStruct < sizeof(ACMSTREAMHEADER)) return MMSYSERR_INVALPARAM;
        if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
        if (flags & ~(ACM_STREAMCONVERTF_BLOCKALIGN | ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_END))
            return MMSYSERR_INVALFLAG;
        header->fdwStatus &= ~ACMSTREAMHEADER_STATUSF_DONE;
        header->cbSrcLengthUsed = 0;
        header->cbDstLengthUsed = 0;
        MMRESULT r = s->codec->Convert(header->pbSrc, header->cbSrcLength, &header->cbSrcLengthUsed, header->pbDst,
                                       header->cbDstLength, &header->cbDstLengthUsed);
        header->fdwStatus |= ACMSTREAMHEADER_STATUSF_DONE;
        return r;
    });
}

// A header not prepared cannot be unprepared; only the mark is cleared.
MMRESULT acmStreamUnprepareHeader(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD) {
    if (!Lookup(stream)) return MMSYSERR_INVALHANDLE;
    if (!header) return MMSYSERR_INVALPARAM;
    if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
    header->fdwStatus &= ~ACMSTREAMHEADER_STATUSF_PREPARED;
    return MMSYSERR_NOERROR;
}

// The handle is checked by removing it under the lock, so a second close of the same handle gets
// MMSYSERR_INVALHANDLE. The codec and stream are freed after the lock is released.
MMRESULT acmStreamClose(HACMSTREAM stream, DWORD) {
    ACMSTREAM *s = reinterpret_cast<ACMSTREAM *>(stream);
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (!g_streams.erase(s)) return MMSYSERR_INVALHANDLE;
    }
    delete s->codec;
    delete s;
    return MMSYSERR_NOERROR;
}
