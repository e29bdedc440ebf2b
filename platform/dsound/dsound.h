// DirectSound (version 8 names, first interfaces): the device object, its secondary buffers and
// the primary buffer. Buffers are mixed in software into 44.1 kHz 16-bit stereo and handed to the
// host's sound output (see platform/dsound/output.h).
#pragma once

#include "platform/mmreg.h"
#include "platform/com/com.h"

// 0x0800 matches the version 8 names that the file's heading comment describes.
#define DIRECTSOUND_VERSION 0x0800

// These are defined in dsound.cpp.
extern const CLSID CLSID_DirectSound;
extern const IID IID_IDirectSound;
extern const IID IID_IDirectSoundBuffer;

// Codes with the 0x8878 prefix are DirectSound's own. The rest reuse generic COM and Win32 values.
#define DS_OK ((HRESULT)0)
#define DSERR_ALLOCATED ((HRESULT)0x8878000Au)
#define DSERR_CONTROLUNAVAIL ((HRESULT)0x8878001Eu)
#define DSERR_INVALIDPARAM ((HRESULT)0x80070057u)
#define DSERR_INVALIDCALL ((HRESULT)0x88780032u)
#define DSERR_GENERIC ((HRESULT)0x80004005u)
#define DSERR_PRIOLEVELNEEDED ((HRESULT)0x88780046u)
#define DSERR_OUTOFMEMORY ((HRESULT)0x8007000Eu)
#define DSERR_BADFORMAT ((HRESULT)0x88780064u)
#define DSERR_UNSUPPORTED ((HRESULT)0x80004001u)
#define DSERR_NODRIVER ((HRESULT)0x88780078u)
#define DSERR_ALREADYINITIALIZED ((HRESULT)0x88780082u)
#define DSERR_NOAGGREGATION ((HRESULT)0x80040110u)
#define DSERR_BUFFERLOST ((HRESULT)0x88780096u)
#define DSERR_UNINITIALIZED ((HRESULT)0x887800AAu)

// SetCooperativeLevel accepts only the range from NORMAL to WRITEPRIMARY, so these values must
// stay consecutive.
#define DSSCL_NORMAL 0x1u
#define DSSCL_PRIORITY 0x2u
#define DSSCL_EXCLUSIVE 0x3u
#define DSSCL_WRITEPRIMARY 0x4u

#define DSCAPS_PRIMARYMONO 0x00000001u
#define DSCAPS_PRIMARYSTEREO 0x00000002u
#define DSCAPS_PRIMARY8BIT 0x00000004u
#define DSCAPS_PRIMARY16BIT 0x00000008u
#define DSCAPS_CONTINUOUSRATE 0x00000010u
#define DSCAPS_EMULDRIVER 0x00000020u
#define DSCAPS_CERTIFIED 0x00000040u
#define DSCAPS_SECONDARYMONO 0x00000100u
#define DSCAPS_SECONDARYSTEREO 0x00000200u
#define DSCAPS_SECONDARY8BIT 0x00000400u
#define DSCAPS_SECONDARY16BIT 0x00000800u

// GetCaps on a buffer always adds DSBCAPS_LOCSOFTWARE. CreateSoundBuffer refuses CTRL3D and CTRLFX
// with DSERR_UNSUPPORTED.
#define DSBCAPS_PRIMARYBUFFER 0x00000001u
#define DSBCAPS_STATIC 0x00000002u
#define DSBCAPS_LOCHARDWARE 0x00000004u
#define DSBCAPS_LOCSOFTWARE 0x00000008u
#define DSBCAPS_CTRL3D 0x00000010u
#define DSBCAPS_CTRLFREQUENCY 0x00000020u
#define DSBCAPS_CTRLPAN 0x00000040u
#define DSBCAPS_CTRLVOLUME 0x00000080u
#define DSBCAPS_CTRLPOSITIONNOTIFY 0x00000100u
#define DSBCAPS_CTRLFX 0x00000200u
#define DSBCAPS_STICKYFOCUS 0x00004000u
#define DSBCAPS_GLOBALFOCUS 0x00008000u
#define DSBCAPS_GETCURRENTPOSITION2 0x00010000u
#define DSBCAPS_MUTE3DATMAXDISTANCE 0x00020000u
#define DSBCAPS_LOCDEFER 0x00040000u

#define DSBPLAY_LOOPING 0x00000001u
#define DSBSTATUS_PLAYING 0x00000001u
#define DSBSTATUS_BUFFERLOST 0x00000002u
#define DSBSTATUS_LOOPING 0x00000004u
// FROMWRITECURSOR makes Lock ignore its offset argument, and ENTIREBUFFER makes it ignore its
// bytes argument.
#define DSBLOCK_FROMWRITECURSOR 0x00000001u
#define DSBLOCK_ENTIREBUFFER 0x00000002u

// A frequency of 0 is accepted by SetFrequency and means the format's own rate. MIN and MAX bound
// both ValidPcm and SetFrequency.
#define DSBFREQUENCY_ORIGINAL 0
#define DSBFREQUENCY_MIN 100
#define DSBFREQUENCY_MAX 200000
// Both pan and volume are in hundredths of a decibel. The mixer treats -10000 as silence and 0 as
// unity gain.
#define DSBPAN_LEFT (-10000)
#define DSBPAN_CENTER 0
#define DSBPAN_RIGHT 10000
#define DSBVOLUME_MIN (-10000)
#define DSBVOLUME_MAX 0
// These bound the byte size of a secondary buffer in CreateSoundBuffer.
#define DSBSIZE_MIN 4
#define DSBSIZE_MAX 0x0FFFFFFF

// Every field is a DWORD. Device::GetCaps requires dwSize to equal this struct's size exactly.
struct DSCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwMinSecondarySampleRate;
    DWORD dwMaxSecondarySampleRate;
    DWORD dwPrimaryBuffers;
    DWORD dwMaxHwMixingAllBuffers;
    DWORD dwMaxHwMixingStaticBuffers;
    DWORD dwMaxHwMixingStreamingBuffers;
    DWORD dwFreeHwMixingAllBuffers;
    DWORD dwFreeHwMixingStaticBuffers;
    DWORD dwFreeHwMixingStreamingBuffers;
    DWORD dwMaxHw3DAllBuffers;
    DWORD dwMaxHw3DStaticBuffers;
    DWORD dwMaxHw3DStreamingBuffers;
    DWORD dwFreeHw3DAllBuffers;
    DWORD dwFreeHw3DStaticBuffers;
    DWORD dwFreeHw3DStreamingBuffers;
    DWORD dwTotalHwMemBytes;
    DWORD dwFreeHwMemBytes;
    DWORD dwMaxContigFreeHwMemBytes;
    DWORD dwUnlockTransferRateHwBuffers;
    DWORD dwPlayCpuOverheadSwBuffers;
    DWORD dwReserved1;
    DWORD dwReserved2;
};
typedef DSCAPS *LPDSCAPS;
// 96 bytes is 24 DWORDs with no padding, which is the size callers set in dwSize.
static_assert(sizeof(DSCAPS) == 96);

struct DSBCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwUnlockTransferRate;
    DWORD dwPlayCpuOverhead;
};
typedef DSBCAPS *LPDSBCAPS;

// guid3DAlgorithm is optional for callers. CreateSoundBuffer accepts a dwSize that stops at its
// offset.
struct DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat;
    GUID guid3DAlgorithm;
};
typedef DSBUFFERDESC *LPDSBUFFERDESC;
typedef const DSBUFFERDESC *LPCDSBUFFERDESC;

// The method order is part of the calling contract, since callers reach these methods through the
// vtable. Methods must not be reordered or inserted.
struct IDirectSoundBuffer : IUnknown {
    virtual HRESULT GetCaps(LPDSBCAPS caps) = 0;
    virtual HRESULT GetCurrentPosition(DWORD *playCursor, DWORD *writeCursor) = 0;
    virtual HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, DWORD *sizeWritten) = 0;
    virtual HRESULT GetVolume(LONG *volume) = 0;
    virtual HRESULT GetPan(LONG *pan) = 0;
    virtual HRESULT GetFrequency(DWORD *frequency) = 0;
    virtual HRESULT GetStatus(DWORD *status) = 0;
    virtual HRESULT Initialize(struct IDirectSound *device, LPCDSBUFFERDESC desc) = 0;
    virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID *ptr1, DWORD *bytes1, LPVOID *ptr2, DWORD *bytes2,
                         DWORD flags) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT SetCurrentPosition(DWORD newPosition) = 0;
    virtual HRESULT SetFormat(LPCWAVEFORMATEX format) = 0;
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT SetPan(LONG pan) = 0;
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Unlock(LPVOID ptr1, DWORD bytes1, LPVOID ptr2, DWORD bytes2) = 0;
    virtual HRESULT Restore() = 0;

protected:
    // The protected destructor means callers end a buffer's life only through Release.
    ~IDirectSoundBuffer() = default;
};
typedef IDirectSoundBuffer *LPDIRECTSOUNDBUFFER;

struct IDirectSound : IUnknown {
    virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER *buffer, LPUNKNOWN outer) = 0;
    virtual HRESULT GetCaps(LPDSCAPS caps) = 0;
    virtual HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER *duplicate) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    virtual HRESULT Compact() = 0;
    virtual HRESULT GetSpeakerConfig(DWORD *config) = 0;
    virtual HRESULT SetSpeakerConfig(DWORD config) = 0;
    virtual HRESULT Initialize(const GUID *device) = 0;

protected:
    ~IDirectSound() = default;
};
typedef IDirectSound *LPDIRECTSOUND;

// The GUID is null for the default device, and module receives a short name.
typedef BOOL (*LPDSENUMCALLBACKA)(GUID *guid, LPCSTR description, LPCSTR module, LPVOID context);
HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, LPVOID context);
HRESULT DirectSoundCreate(const GUID *device, LPDIRECTSOUND *out, LPUNKNOWN outer);
