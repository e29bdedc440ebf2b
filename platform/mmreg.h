// Wave format records (byte layout as stored in files, so packed).
#pragma once

#include "platform/windef.h"

// Values of the wFormatTag field; OpenImaAdpcmCodec and OpenMsAdpcmCodec each accept only their
// own.
#define WAVE_FORMAT_PCM 0x0001
#define WAVE_FORMAT_ADPCM 0x0002
#define WAVE_FORMAT_IEEE_FLOAT 0x0003
#define WAVE_FORMAT_ALAW 0x0006
#define WAVE_FORMAT_MULAW 0x0007
#define WAVE_FORMAT_IMA_ADPCM 0x0011
#define WAVE_FORMAT_MPEGLAYER3 0x0055
#define WAVE_FORMAT_EXTENSIBLE 0xFFFE

#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    // Bytes per block; for the ADPCM formats this is a whole compressed block, and its size sets
    // the samples per block.
    WORD nBlockAlign;
    WORD wBitsPerSample;
    // Number of extra format bytes after these 18; the codec records below begin with them.
    WORD cbSize;
};
typedef WAVEFORMATEX *LPWAVEFORMATEX;
typedef const WAVEFORMATEX *LPCWAVEFORMATEX;

// WAVE_FORMAT_EXTENSIBLE: the block after WAVEFORMATEX (cbSize 22 or more).
struct WAVEFORMATEXTENSIBLE {
    // Its cbSize must be at least 22, the 2 + 4 + 16 bytes of the fields below.
    WAVEFORMATEX Format;
    WORD wValidBitsPerSample;
    DWORD dwChannelMask;
    BYTE SubFormat[16];  // the sub-format's GUID as stored
};
// The PCM sub-format (KSDATAFORMAT_SUBTYPE_PCM) as a format block stores it.
inline constexpr BYTE KSDATAFORMAT_SUBTYPE_PCM_BYTES[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                            0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The first six fields of WAVEFORMATEX without cbSize: 16 bytes.
struct PCMWAVEFORMAT {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
};

struct ADPCMCOEFSET {
    SHORT iCoef1;
    SHORT iCoef2;
};
struct ADPCMWAVEFORMAT {
    WAVEFORMATEX wfx;
    WORD wSamplesPerBlock;
    WORD wNumCoef;
    // Declared with one entry; OpenMsAdpcmCodec reads wNumCoef of them and requires cbSize to be 4
    // plus 4 per entry.
    ADPCMCOEFSET aCoef[1];  // wNumCoef entries follow
};

struct IMAADPCMWAVEFORMAT {
    WAVEFORMATEX wfx;
    // When cbSize is at least 2, OpenImaAdpcmCodec checks this against the count derived from
    // nBlockAlign.
    WORD wSamplesPerBlock;
};

// The bytes after WAVEFORMATEX in MPEGLAYER3WAVEFORMAT: 2 + 4 + 2 + 2 + 2.
#define MPEGLAYER3_WFX_EXTRA_BYTES 12
#define MPEGLAYER3_ID_UNKNOWN 0
#define MPEGLAYER3_ID_MPEG 1
#define MPEGLAYER3_ID_CONSTANTFRAMESIZE 2
#define MPEGLAYER3_FLAG_PADDING_ISO 0x00000000u
#define MPEGLAYER3_FLAG_PADDING_ON 0x00000001u
#define MPEGLAYER3_FLAG_PADDING_OFF 0x00000002u

struct MPEGLAYER3WAVEFORMAT {
    WAVEFORMATEX wfx;
    WORD wID;
    DWORD fdwFlags;
    WORD nBlockSize;
    WORD nFramesPerBlock;
    WORD nCodecDelay;
};
#pragma pack(pop)

static_assert(sizeof(WAVEFORMATEX) == 18);
// 18 header bytes plus the 12 extra; any padding would break these sizes.
static_assert(sizeof(MPEGLAYER3WAVEFORMAT) == 30);
// 18 plus the 2-byte wSamplesPerBlock.
static_assert(sizeof(IMAADPCMWAVEFORMAT) == 20);
