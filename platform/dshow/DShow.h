// Our stand-in for the movie-graph service: reference-counted objects reached through interface
// identifiers, a filter graph per movie that reads a file with FFmpeg, decodes it, hands every
// video frame to a renderer filter at its presentation time on a streaming thread and plays the
// sound track through SDL audio. Only what the movie plug-in calls is declared here.
#pragma once

#include <cstdint>

#include "win32/Win32Com.h"
#include "win32/Win32Sync.h"
#include "win32/Win32Text.h"
#include "win32/Win32Types.h"

using LONG_PTR = intptr_t;
using OAEVENT = LONG_PTR;
// Seconds, as a double.
using REFTIME = double;
// 100-nanosecond units.
using REFERENCE_TIME = int64_t;
// What a graph is doing: State_Stopped, State_Paused or State_Running.
using OAFilterState = LONG;
constexpr OAFilterState State_Stopped = 0;
constexpr OAFilterState State_Paused = 1;
constexpr OAFilterState State_Running = 2;

constexpr HRESULT VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216u);
constexpr HRESULT VFW_E_CANNOT_CONNECT = static_cast<HRESULT>(0x80040217u);
constexpr HRESULT VFW_E_CANNOT_RENDER = static_cast<HRESULT>(0x80040218u);
constexpr HRESULT VFW_E_ALREADY_CONNECTED = static_cast<HRESULT>(0x80040204u);
constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = static_cast<HRESULT>(0x80040265u);

// Interface identifiers.
extern const IID IID_IUnknown;
extern const IID IID_IBaseFilter;
extern const IID IID_IPin;
extern const IID IID_IGraphBuilder;
extern const IID IID_IMediaControl;
extern const IID IID_IMediaEvent;
extern const IID IID_IMediaPosition;
extern const IID IID_IBasicAudio;
extern const IID IID_IMediaFilter;
// The movie graph; the music graph and the filter mapper are declared in DShowMusic.h and
// DShowMapper.h.
extern const CLSID CLSID_FilterGraph;
// Media types.
extern const GUID MEDIATYPE_Video;
extern const GUID MEDIATYPE_Audio;
extern const GUID MEDIASUBTYPE_RGB565;
extern const GUID MEDIASUBTYPE_RGB555;
extern const GUID MEDIASUBTYPE_RGB32;
extern const GUID MEDIASUBTYPE_YUY2;
extern const GUID MEDIASUBTYPE_PCM;
extern const GUID FORMAT_VideoInfo;
extern const GUID FORMAT_WaveFormatEx;
extern const GUID GUID_NULL;

struct IUnknown
{
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;

// Makes a movie graph, a music graph or the filter mapper and answers the asked interface with one
// reference.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);

// Stream notifications.
constexpr LONG EC_COMPLETE = 1;
constexpr LONG EC_USERABORT = 2;
constexpr LONG EC_ERRORABORT = 3;

struct VIDEOINFOHEADER
{
    RECT rcSource;
    RECT rcTarget;
    DWORD dwBitRate;
    DWORD dwBitErrorRate;
    REFERENCE_TIME AvgTimePerFrame;
    BITMAPINFOHEADER bmiHeader;
};

struct WAVEFORMATEX
{
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};

struct AM_MEDIA_TYPE
{
    GUID majortype;
    GUID subtype;
    BOOL bFixedSizeSamples;
    BOOL bTemporalCompression;
    ULONG lSampleSize;
    GUID formattype;
    IUnknown* pUnk;
    ULONG cbFormat;
    // Allocated with new[]; freed by FreeMediaType.
    BYTE* pbFormat;
};

// Frees the format block of a media type, then (DeleteMediaType) the type itself.
void FreeMediaType(AM_MEDIA_TYPE& type);
void DeleteMediaType(AM_MEDIA_TYPE* type);

// A media type that owns a copy of its format block.
class CMediaType : public AM_MEDIA_TYPE
{
public:
    CMediaType();
    CMediaType(const CMediaType& other);
    CMediaType& operator=(const CMediaType& other);
    ~CMediaType();

    const GUID* Type() const { return &majortype; }
    const GUID* Subtype() const { return &subtype; }
    const GUID* FormatType() const { return &formattype; }
    BYTE* Format() const { return pbFormat; }
    ULONG FormatLength() const { return cbFormat; }
    // Replaces the format block with a copy of size bytes; false when out of memory.
    bool SetFormat(const BYTE* format, ULONG size);
    void SetType(const GUID* type) { majortype = *type; }
    void SetSubtype(const GUID* type) { subtype = *type; }
    void SetFormatType(const GUID* type) { formattype = *type; }
};

enum PIN_DIRECTION
{
    PINDIR_INPUT = 0,
    PINDIR_OUTPUT = 1
};

struct IEnumMediaTypes : IUnknown
{
    // Each type comes with its own allocation: free it with DeleteMediaType.
    virtual HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) = 0;
    virtual HRESULT Reset() = 0;
};

struct IPin : IUnknown
{
    virtual HRESULT QueryDirection(PIN_DIRECTION* direction) = 0;
    virtual HRESULT EnumMediaTypes(IEnumMediaTypes** types) = 0;
};

struct IEnumPins : IUnknown
{
    virtual HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) = 0;
    virtual HRESULT Reset() = 0;
};

struct IBaseFilter : IUnknown
{
    virtual HRESULT EnumPins(IEnumPins** pins) = 0;
    virtual HRESULT FindPin(LPCWSTR id, IPin** pin) = 0;
};

struct IEnumFilters : IUnknown
{
    virtual HRESULT Next(ULONG count, IBaseFilter** filters, ULONG* fetched) = 0;
    virtual HRESULT Reset() = 0;
};

struct IGraphBuilder : IUnknown
{
    // The graph holds a reference to the filter until it goes.
    virtual HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) = 0;
    virtual HRESULT EnumFilters(IEnumFilters** filters) = 0;
    // Connects a source's video output to a renderer's input through a decoder, offering the
    // renderer the formats RGB565, RGB555, RGB32 and YUY2 in this order.
    virtual HRESULT Connect(IPin* output, IPin* input) = 0;
    // Connects a source's audio output to the graph's own sound output.
    virtual HRESULT Render(IPin* output) = 0;
    // Opens the file and adds its source filter (pins "Output" for the video, "Audio" for the
    // sound track when there is one); VFW_E_NOT_FOUND when the file cannot be read as a movie.
    virtual HRESULT AddSourceFilter(LPCWSTR fileName, LPCWSTR name, IBaseFilter** filter) = 0;
    // Builds the whole graph that plays a file. Only the music graph renders whole files; the
    // movie graph is built pin by pin.
    virtual HRESULT RenderFile(LPCWSTR, LPCWSTR) { return VFW_E_CANNOT_RENDER; }
};

struct IMediaControl : IUnknown
{
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    // The state the last of Run, Pause and Stop put the graph in; a change takes effect at once,
    // so the wait is never needed.
    virtual HRESULT GetState(LONG timeout, OAFilterState* state) = 0;
};

struct IMediaEvent : IUnknown
{
    // A manual-reset event, set while notifications are queued; owned by the graph.
    virtual HRESULT GetEventHandle(OAEVENT* handle) = 0;
    // Takes the oldest notification, waiting up to timeout milliseconds (E_ABORT when none).
    virtual HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeout) = 0;
    virtual HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;
};

struct IMediaPosition : IUnknown
{
    virtual HRESULT get_Duration(REFTIME* length) = 0;
    // Seconds from the start to what was last delivered; 0 after a rewind until something is.
    virtual HRESULT get_CurrentPosition(REFTIME* time) = 0;
    // Only the start (0) is supported: the movie is rewound.
    virtual HRESULT put_CurrentPosition(REFTIME time) = 0;
};

struct IBasicAudio : IUnknown
{
    // Hundredths of a decibel: 0 full volume, -10000 silence.
    virtual HRESULT put_Volume(LONG volume) = 0;
    virtual HRESULT get_Volume(LONG* volume) = 0;
};

struct IReferenceClock;

struct IMediaFilter : IUnknown
{
    // Without a clock (null) the graph delivers every frame as soon as it is decoded.
    virtual HRESULT SetSyncSource(IReferenceClock* clock) = 0;
};

struct IMediaSample : IUnknown
{
    virtual HRESULT GetPointer(BYTE** data) = 0;
    virtual LONG GetSize() = 0;
    virtual LONG GetActualDataLength() = 0;
    virtual HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) = 0;
};

namespace dshow
{
class RendererInputPin;
class GraphEventSink;
} // namespace dshow

// The base of a video renderer filter. It has one input pin "In"; the graph offers it media
// types through CheckMediaType, sets the accepted one with SetMediaType, and hands it every frame
// on the streaming thread through DoRenderSample. Its reference count starts at 0.
class CBaseVideoRenderer : public RefCounted<IBaseFilter>
{
public:
    CBaseVideoRenderer(REFCLSID clsid, const char* name, IUnknown* outer, HRESULT* result);
    CBaseVideoRenderer(const CBaseVideoRenderer&) = delete;
    CBaseVideoRenderer& operator=(const CBaseVideoRenderer&) = delete;
    virtual ~CBaseVideoRenderer();

    // The end of the stream: the base tells the graph that rendering is complete.
    virtual HRESULT EndOfStream();
    // Stores the type; the connected type is kept by the pin.
    virtual HRESULT SetMediaType(const CMediaType* type);
    virtual HRESULT DoRenderSample(IMediaSample* sample) = 0;
    virtual HRESULT CheckMediaType(const CMediaType* type) = 0;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT EnumPins(IEnumPins** pins) override;
    HRESULT FindPin(LPCWSTR id, IPin** pin) override;

    // What the graph calls: a frame to draw, and the graph it notifies (null to leave it).
    HRESULT Receive(IMediaSample* sample);
    void JoinFilterGraph(dshow::GraphEventSink* graph);
    const CLSID& GetClassId() const { return m_clsid; }

private:
    CLSID m_clsid;
    dshow::RendererInputPin* m_pin;           // owned
    dshow::GraphEventSink* m_graph = nullptr; // not owned: the graph holds the filter
    CRITICAL_SECTION m_graphLock;
};
