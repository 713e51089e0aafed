/*
 * Defines the identifiers, creates graph and mapper objects by class, and manages the memory of
 * media types. A CMediaType owns its format block, which SetFormat replaces and FreeMediaType
 * drops. The enumerator hands out heap copies made as CMediaType, and DeleteMediaType frees them
 * as that same type.
 */
#include <cstring>
#include <new>

#include "dshow/DShowGraph.h"
#include "dshow/DShowMapper.h"
#include "dshow/DShowMusic.h"
#include "dshow/DShowObjects.h"

namespace
{
// Our identifiers share one base and differ in the first field; only this program reads them.
constexpr GUID Ours(uint32_t serial)
{
    // Being constexpr, this lets the constants below be set before any dynamic initialiser runs,
    // so static objects elsewhere can use them. Each serial must stay unique, since nothing else
    // tells two of these identifiers apart.
    return GUID{serial, 0x7165, 0x6C00, {0x51, 0x45, 0x4C, 0x44, 0x53, 0x48, 0x4F, 0x57}};
}
} // namespace

const IID IID_IUnknown = Ours(0x100);
const IID IID_IBaseFilter = Ours(0x101);
const IID IID_IPin = Ours(0x102);
const IID IID_IGraphBuilder = Ours(0x103);
const IID IID_IMediaControl = Ours(0x104);
const IID IID_IMediaEvent = Ours(0x105);
const IID IID_IMediaPosition = Ours(0x106);
const IID IID_IBasicAudio = Ours(0x107);
const IID IID_IMediaFilter = Ours(0x108);
const CLSID CLSID_FilterGraph = Ours(0x200);
const GUID MEDIATYPE_Video = Ours(0x300);
const GUID MEDIATYPE_Audio = Ours(0x301);
const GUID MEDIASUBTYPE_RGB565 = Ours(0x400);
const GUID MEDIASUBTYPE_RGB555 = Ours(0x401);
const GUID MEDIASUBTYPE_RGB32 = Ours(0x402);
const GUID MEDIASUBTYPE_YUY2 = Ours(0x403);
const GUID MEDIASUBTYPE_PCM = Ours(0x404);
const GUID FORMAT_VideoInfo = Ours(0x500);
const GUID FORMAT_WaveFormatEx = Ours(0x501);
const GUID GUID_NULL = GUID{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, void** object)
{
    if (object == nullptr)
    {
        return E_POINTER;
    }
    *object = nullptr;
    if (outer != nullptr)
    {
        return E_NOINTERFACE;
    }
    if (clsid == CLSID_MusicGraph)
    {
        return dshow::CreateMusicGraph(iid, object);
    }
    if (clsid == CLSID_FilterMapper2)
    {
        return dshow::CreateFilterMapper(iid, object);
    }
    if (!(clsid == CLSID_FilterGraph))
    {
        return E_NOINTERFACE;
    }
    auto* const graph = new (std::nothrow) dshow::FilterGraph;
    if (graph == nullptr)
    {
        return E_OUTOFMEMORY;
    }
    const HRESULT result = graph->QueryInterface(iid, object);
    // Gives up the creating reference. The one QueryInterface took for the caller keeps the graph
    // alive; when the interface is refused, none is left.
    graph->Release();
    return result;
}

void FreeMediaType(AM_MEDIA_TYPE& type)
{
    delete[] type.pbFormat;
    type.pbFormat = nullptr;
    type.cbFormat = 0;
    if (type.pUnk != nullptr)
    {
        type.pUnk->Release();
        type.pUnk = nullptr;
    }
}

void DeleteMediaType(AM_MEDIA_TYPE* type)
{
    if (type == nullptr)
    {
        return;
    }
    FreeMediaType(*type);
    // The base has no virtual destructor, so the cast must name the type that was allocated; an
    // object not made as a CMediaType must not come here. The destructor frees again, but finds
    // null pointers.
    delete static_cast<CMediaType*>(type);
}

CMediaType::CMediaType()
    : AM_MEDIA_TYPE{GUID_NULL, GUID_NULL, 1, 0, 0, GUID_NULL, nullptr, 0, nullptr}
{
}

CMediaType::CMediaType(const CMediaType& other) : AM_MEDIA_TYPE(other)
{
    // The base copy took over other's pointers. SetFormat deletes pbFormat first, so without
    // clearing it other's block would be freed; clearing pUnk keeps the destructor from releasing
    // a reference never taken.
    pUnk = nullptr;
    pbFormat = nullptr;
    cbFormat = 0;
    SetFormat(other.pbFormat, other.cbFormat);
}

CMediaType& CMediaType::operator=(const CMediaType& other)
{
    if (this != &other)
    {
        FreeMediaType(*this);
        static_cast<AM_MEDIA_TYPE&>(*this) = other;
        pbFormat = nullptr;
        cbFormat = 0;
        SetFormat(other.pbFormat, other.cbFormat);
    }
    return *this;
}

CMediaType::~CMediaType()
{
    FreeMediaType(*this);
}

bool CMediaType::SetFormat(const BYTE* format, ULONG size)
{
    // The old block goes first, so format must not point into it. Empty input clears the format
    // and counts as success; a failed allocation also leaves no block and length 0.
    delete[] pbFormat;
    pbFormat = nullptr;
    cbFormat = 0;
    if (format == nullptr || size == 0)
    {
        return true;
    }
    pbFormat = new (std::nothrow) BYTE[size];
    if (pbFormat == nullptr)
    {
        return false;
    }
    std::memcpy(pbFormat, format, size);
    cbFormat = size;
    return true;
}

namespace dshow
{
HRESULT MediaTypeEnumerator::QueryInterface(REFIID, void** object)
{
    if (object != nullptr)
    {
        *object = nullptr;
    }
    return E_NOINTERFACE;
}

HRESULT MediaTypeEnumerator::Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched)
{
    if (types == nullptr)
    {
        return E_POINTER;
    }
    ULONG given = 0;
    while (given < count && m_next < m_types.size())
    {
        types[given++] = new CMediaType(m_types[m_next++]);
    }
    if (fetched != nullptr)
    {
        *fetched = given;
    }
    // With four types and a count of 3, the first call gives 3 and S_OK, the next gives 1 and
    // S_FALSE.
    return given == count ? S_OK : S_FALSE;
}

HRESULT MediaTypeEnumerator::Reset()
{
    m_next = 0;
    return S_OK;
}

bool SameName(LPCWSTR a, LPCWSTR b)
{
    // A null name matches nothing, not even another null.
    return a != nullptr && b != nullptr && std::wcscmp(a, b) == 0;
}
} // namespace dshow
