// Ogg Vorbis through vorbisfile, reading through the caller's stream.
#include <vorbis/vorbisfile.h>

#include <cstring>

#include "library/base/memory.h"
#include "library/sound/pcm_readers.h"

namespace {

constexpr int32_t kOggBlock = 4096;
int g_oggSampleWidth = 2;

// The callbacks read through the conversion's stream, seen as ending where the links that play
// end (readEnd), with the pages of a link that reuses an earlier link's serial given their own
// (pcm_ogg_serials.cpp).
size_t OggRead(void *ptr, size_t size, size_t count, void *source) {
    PCMCONV *c = static_cast<PCMCONV *>(source);
    const STREAMREF *s = &c->stream;
    if (size == 0) return 0;
    int64_t want = (int64_t)size * (int64_t)count;
    const int64_t at = c->ogg.readEnd >= 0 || c->ogg.patchCount > 0 ? s->Tell(s->handle) : 0;
    if (c->ogg.readEnd >= 0 && want > c->ogg.readEnd - at) want = c->ogg.readEnd - at;
    if (want <= 0 || want > 0x7FFFFFFF) return 0;
    const int n = s->Read(ptr, 1, (size_t)want, s->handle);
    if (n <= 0) return 0;
    if (c->ogg.patchCount > 0) PatchOggBytes(c->ogg.patches, c->ogg.patchCount, at, static_cast<uint8_t *>(ptr), n);
    return (size_t)n / size;
}

int OggSeek(void *source, ogg_int64_t offset, int origin) {
    const PCMCONV *c = static_cast<const PCMCONV *>(source);
    const STREAMREF *s = &c->stream;
    if (origin == 2 && c->ogg.readEnd >= 0) {
        offset += c->ogg.readEnd;
        origin = 0;
    }
    return s->Seek(s->handle, (int)offset, origin) == 0 ? 0 : -1;
}

long OggTell(void *source) {
    const STREAMREF *s = &static_cast<PCMCONV *>(source)->stream;
    return s->Tell(s->handle);
}

// The owner closes the stream.
int OggClose(void *) { return 0; }

// Damaged pages that end the data before its first sample can leave vorbisfile's page state
// broken for the reads after the rewind (a copy of negative length inside libogg). Such streams
// give no PCM from their first block, so a stream is taken only when that block gives some; it is
// then rewound to its first sample.
bool FirstBlockDecodes(OggVorbis_File *vf) {
    char probe[kOggBlock];
    int section = 0;
    long n;
    do { n = ov_read(vf, probe, sizeof probe, 0, 2, 1, &section); } while (n == OV_HOLE);
    return n > 0 && ov_pcm_seek(vf, 0) == 0;
}

// A chain's later links play in the first link's format: a link of other channels is mixed to
// them when either side is mono.
bool LinkPlays(const vorbis_info *link, const vorbis_info *first) {
    return link && link->rate == first->rate &&
           (link->channels == first->channels || link->channels == 1 || first->channels == 1);
}

// libvorbis builds a link's codebooks when its decoder is first made. When a damaged setup header
// stops that halfway, the next attempt finds the books half built and takes them, and decoding
// with them divides by zero; vorbisfile makes the decoder again each time it enters the link (a
// loop, a seek). So every link's decoder is made once here, and a link where that fails is never
// handed to vorbisfile.
bool LinkDecoderComesUp(vorbis_info *link) {
    vorbis_dsp_state vd;
    if (vorbis_synthesis_init(&vd, link) != 0) return false;
    vorbis_dsp_clear(&vd);
    return true;
}

// The links that play, from the first: in its format, with a decoder, and of a known length that
// keeps the sum within `bound` samples (a damaged last page can claim any length). The first
// link that does not ends the sound where it starts.
int32_t PlayableLinks(OggVorbis_File *vf, int64_t bound, int64_t *total, bool *monoToWider) {
    const vorbis_info *first = ov_info(vf, 0);
    *total = 0;
    *monoToWider = false;
    int32_t links = 0;
    for (; links < ov_streams(vf); links++) {
        vorbis_info *link = ov_info(vf, links);
        if (!LinkPlays(link, first) || !LinkDecoderComesUp(link)) break;
        const ogg_int64_t n = ov_pcm_total(vf, links);
        if (n < 0 || n > bound - *total) break;
        *total += n;
        if (link->channels < first->channels) *monoToWider = true;
    }
    return links;
}

// n bytes of 16-bit frames of `from` channels, in place, as frames of `to` channels (one side
// mono); the bytes they take.
long MixChannels(int16_t *pcm, long n, int from, int to) {
    const long frames = n / 2 / from;
    if (from == 1) {
        for (long i = frames - 1; i >= 0; i--)
            for (int k = to - 1; k >= 0; k--) pcm[i * to + k] = pcm[i];
    } else {
        for (long i = 0; i < frames; i++) {
            int sum = 0;
            for (int k = 0; k < from; k++) sum += pcm[i * from + k];
            pcm[i] = (int16_t)(sum / from);
        }
    }
    return frames * to * 2;
}

// vorbisfile over the stream from its start as far as readEnd; null when it does not take it.
OggVorbis_File *OpenVorbisFile(PCMCONV *c) {
    if (c->stream.Seek(c->stream.handle, 0, 0) != 0) return nullptr;
    OggVorbis_File *vf = (OggVorbis_File *)MEM_ALLOC_ZERO(sizeof(OggVorbis_File));
    ov_callbacks cb = {OggRead, OggSeek, OggClose, OggTell};
    if (vf && ov_open_callbacks(c, vf, nullptr, 0, cb) == 0) return vf;
    MEM_FREE(vf);
    return nullptr;
}

}  // namespace

void SetOggSampleWidth(int bytes) { g_oggSampleWidth = bytes == 1 ? 1 : 2; }

int OpenOggSource(PCMCONV *c) {
    c->ogg.readEnd = -1;
    if (FindReusedOggSerials(&c->stream, &c->ogg.patches, &c->ogg.patchCount) != 0) return -1;
    c->ogg.sampleWidth = 2;  // only 16-bit output is made
    const vorbis_info *info = nullptr;
    int64_t total = 0;
    bool monoToWider = false;
    int32_t links = 0;
    // When later links do not play, vorbisfile is opened again over the stream up to where they
    // start: its own sums over the links (a claimed length of 2^62 samples twice overflows them)
    // and its seeks then cover the links that play alone, and no read reaches the others.
    for (int pass = 0; pass < 2; pass++) {
        OggVorbis_File *vf = OpenVorbisFile(c);
        if (!vf) break;
        c->ogg.file = vf;
        c->ogg.opened = 1;
        info = ov_info(vf, 0);
        if (!info || info->channels < 1 || info->rate < 1) break;
        // The whole sound and its one-second tail must fit in 31 bits.
        links = PlayableLinks(vf, (int64_t)0x7FFFFFFF / (2 * (int64_t)info->channels) - 44100, &total, &monoToWider);
        if (links == 0 || links == ov_streams(vf) || pass == 1) break;
        c->ogg.readEnd = vf->offsets[links];
        ov_clear(vf);
        MEM_FREE(vf);
        c->ogg.file = nullptr;
        c->ogg.opened = 0;
        links = 0;
    }
    if (!c->ogg.opened || !info || info->channels < 1 || info->rate < 1 || links == 0 ||
        links != ov_streams(c->ogg.file) || !FirstBlockDecodes(c->ogg.file)) {
        CloseOggSource(c);
        return -1;
    }
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = (WORD)info->channels;
    f.nSamplesPerSec = (DWORD)info->rate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = (WORD)(f.nChannels * 2);
    f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
    c->outputFormat = f;
    c->dataSize = (int32_t)(f.nChannels * 2 * total);
    c->kind = PCMCONV_OGG;
    c->outSize = kOggBlock;
    c->ogg.playableSamples = total;
    c->ogg.readBytes = monoToWider ? kOggBlock / f.nChannels / 2 * 2 : kOggBlock;
    return 0;
}

int DecodeOggBlock(PCMCONV *c) {
    const int channels = c->outputFormat.nChannels;
    for (;;) {
        int section = 0;
        long n = ov_read(c->ogg.file, (char *)c->outBuffer, c->ogg.readBytes, 0, c->ogg.sampleWidth, 1, &section);
        if (n == OV_HOLE) continue;  // a gap in the data: decoding goes on after it
        if (n <= 0) return -1;
        const vorbis_info *link = ov_info(c->ogg.file, section);
        if (!link) return -1;
        if (link->channels != channels)
            n = MixChannels(reinterpret_cast<int16_t *>(c->outBuffer), n, link->channels, channels);
        c->available = (int32_t)n;
        return 0;
    }
}

int SeekOggSource(PCMCONV *c, int64_t sample) { return ov_pcm_seek(c->ogg.file, sample) == 0 ? 0 : -1; }

int64_t OggTotalSamples(const PCMCONV *c) { return c->ogg.playableSamples; }

void CloseOggSource(PCMCONV *c) {
    if (c->ogg.opened) ov_clear(c->ogg.file);
    MEM_FREE(c->ogg.file);
    MEM_FREE(c->ogg.patches);
    memset(&c->ogg, 0, sizeof c->ogg);
}
