// DirectShow as far as the library's movie layer uses it: the filter graph (building, running,
// seeking, its audio), media types and samples, and the base class of a video renderer filter.
//
// RenderFile builds a source and decoders over the decoding libraries for a movie file (AVI, ASF,
// MPEG, MP4 and the like): the graph's video renderer is offered 24-bit RGB, top row first, and
// gets each picture on a streaming thread at its presentation time; the first sound track plays
// through a DirectSound buffer of the graph's own. The test face (platform/testing/dshow.h) adds
// test sources, which stream numbered frames as the test allows.
#pragma once

#include "platform/com/com.h"
#include "platform/gdi32/gdi32.h"

typedef LONGLONG REFERENCE_TIME;  // 100 ns units

#define VFW_E_CANNOT_CONNECT ((HRESULT)0x80040217u)
#define VFW_E_CANNOT_RENDER ((HRESULT)0x80040218u)
#define VFW_E_NOT_CONNECTED ((HRESULT)0x80040209u)
#define VFW_E_NOT_FOUND ((HRESULT)0x80040216u)
#define VFW_E_UNSUPPORTED_STREAM ((HRESULT)0x80040265u)

#define AM_SEEKING_NoPositioning 0x0u
#define AM_SEEKING_AbsolutePositioning 0x1u

extern const CLSID CLSID_FilterGraph;
extern const IID IID_IGraphBuilder;
extern const IID IID_IMediaControl;
extern const IID IID_IMediaSeeking;
extern const IID IID_IBasicAudio;
extern const IID IID_IBaseFilter;
extern const GUID MEDIATYPE_Video;
extern const GUID MEDIASUBTYPE_RGB24;
extern const GUID MEDIASUBTYPE_RGB32;
extern const GUID FORMAT_VideoInfo;

struct AM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
    BOOL bFixedSizeSamples;
    BOOL bTemporalCompression;
    ULONG lSampleSize;
    GUID formattype;
    IUnknown *pUnk;
    ULONG cbFormat;
    BYTE *pbFormat;
};

// The base classes' media type: the plain record with its accessors.
class CMediaType : public AM_MEDIA_TYPE {
public:
    CMediaType() : AM_MEDIA_TYPE{} {}
    const GUID *Type() const { return &majortype; }
    const GUID *Subtype() const { return &subtype; }
    const GUID *FormatType() const { return &formattype; }
    BYTE *Format() const { return pbFormat; }
    ULONG FormatLength() const { return cbFormat; }
};

struct VIDEOINFOHEADER {
    RECT rcSource;
    RECT rcTarget;
    DWORD dwBitRate;
    DWORD dwBitErrorRate;
    REFERENCE_TIME AvgTimePerFrame;
    BITMAPINFOHEADER bmiHeader;
};

struct IMediaSample : IUnknown {
    virtual HRESULT GetPointer(BYTE **buffer) = 0;
    virtual LONG GetSize() = 0;              // bytes of the buffer
    virtual LONG GetActualDataLength() = 0;  // bytes of data in it
};

// The stand-in's own, beside DirectShow's interfaces: a movie file's video sample that still holds
// the decoder's picture. Its GetPointer converts the picture to the connected 24-bit type on the
// first call. A renderer that finds this interface on a sample may keep the sample instead (AddRef)
// and have rows of the picture converted straight into 32-bit pixels when it wants them, on any
// thread and as often as it likes; the picture stays as it is while the sample lives.
struct IMediaPicture : IUnknown {
    // Rows [first, first + count) of the picture, top row first, as 32-bit pixels (blue, green,
    // red, 0xFF) into rows of `pitch` bytes from `bits`; nothing outside those rows' pixels is
    // written. E_POINTER, or E_INVALIDARG for rows outside the picture or a pitch shorter than a row.
    virtual HRESULT ConvertRows(LONG first, LONG count, BYTE *bits, LONG pitch) = 0;
};
extern const IID IID_IMediaPicture;

struct IBaseFilter : IUnknown {
    virtual HRESULT GetClassID(CLSID *clsid) = 0;
};

struct IGraphBuilder : IUnknown {
    virtual HRESULT AddFilter(IBaseFilter *filter, LPCWSTR name) = 0;
    virtual HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) = 0;
};

struct IMediaControl : IUnknown {
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
};

struct IMediaSeeking : IUnknown {
    virtual HRESULT GetDuration(LONGLONG *duration) = 0;
    virtual HRESULT GetStopPosition(LONGLONG *stop) = 0;
    virtual HRESULT GetCurrentPosition(LONGLONG *current) = 0;
    virtual HRESULT SetPositions(LONGLONG *current, DWORD currentFlags, LONGLONG *stop, DWORD stopFlags) = 0;
};

struct IBasicAudio : IUnknown {
    virtual HRESULT put_Volume(LONG volume) = 0;  // hundredths of a decibel, -10,000 .. 0 (else E_INVALIDARG)
    virtual HRESULT get_Volume(LONG *volume) = 0;
};

// The base of a video renderer: a reference-counted filter that the graph connects with a media
// type it accepts (CheckMediaType, then SetMediaType) and hands samples to (DoRenderSample) on
// its streaming thread.
class CBaseVideoRenderer : public IBaseFilter {
public:
    CBaseVideoRenderer(REFCLSID clsid, LPCSTR name, LPUNKNOWN outer, HRESULT *result);
    virtual ~CBaseVideoRenderer() = default;

    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetClassID(CLSID *clsid) override;

    virtual HRESULT CheckMediaType(const CMediaType *type) = 0;
    virtual HRESULT SetMediaType(const CMediaType *type);
    virtual HRESULT DoRenderSample(IMediaSample *sample) = 0;

private:
    CLSID clsid_;
    ULONG refs_ = 1;
};

void PlatformRegisterDirectShow();
