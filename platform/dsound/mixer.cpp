// Software mixing of the secondary buffers into 44.1 kHz stereo.
#include "platform/dsound/mixer.h"

#include <cmath>
#include <cstring>

#include "platform/dsound/output.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define SOUND_MIX_X86 1
#endif

namespace {

uint64_t g_framesMixedSingly = 0;

float DecibelGain(LONG hundredths) {
    if (hundredths <= -10000) return 0.0f;
    if (hundredths >= 0) return 1.0f;
    return (float)std::pow(10.0, hundredths / 2000.0);
}

inline void FetchFrame(const uint8_t *data, const WAVEFORMATEX &f, uint64_t frame, float *l, float *r) {
    const uint8_t *p = data + frame * f.nBlockAlign;
    if (f.wBitsPerSample == 16) {
        int16_t a;
        memcpy(&a, p, 2);
        if (f.nChannels == 2) {
            int16_t b;
            memcpy(&b, p + 2, 2);
            *l = a;
            *r = b;
        } else {
            *l = *r = a;
        }
    } else {
        *l = (float)((int)p[0] - 128) * 256.0f;
        *r = f.nChannels == 2 ? (float)((int)p[1] - 128) * 256.0f : *l;
    }
}

// What a voice's mix of one block needs.
struct VOICEMIX {
    const uint8_t *data;
    uint64_t total;  // whole frames
    uint64_t step;   // source frames an output frame, 32.32
    float gainL, gainR;
};

// The voice's data, rate and gains; false (and the voice stopped) when it holds no whole frame.
bool PrepareVoice(SOUND_VOICE &v, VOICEMIX *m) {
    const WAVEFORMATEX &f = v.format;
    m->data = v.data->data();
    m->total = f.nBlockAlign ? v.data->size() / f.nBlockAlign : 0;
    if (m->total == 0) {
        v.playing = false;
        v.position = 0;
        return false;
    }
    const DWORD rate = v.frequency ? v.frequency : f.nSamplesPerSec;
    m->step = ((uint64_t)rate << 32) / SOUND_OUTPUT_RATE;
    m->gainL = m->gainR = DecibelGain(v.volume);
    if (v.pan > 0) m->gainL *= DecibelGain(-v.pan);
    if (v.pan < 0) m->gainR *= DecibelGain(v.pan);
    return true;
}

// A cursor at or past the end: round again when looping (a step may be longer than a short
// buffer), else the voice stops at 0. False when it stopped.
bool PassEnd(SOUND_VOICE &v, uint64_t end) {
    if (v.position < end) return true;
    if (v.looping) {
        v.position %= end;
        return true;
    }
    v.playing = false;
    v.position = 0;
    return false;
}

// One output frame at a time: any rate, any cursor, linear between source frames.
void MixSingly(SOUND_VOICE &v, const VOICEMIX &m, float *acc, uint32_t frames) {
    const WAVEFORMATEX &f = v.format;
    const uint64_t end = m.total << 32;
    uint32_t i = 0;
    while (i < frames) {
        uint64_t at = v.position >> 32;
        uint32_t frac = (uint32_t)v.position;
        float l, r;
        FetchFrame(m.data, f, at, &l, &r);
        if (frac) {
            uint64_t next = at + 1;
            if (next >= m.total) next = v.looping ? 0 : at;
            float l2, r2;
            FetchFrame(m.data, f, next, &l2, &r2);
            float t = frac * (1.0f / 4294967296.0f);
            l += (l2 - l) * t;
            r += (r2 - r) * t;
        }
        acc[2 * i] += l * m.gainL;
        acc[2 * i + 1] += r * m.gainR;
        i++;
        v.position += m.step;
        if (!PassEnd(v, end)) break;
    }
    g_framesMixedSingly += i;
}

#if SOUND_MIX_X86
// Eight 16-bit samples as two sets of four floats.
inline void Widen8(const uint8_t *p, __m128 *lo, __m128 *hi) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    *lo = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(s, s), 16));
    *hi = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(s, s), 16));
}
inline void AddScaled(float *acc, __m128 v, __m128 gains) {
    _mm_storeu_ps(acc, _mm_add_ps(_mm_loadu_ps(acc), _mm_mul_ps(v, gains)));
}
#endif

// `frames` whole source frames from p at the output's rate: each sample times its channel's
// gain, added in. The products and sums are those of one frame at a time.
void MixRun(const uint8_t *p, const WAVEFORMATEX &f, uint32_t frames, float *acc, float gainL, float gainR) {
    uint32_t k = 0;
    if (f.wBitsPerSample == 16 && f.nChannels == 2) {
#if SOUND_MIX_X86
        const __m128 gains = _mm_setr_ps(gainL, gainR, gainL, gainR);
        for (; k + 4 <= frames; k += 4) {
            __m128 lo, hi;
            Widen8(p + (size_t)k * 4, &lo, &hi);
            AddScaled(acc + 2 * k, lo, gains);
            AddScaled(acc + 2 * k + 4, hi, gains);
        }
#endif
        for (; k < frames; k++) {
            int16_t a, b;
            memcpy(&a, p + (size_t)k * 4, 2);
            memcpy(&b, p + (size_t)k * 4 + 2, 2);
            acc[2 * k] += (float)a * gainL;
            acc[2 * k + 1] += (float)b * gainR;
        }
    } else if (f.wBitsPerSample == 16) {
#if SOUND_MIX_X86
        const __m128 gains = _mm_setr_ps(gainL, gainR, gainL, gainR);
        for (; k + 8 <= frames; k += 8) {
            __m128 lo, hi;
            Widen8(p + (size_t)k * 2, &lo, &hi);
            AddScaled(acc + 2 * k, _mm_unpacklo_ps(lo, lo), gains);
            AddScaled(acc + 2 * k + 4, _mm_unpackhi_ps(lo, lo), gains);
            AddScaled(acc + 2 * k + 8, _mm_unpacklo_ps(hi, hi), gains);
            AddScaled(acc + 2 * k + 12, _mm_unpackhi_ps(hi, hi), gains);
        }
#endif
        for (; k < frames; k++) {
            int16_t a;
            memcpy(&a, p + (size_t)k * 2, 2);
            acc[2 * k] += (float)a * gainL;
            acc[2 * k + 1] += (float)a * gainR;
        }
    } else {
        const int channels = f.nChannels == 2 ? 2 : 1;
        for (; k < frames; k++) {
            const uint8_t *s = p + (size_t)k * f.nBlockAlign;
            const float l = (float)((int)s[0] - 128) * 256.0f;
            const float r = channels == 2 ? (float)((int)s[1] - 128) * 256.0f : l;
            acc[2 * k] += l * gainL;
            acc[2 * k + 1] += r * gainR;
        }
    }
}

void MixOne(SOUND_VOICE &v, float *acc, uint32_t frames) {
    VOICEMIX m;
    if (!PrepareVoice(v, &m)) return;
    // At the output's rate from a whole frame the cursor stays on whole frames: runs up to the
    // voice's end or the block's.
    if (m.step != (1ull << 32) || (v.position & 0xFFFFFFFFu) != 0) return MixSingly(v, m, acc, frames);
    const uint64_t end = m.total << 32;
    for (uint32_t i = 0; i < frames;) {
        const uint64_t at = v.position >> 32;
        uint64_t run = m.total - at;
        if (run > frames - i) run = frames - i;
        MixRun(m.data + at * v.format.nBlockAlign, v.format, (uint32_t)run, acc + 2 * (size_t)i, m.gainL, m.gainR);
        i += (uint32_t)run;
        v.position += run << 32;
        if (!PassEnd(v, end)) return;
    }
}

}  // namespace

void MixVoices(SOUND_VOICE *const *voices, size_t count, float *acc, uint32_t frames) {
    for (size_t i = 0; i < count; i++)
        if (voices[i]->playing && voices[i]->data) MixOne(*voices[i], acc, frames);
}

void MixVoicesSingly(SOUND_VOICE *const *voices, size_t count, float *acc, uint32_t frames) {
    VOICEMIX m;
    for (size_t i = 0; i < count; i++)
        if (voices[i]->playing && voices[i]->data && PrepareVoice(*voices[i], &m))
            MixSingly(*voices[i], m, acc, frames);
}

void MixToSamples(const float *acc, int16_t *out, size_t samples) {
    size_t i = 0;
#if SOUND_MIX_X86
    // Held to the 16-bit range first, so that the conversion (to nearest, as nearbyint rounds in
    // the default mode) never meets a value out of its own.
    const __m128 low = _mm_set1_ps(-32768.0f), high = _mm_set1_ps(32767.0f);
    for (; i + 8 <= samples; i += 8) {
        const __m128 a = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(acc + i), low), high);
        const __m128 b = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(acc + i + 4), low), high);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b)));
    }
#endif
    for (; i < samples; i++) {
        const float v = std::nearbyint(acc[i]);
        out[i] = (int16_t)(v < -32768.0f ? -32768.0f : v > 32767.0f ? 32767.0f : v);
    }
}

uint64_t SoundFramesMixedSingly() { return g_framesMixedSingly; }
