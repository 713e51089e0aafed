// The filter mapper: the registry of the platform's audio decoders, searched by the media types
// they take and give. Each match comes as a moniker whose property bag names the filter
// ("FriendlyName") and which binds to a new instance of it.
#pragma once

#include <string>

#include "dshow/DShowObjects.h"

extern const CLSID CLSID_FilterMapper2;
extern const IID IID_IFilterMapper2;
extern const IID IID_IPropertyBag;
// The audio subtype of wave format tag 0x55, MPEG Layer-3.
extern const GUID MEDIASUBTYPE_MPEG_LAYER3;

constexpr DWORD MERIT_DO_NOT_USE = 0x200000;
constexpr DWORD MERIT_NORMAL = 0x600000;

using BSTR = wchar_t*;
using VARTYPE = WORD;
constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_BSTR = 8;

struct VARIANT
{
    VARTYPE vt;
    BSTR bstrVal;
};
void VariantInit(VARIANT* value);
// Frees a text the variant holds and empties it.
HRESULT VariantClear(VARIANT* value);

struct IErrorLog;
struct IBindCtx;
struct REGPINMEDIUM;

struct IPropertyBag : IUnknown
{
    // E_INVALIDARG for a property the bag does not hold.
    virtual HRESULT Read(LPCWSTR name, VARIANT* value, IErrorLog* log) = 0;
};

struct IMoniker : IUnknown
{
    // IPropertyBag: the registered properties.
    virtual HRESULT BindToStorage(IBindCtx* context, IMoniker* left, REFIID iid, void** object) = 0;
    // IBaseFilter: a new instance of the filter.
    virtual HRESULT BindToObject(IBindCtx* context, IMoniker* left, REFIID iid, void** object) = 0;
};

struct IEnumMoniker : IUnknown
{
    virtual HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) = 0;
    virtual HRESULT Reset() = 0;
};

struct IFilterMapper2 : IUnknown
{
    // The registered filters of at least the given merit that take one of the input types and
    // give one of the output types (major type and subtype pairs), highest merit first. Media,
    // categories and renderers are not registered here: those arguments must be null or false.
    virtual HRESULT EnumMatchingFilters(IEnumMoniker** found, DWORD flags, BOOL exactMatch,
                                        DWORD minimumMerit, BOOL inputNeeded, DWORD inputTypes,
                                        const GUID* inputTypePairs, const REGPINMEDIUM* inputMedium,
                                        const CLSID* inputCategory, BOOL render, BOOL outputNeeded,
                                        DWORD outputTypes, const GUID* outputTypePairs,
                                        const REGPINMEDIUM* outputMedium,
                                        const CLSID* outputCategory) = 0;
};

namespace dshow
{
HRESULT CreateFilterMapper(REFIID iid, void** object);

// A filter made from the registry. It decodes nothing itself (the music graph decodes every
// format it can open); a graph that holds one has it in its filter list.
class RegisteredFilter : public RefCounted<IBaseFilter>
{
public:
    explicit RegisteredFilter(std::wstring name) : m_name(std::move(name)) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return AnswerQuery<IBaseFilter>(this, IID_IBaseFilter, iid, object);
    }
    HRESULT EnumPins(IEnumPins** pins) override;
    HRESULT FindPin(LPCWSTR id, IPin** pin) override;
    const std::wstring& Name() const { return m_name; }

private:
    std::wstring m_name;
};
} // namespace dshow

namespace dshowtest
{
// Registers one more audio filter that takes the input subtype and gives PCM, for as long as the
// program runs or until ResetFilters, which leaves the platform's own decoder alone.
void RegisterAudioFilter(const std::wstring& name, const GUID& inputSubtype, DWORD merit);
void ResetFilters();
} // namespace dshowtest
