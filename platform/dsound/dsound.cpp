// The DirectSound device object and its buffers over the software mixer.
#include "platform/dsound/dsound.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/dsound/mixer.h"
#include "platform/dsound/output.h"
#include "platform/out_of_memory.h"
#include "platform/testing/sound.h"

// The two interface identifiers below are what QueryInterface on Device and on Buffer compare the
// requested id against.
const CLSID CLSID_DirectSound = {0x47D4D946, 0x62E8, 0x11CF, {0x93, 0xBC, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const IID IID_IDirectSound = {0x279AFA83, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const IID IID_IDirectSoundBuffer = {0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};

namespace {

// These are the capabilities Device::GetCaps reports until SoundTestSetCaps replaces them. They
// cover every PCM shape ValidPcm accepts, mono or stereo and 8 or 16 bits, for both primary and
// secondary buffers. The secondary rate range matches the DSBFREQUENCY limits that ValidPcm and
// SetFrequency enforce. Every hardware count stays zero from the value-initialisation.
DSCAPS DefaultCaps() {
    DSCAPS c{};
    c.dwSize = sizeof(DSCAPS);
    c.dwFlags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT |
                DSCAPS_CONTINUOUSRATE | DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO | DSCAPS_SECONDARY8BIT |
                DSCAPS_SECONDARY16BIT;
    c.dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
    c.dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
    c.dwPrimaryBuffers = 1;
    return c;
}

// This process-wide state is shared by every Device and Buffer and by the test hooks at the end of
// the file. It holds failure countdowns, the refused flag set, the reported caps, the format last
// set on a primary buffer, and the counts of live objects.
struct SOUNDSTANDIN {
    // There is one countdown per SOUND_FAILPOINT. A value of -1 never fails. A value of N lets N
    // calls pass and then fails every later call. It is set through SoundTestFailAfter.
    int failAfter[SOUNDFAIL_COUNT];
    DWORD refusedFlags = 0;
    DSCAPS caps = DefaultCaps();
    WAVEFORMATEX primaryFormat{};
    bool primarySet = false;
    DWORD lastFlags = 0;
    int devices = 0;
    int buffers = 0;
    std::atomic<int> blocks{0};
    SOUNDSTANDIN() { std::fill(failAfter, failAfter + SOUNDFAIL_COUNT, -1); }
};

// A function-local static is built on first use, so it exists before the first Device or
// SampleBlock touches it, whatever the order of static initialisation.
SOUNDSTANDIN &Standin() {
    static SOUNDSTANDIN s;
    return s;
}

// Example: with failAfter[p] = 2 the calls return false, false, then true. It stays true on every
// later call, because n is never decremented below 0.
bool Fails(SOUND_FAILPOINT point) {
    int &n = Standin().failAfter[point];
    if (n < 0) return false;
    if (n == 0) return true;
    n--;
    return false;
}

// Sample memory shared by a buffer and its duplicates; counted so tests see the sharing.
struct SampleBlock : SampleBytes {
    // Duplicates share one block through a shared_ptr, so a buffer and all its duplicates together
    // count as one live block.
    explicit SampleBlock(size_t n) : SampleBytes(n, 0) { Standin().blocks++; }
    ~SampleBlock() { Standin().blocks--; }
};

// Only PCM is accepted, with 1 or 2 channels, 8 or 16 bits, and a rate inside
// DSBFREQUENCY_MIN..MAX. A null format is rejected.
bool ValidPcm(const WAVEFORMATEX *f) {
    if (!f || f->wFormatTag != WAVE_FORMAT_PCM) return false;
    if (f->nChannels < 1 || f->nChannels > 2) return false;
    if (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) return false;
    // nBlockAlign must match exactly, because Cursor, SetCurrentPosition and the mixer step
    // through samples by it. For example, 16-bit stereo needs 4 and 8-bit mono needs 1.
    if (f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8) return false;
    return f->nSamplesPerSec >= DSBFREQUENCY_MIN && f->nSamplesPerSec <= DSBFREQUENCY_MAX;
}

class Device;

// Buffer serves as either the primary buffer or a secondary one. The primary holds no samples and
// only records a format in SOUNDSTANDIN. A secondary buffer's SOUND_VOICE is registered with the
// mixer from Attach until the last Release. Methods that change the voice take SoundMixLock and
// call SoundCatchUp first.
class Buffer final : public IDirectSoundBuffer {
public:
    // The buffer starts with one reference, owned by whoever created it.
    Buffer(bool primary, DWORD flags) : primary_(primary), flags_(flags) { Standin().buffers++; }

    HRESULT QueryInterface(REFIID iid, void **out) override {
        return QueryOneInterface<IDirectSoundBuffer>(this, IID_IDirectSoundBuffer, iid, out);
    }
    ULONG AddRef() override { return ++refs_; }
    // Under the mix lock, the voice leaves the mixer and drops its sample reference before the
    // object is deleted. The shared block lives on while a duplicate still holds it.
    ULONG Release() override {
        ULONG n = --refs_;
        if (n == 0) {
            {
                std::lock_guard<std::mutex> g(SoundMixLock());
                if (!primary_) SoundRemoveVoice(&voice_);
                voice_.data.reset();
            }
            Standin().buffers--;
            delete this;
        }
        return n;
    }

    HRESULT GetCaps(LPDSBCAPS caps) override {
        if (!caps || caps->dwSize < sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
        caps->dwFlags = flags_ | DSBCAPS_LOCSOFTWARE;
        // A primary buffer never gets data from Attach, so it reports 0 bytes instead of
        // dereferencing an empty pointer.
        caps->dwBufferBytes = primary_ ? 0 : (DWORD)voice_.data->size();
        caps->dwUnlockTransferRate = 0;
        caps->dwPlayCpuOverhead = 0;
        return DS_OK;
    }
    // The play and write cursors are the same byte offset. It is the whole-frame part of the 32.32
    // position times nBlockAlign. Example: position 0x0000000A80000000 in 16-bit stereo is frame
    // 10, which gives byte 40.
    HRESULT GetCurrentPosition(DWORD *play, DWORD *write) override {
        if (primary_) {
            if (play) *play = 0;
            if (write) *write = 0;
            return DS_OK;
        }
        std::lock_guard<std::mutex> g(SoundMixLock());
        SoundCatchUp();
        DWORD at = Cursor();
        if (play) *play = at;
        if (write) *write = at;
        return DS_OK;
    }
    // With a null format, the call only reports the size through written. A size at least
    // sizeof(PCMWAVEFORMAT) but below sizeof(WAVEFORMATEX) receives the shorter struct. A primary
    // buffer reports the shared format, which stays value-initialised until SetFormat succeeds.
    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size, DWORD *written) override {
        const WAVEFORMATEX &f = primary_ ? Standin().primaryFormat : voice_.format;
        DWORD n = sizeof(WAVEFORMATEX);
        if (!format) {
            if (!written) return DSERR_INVALIDPARAM;
            *written = n;
            return DS_OK;
        }
        if (size < sizeof(PCMWAVEFORMAT)) return DSERR_INVALIDPARAM;
        if (size < n) n = sizeof(PCMWAVEFORMAT);
        memcpy(format, &f, n);
        if (written) *written = n;
        return DS_OK;
    }
    HRESULT GetVolume(LONG *volume) override {
        if (!volume) return DSERR_INVALIDPARAM;
        if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
        std::lock_guard<std::mutex> g(SoundMixLock());
        *volume = voice_.volume;
        return DS_OK;
    }
    HRESULT GetPan(LONG *pan) override {
        if (!pan) return DSERR_INVALIDPARAM;
        if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
        std::lock_guard<std::mutex> g(SoundMixLock());
        *pan = voice_.pan;
        return DS_OK;
    }
    HRESULT GetFrequency(DWORD *frequency) override {
        if (!frequency) return DSERR_INVALIDPARAM;
        if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
        std::lock_guard<std::mutex> g(SoundMixLock());
        *frequency = voice_.frequency ? voice_.frequency : voice_.format.nSamplesPerSec;
        return DS_OK;
    }
    HRESULT GetStatus(DWORD *status) override {
        if (!status) return DSERR_INVALIDPARAM;
        if (Fails(SOUNDFAIL_GETSTATUS)) return DSERR_GENERIC;
        std::lock_guard<std::mutex> g(SoundMixLock());
        // Catching up first means a non-looping voice that ran past its end reads as stopped,
        // because the mixer clears playing at the end.
        SoundCatchUp();
        *status = 0;
        if (voice_.playing) *status = DSBSTATUS_PLAYING | (voice_.looping ? DSBSTATUS_LOOPING : 0);
        return DS_OK;
    }
    // CreateSoundBuffer and DuplicateSoundBuffer hand out buffers that are already set up, so a
    // second Initialize is refused.
    HRESULT Initialize(IDirectSound *, LPCDSBUFFERDESC) override { return DSERR_ALREADYINITIALIZED; }

    // A lock can wrap past the buffer's end, so it returns two regions. Example: size 1000, offset
    // 900 and bytes 300 give 100 bytes at 900, then 200 bytes at 0. Only one lock may be
    // outstanding per buffer.
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID *ptr1, DWORD *bytes1, LPVOID *ptr2, DWORD *bytes2,
                 DWORD flags) override {
        return OutOfMemoryAsResult([&]() -> HRESULT {
            if (!ptr1 || !bytes1) return DSERR_INVALIDPARAM;
            if (primary_) return DSERR_PRIOLEVELNEEDED;
            if (Fails(SOUNDFAIL_LOCK)) return DSERR_GENERIC;
            std::lock_guard<std::mutex> g(SoundMixLock());
            SoundCatchUp();
            const DWORD size = (DWORD)voice_.data->size();
            // These flags replace the offset and bytes arguments before validation. With
            // DSBLOCK_ENTIREBUFFER, any bytes value passes, and the lock then always wraps unless
            // the offset is 0.
            if (flags & DSBLOCK_FROMWRITECURSOR) offset = Cursor();
            if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
            if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
            if (locked_) return DSERR_INVALIDCALL;
            DWORD first = bytes <= size - offset ? bytes : size - offset;
            DWORD second = bytes - first;
            // ptr2 is needed only when the lock actually wraps.
            if (second && !ptr2) return DSERR_INVALIDPARAM;
            // Memory that a playing voice reads is written through a staging copy, which Unlock moves
            // into it under the lock; memory no voice plays (a sound being loaded) is handed out as it is.
            staged_ = SoundDataPlaying(voice_.data.get());
            uint8_t *regions;
            if (staged_) {
                // The tail region and then the head region are laid out back to back in staging_,
                // so the second pointer is just regions + first.
                staging_.assign(voice_.data->begin() + offset, voice_.data->begin() + offset + first);
                staging_.insert(staging_.end(), voice_.data->begin(), voice_.data->begin() + second);
                regions = staging_.data();
            } else {
                regions = voice_.data->data() + offset;
            }
            locked_ = true;
            lockOffset_ = offset;
            lockFirst_ = first;
            lockSecond_ = second;
            lockPtr1_ = regions;
            // When unstaged, the wrapped part is the start of the sample memory itself.
            lockPtr2_ = second ? (staged_ ? regions + first : voice_.data->data()) : nullptr;
            *ptr1 = lockPtr1_;
            *bytes1 = first;
            if (ptr2) *ptr2 = lockPtr2_;
            if (bytes2) *bytes2 = second;
            return DS_OK;
        });
    }
    // Unlock must receive exactly the pointers Lock returned, with sizes no larger than those
    // locked. Only the bytes reported back are copied in, so bytes the caller locked but does not
    // report keep their old content.
    HRESULT Unlock(LPVOID ptr1, DWORD bytes1, LPVOID ptr2, DWORD bytes2) override {
        if (primary_) return DSERR_INVALIDCALL;
        std::lock_guard<std::mutex> g(SoundMixLock());
        if (!locked_ || ptr1 != lockPtr1_ || bytes1 > lockFirst_) return DSERR_INVALIDPARAM;
        if (bytes2 > lockSecond_ || (bytes2 && ptr2 != lockPtr2_)) return DSERR_INVALIDPARAM;
        // The lock ends before the injected failure. A failed Unlock still lets the next Lock
        // proceed, but staged bytes are then never copied.
        locked_ = false;
        if (Fails(SOUNDFAIL_UNLOCK)) return DSERR_GENERIC;
        SoundCatchUp();
        if (staged_) {
            memcpy(voice_.data->data() + lockOffset_, staging_.data(), bytes1);
            if (bytes2) memcpy(voice_.data->data(), staging_.data() + lockFirst_, bytes2);
            staging_.clear();
            staging_.shrink_to_fit();
        }
        return DS_OK;
    }
    HRESULT Play(DWORD, DWORD, DWORD flags) override {
        if (Fails(SOUNDFAIL_PLAY)) return DSERR_GENERIC;
        // A primary buffer only accepts looping play, and that play changes nothing.
        if (primary_) return (flags & DSBPLAY_LOOPING) ? DS_OK : DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> g(SoundMixLock());
        SoundCatchUp();
        // Play does not move the cursor, so after Stop it resumes where it stopped.
        voice_.playing = true;
        voice_.looping = (flags & DSBPLAY_LOOPING) != 0;
        return DS_OK;
    }
    HRESULT SetCurrentPosition(DWORD position) override {
        if (primary_) return DSERR_INVALIDCALL;
        std::lock_guard<std::mutex> g(SoundMixLock());
        SoundCatchUp();
        if (position >= voice_.data->size()) return DSERR_INVALIDPARAM;
        // The position rounds down to a whole frame and the fraction is cleared. Example: in
        // 16-bit stereo, 1003 becomes frame 250, and the cursor then reads 1000.
        voice_.position = (uint64_t)(position / voice_.format.nBlockAlign) << 32;
        return DS_OK;
    }
    HRESULT SetFormat(LPCWAVEFORMATEX format) override {
        if (!primary_) return DSERR_INVALIDCALL;
        if (!ValidPcm(format)) return DSERR_BADFORMAT;
        if (Fails(SOUNDFAIL_SETFORMAT)) return DSERR_GENERIC;
        // The format is stored in the shared SOUNDSTANDIN, so every primary buffer reports the
        // last one set. cbSize is zeroed because no extra bytes are kept. The mixer's output rate
        // does not change.
        Standin().primaryFormat = *format;
        Standin().primaryFormat.cbSize = 0;
        Standin().primarySet = true;
        return DS_OK;
    }
    HRESULT SetVolume(LONG volume) override {
        if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
        // The volume is in hundredths of a decibel. The mixer's gain is 10^(volume/2000), so -600
        // gives about 0.5 and -10000 is silent.
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> g(SoundMixLock());
        SoundCatchUp();
        voice_.volume = volume;
        return DS_OK;
    }
    HRESULT SetPan(LONG pan) override {
        if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
        // A positive pan lowers the left channel by that many hundredths of a decibel, and a
        // negative pan lowers the right. Pan 10000 silences the left.
        if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> g(SoundMixLock());
        SoundCatchUp();
        voice_.pan = pan;
        return DS_OK;
    }
    HRESULT SetFrequency(DWORD frequency) override {
        if (!(flags_ & DSBCAPS_CTRLFREQUENCY) || primary_) return DSERR_CONTROLUNAVAIL;
        // DSBFREQUENCY_ORIGINAL (0) passes and returns the voice to its format's rate.
        if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> g(SoundMixLock());
        SoundCatchUp();
        voice_.frequency = frequency;
        return DS_OK;
    }
    HRESULT Stop() override {
        if (primary_) return DS_OK;
        std::lock_guard<std::mutex> g(SoundMixLock());
        SoundCatchUp();
        voice_.playing = false;
        return DS_OK;
    }
    // Buffers are never lost, so there is nothing to restore.
    HRESULT Restore() override { return DS_OK; }

    // Secondary buffer set-up; lock not needed before the voice is added.
    void Attach(std::shared_ptr<SampleBytes> data, const WAVEFORMATEX &format) {
        // Attach is called once, straight after construction and before the buffer is handed to a
        // caller.
        voice_.data = std::move(data);
        voice_.format = format;
        // cbSize is zeroed so that GetFormat, which copies the whole WAVEFORMATEX, never reports
        // extra bytes.
        voice_.format.cbSize = 0;
        std::lock_guard<std::mutex> g(SoundMixLock());
        SoundAddVoice(&voice_);
    }
    bool primary() const { return primary_; }
    DWORD flags() const { return flags_; }
    // Lock held.
    const SOUND_VOICE &voice() const { return voice_; }

private:
    ~Buffer() = default;
    // The 32.32 position's whole-frame part, times nBlockAlign, gives a byte offset.
    DWORD Cursor() const { return (DWORD)(voice_.position >> 32) * voice_.format.nBlockAlign; }

    std::atomic<ULONG> refs_{1};
    const bool primary_;
    const DWORD flags_;
    SOUND_VOICE voice_;
    // staging_ is non-empty only between a staged Lock and its Unlock.
    SampleBytes staging_;
    bool locked_ = false, staged_ = false;
    // These fields record the current lock so that Unlock can check the caller's pointers and
    // sizes and know where to copy.
    DWORD lockOffset_ = 0, lockFirst_ = 0, lockSecond_ = 0;
    uint8_t *lockPtr1_ = nullptr, *lockPtr2_ = nullptr;
};

// Device needs Initialize, which DirectSoundCreate does, before buffers, caps or a cooperative
// level. CreateSoundBuffer also needs a cooperative level set. Buffers hold no reference to the
// device and can outlive it.
class Device final : public IDirectSound {
public:
    Device() { Standin().devices++; }

    HRESULT QueryInterface(REFIID iid, void **out) override {
        return QueryOneInterface<IDirectSound>(this, IID_IDirectSound, iid, out);
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG n = --refs_;
        if (n == 0) {
            // SoundDeviceClosed runs only for a device whose Initialize succeeded, so it pairs
            // with SoundDeviceOpened.
            if (initialized_) SoundDeviceClosed();
            Standin().devices--;
            delete this;
        }
        return n;
    }

    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER *out, LPUNKNOWN outer) override {
        return OutOfMemoryAsResult([&]() -> HRESULT {
            if (!out) return DSERR_INVALIDPARAM;
            *out = nullptr;
            // A dwSize that ends before guid3DAlgorithm's offset is rejected. A descriptor that
            // stops exactly there is still accepted.
            if (!desc || desc->dwSize < offsetof(DSBUFFERDESC, guid3DAlgorithm)) return DSERR_INVALIDPARAM;
            if (outer) return DSERR_NOAGGREGATION;
            if (!initialized_) return DSERR_UNINITIALIZED;
            if (!level_) return DSERR_PRIOLEVELNEEDED;
            // The flags are recorded before the later checks, so tests see them even when creation
            // fails.
            Standin().lastFlags = desc->dwFlags;
            if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
                if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
                if (Fails(SOUNDFAIL_PRIMARY)) return DSERR_GENERIC;
                *out = new Buffer(true, desc->dwFlags);
                return DS_OK;
            }
            if (desc->dwFlags & (DSBCAPS_CTRL3D | DSBCAPS_CTRLFX)) return DSERR_UNSUPPORTED;
            if (!ValidPcm(desc->lpwfxFormat)) return DSERR_BADFORMAT;
            if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
            // Only an exact match of the whole flag set is refused, and a zero refusedFlags
            // refuses nothing.
            if (Standin().refusedFlags && desc->dwFlags == Standin().refusedFlags) return DSERR_CONTROLUNAVAIL;
            if (Fails(SOUNDFAIL_SECONDARY)) return DSERR_OUTOFMEMORY;
            std::shared_ptr<SampleBytes> data = std::make_shared<SampleBlock>(desc->dwBufferBytes);
            Buffer *b = new Buffer(false, desc->dwFlags);
            b->Attach(std::move(data), *desc->lpwfxFormat);
            *out = b;
            return DS_OK;
        });
    }
    // dwSize must match exactly. It is rewritten after the copy so that caps set by a test cannot
    // change it.
    HRESULT GetCaps(LPDSCAPS caps) override {
        if (!caps || caps->dwSize != sizeof(DSCAPS)) return DSERR_INVALIDPARAM;
        if (!initialized_) return DSERR_UNINITIALIZED;
        *caps = Standin().caps;
        caps->dwSize = sizeof(DSCAPS);
        return DS_OK;
    }
    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER *duplicate) override {
        return OutOfMemoryAsResult([&]() -> HRESULT {
            if (!original || !duplicate) return DSERR_INVALIDPARAM;
            *duplicate = nullptr;
            if (!initialized_) return DSERR_UNINITIALIZED;
            // original must be a Buffer made in this file.
            Buffer *src = static_cast<Buffer *>(original);
            if (src->primary()) return DSERR_INVALIDCALL;
            if (Fails(SOUNDFAIL_DUPLICATE)) return DSERR_OUTOFMEMORY;
            Buffer *b = new Buffer(false, src->flags());
            std::shared_ptr<SampleBytes> data;
            WAVEFORMATEX format;
            LONG volume, pan;
            DWORD frequency;
            {
                std::lock_guard<std::mutex> g(SoundMixLock());
                data = src->voice().data;
                format = src->voice().format;
                volume = src->voice().volume;
                pan = src->voice().pan;
                frequency = src->voice().frequency;
            }
            // The duplicate shares the source's sample block, so the block count does not change.
            // It copies volume, pan and frequency only where its flags allow the matching Set
            // call.
            b->Attach(std::move(data), format);
            if (b->flags() & DSBCAPS_CTRLVOLUME) b->SetVolume(volume);
            if (b->flags() & DSBCAPS_CTRLPAN) b->SetPan(pan);
            if (b->flags() & DSBCAPS_CTRLFREQUENCY) b->SetFrequency(frequency);
            *duplicate = b;
            return DS_OK;
        });
    }
    HRESULT SetCooperativeLevel(HWND, DWORD level) override {
        if (!initialized_) return DSERR_UNINITIALIZED;
        // Levels must fall between DSSCL_NORMAL and DSSCL_WRITEPRIMARY. Any of them lets
        // CreateSoundBuffer proceed.
        if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
        if (Fails(SOUNDFAIL_COOPERATIVE)) return DSERR_ALLOCATED;
        level_ = level;
        return DS_OK;
    }
    HRESULT Compact() override { return initialized_ ? DS_OK : DSERR_UNINITIALIZED; }
    HRESULT GetSpeakerConfig(DWORD *config) override {
        if (!config) return DSERR_INVALIDPARAM;
        *config = speakers_;
        return DS_OK;
    }
    HRESULT SetSpeakerConfig(DWORD config) override {
        // Any value is stored and returned unchanged by GetSpeakerConfig.
        speakers_ = config;
        return DS_OK;
    }
    HRESULT Initialize(const GUID *device) override {
        if (initialized_) return DSERR_ALREADYINITIALIZED;
        static const GUID none{};
        // A null device or a GUID equal to none is accepted, while any other GUID fails with
        // DSERR_NODRIVER.
        if (device && !IsEqualGUID(*device, none)) return DSERR_NODRIVER;
        if (Fails(SOUNDFAIL_INITIALIZE)) return DSERR_NODRIVER;
        initialized_ = true;
        SoundDeviceOpened();
        return DS_OK;
    }

private:
    // The destructor is private, so only Release can delete a Device.
    ~Device() = default;
    std::atomic<ULONG> refs_{1};
    bool initialized_ = false;
    DWORD level_ = 0;
    DWORD speakers_ = 0x00000004;  // stereo
};

}  // namespace

// The class factory registered for CLSID_DirectSound.
HRESULT CreateDirectSoundObject(REFIID iid, void **out) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        *out = nullptr;
        // An injected failure reports the class as unregistered, before any object exists.
        if (Fails(SOUNDFAIL_CREATE)) return REGDB_E_CLASSNOTREG;
        Device *d = new Device();
        HRESULT hr = d->QueryInterface(iid, out);
        // Release drops the creation reference, leaving only the reference QueryInterface handed
        // out, if it succeeded.
        d->Release();
        return hr;
    });
}

HRESULT DirectSoundCreate(const GUID *device, LPDIRECTSOUND *out, LPUNKNOWN outer) {
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer) return DSERR_NOAGGREGATION;
    void *p = nullptr;
    HRESULT hr = CreateDirectSoundObject(IID_IDirectSound, &p);
    if (FAILED(hr)) return hr;
    IDirectSound *ds = static_cast<IDirectSound *>(p);
    // An object whose Initialize fails is released, so the caller never receives a half-made
    // device.
    hr = ds->Initialize(device);
    if (FAILED(hr)) {
        ds->Release();
        return hr;
    }
    *out = ds;
    return DS_OK;
}

HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, LPVOID context) {
    if (!callback) return DSERR_INVALIDPARAM;
    // One device: the default one, with no GUID. Once it plays through a host's output, the
    // description names that output, so that the library's device log tells what sound it found.
    char description[256] = "ソフトウェアミキサー 44.1kHz ステレオ";
    // The output name is appended only when it is not "headless". snprintf, bounded by the space
    // left, cuts a long name short instead of overrunning description.
    const char *output = CurrentSoundOutputName();
    if (std::strcmp(output, "headless") != 0) {
        const size_t n = std::strlen(description);
        std::snprintf(description + n, sizeof description - n, " (%s)", output);
    }
    // The device is reported once, with a null GUID, which Initialize accepts as the default
    // device. The callback's return value is not used.
    callback(nullptr, description, "mixer", context);
    return DS_OK;
}

void SoundTestFailAfter(SOUND_FAILPOINT point, int after) {
    // Point values outside 0..SOUNDFAIL_COUNT-1 are ignored.
    if (point >= 0 && point < SOUNDFAIL_COUNT) Standin().failAfter[point] = after;
}
void SoundTestRefuseBufferFlags(DWORD flags) { Standin().refusedFlags = flags; }
void SoundTestSetCaps(const DSCAPS *caps) {
    // A null caps pointer restores DefaultCaps. In either case dwSize is forced to the real size.
    Standin().caps = caps ? *caps : DefaultCaps();
    Standin().caps.dwSize = sizeof(DSCAPS);
}
void SoundEnumTestReset();
// This resets configuration only. The device, buffer and block counts still reflect live objects.
void SoundTestReset() {
    SOUNDSTANDIN &s = Standin();
    std::fill(s.failAfter, s.failAfter + SOUNDFAIL_COUNT, -1);
    s.refusedFlags = 0;
    s.caps = DefaultCaps();
    s.primarySet = false;
    s.primaryFormat = {};
    s.lastFlags = 0;
    SoundSinkTestReset();
    SoundEnumTestReset();
}
int SoundTestLiveDevices() { return Standin().devices; }
int SoundTestLiveBuffers() { return Standin().buffers; }
int SoundTestSampleBlocks() { return Standin().blocks; }
// It returns FALSE until a primary SetFormat succeeds after the last reset.
BOOL SoundTestPrimaryFormat(WAVEFORMATEX *out) {
    if (!Standin().primarySet) return FALSE;
    if (out) *out = Standin().primaryFormat;
    return TRUE;
}
DWORD SoundTestLastBufferFlags() { return Standin().lastFlags; }
