/*
 * Keeps a process-wide list of audio decoders and answers searches over it. EnumMatchingFilters
 * takes a sorted copy from Registered, picks the entries that fit and wraps their names in
 * monikers; a moniker then makes a property bag for reading the name, or a RegisteredFilter to put
 * in a graph. Entries added at run time sit behind one mutex, while the built-in MPEG Layer-3
 * entry is put in afresh with every copy. Objects start with one reference, so their makers query
 * for the wanted interface and then drop their own.
 */
#include "dshow/DShowMapper.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace
{
// Ids made here differ in their first field alone, so a serial must not be used twice.
constexpr GUID MapperGuid(uint32_t serial)
{
    return GUID{serial, 0x7165, 0x6C00, {0x51, 0x45, 0x4C, 0x4D, 0x41, 0x50, 0x50, 0x52}};
}

constexpr wchar_t FRIENDLY_NAME[] = L"FriendlyName";
constexpr wchar_t LAYER3_DECODER_NAME[] = L"MPEG Layer-3 Decoder";

struct Registration
{
    std::wstring name;
    GUID inputSubtype;
    DWORD merit;
};

struct Registry
{
    std::mutex mutex;
    std::vector<Registration> added;
};

// A function static is built on first use, so a registration made during static initialisation
// finds it ready.
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// Returns a copy, so the caller walks it without holding the lock. The sort is stable and the
// built-in entry goes in first: an added filter of merit 0x600000 comes after it, one of 0x600001
// before it.
std::vector<Registration> Registered()
{
    std::vector<Registration> all{{LAYER3_DECODER_NAME, MEDIASUBTYPE_MPEG_LAYER3, MERIT_NORMAL}};
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> hold(registry.mutex);
    all.insert(all.end(), registry.added.begin(), registry.added.end());
    std::stable_sort(all.begin(), all.end(),
                     [](const Registration& a, const Registration& b)
                     { return a.merit > b.merit; });
    return all;
}

// Whether one of count (major type, subtype) pairs is the one given.
bool Offers(DWORD count, const GUID* pairs, const GUID& major, const GUID& subtype)
{
    for (DWORD index = 0; index < count; ++index)
    {
        // The pairs lie flat in the array: index 1 reads elements 2 and 3.
        if (pairs[2 * index] == major && pairs[2 * index + 1] == subtype)
        {
            return true;
        }
    }
    return false;
}

class PropertyBag : public dshow::RefCounted<IPropertyBag>
{
public:
    explicit PropertyBag(std::wstring name) : m_name(std::move(name)) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return dshow::AnswerQuery<IPropertyBag>(this, IID_IPropertyBag, iid, object);
    }
    HRESULT Read(LPCWSTR name, VARIANT* value, IErrorLog*) override
    {
        if (name == nullptr || value == nullptr)
        {
            return E_POINTER;
        }
        if (std::wcscmp(name, FRIENDLY_NAME) != 0)
        {
            return E_INVALIDARG;
        }
        // Frees a text the variant held, so the caller must have run VariantInit on a new one; a
        // random vt equal to VT_BSTR would free a stray pointer.
        VariantClear(value);
        // Allocated with new[] to match the delete[] in VariantClear. The extra character is the
        // closing zero: 21 for the 20 characters of the built-in name.
        value->bstrVal = new (std::nothrow) wchar_t[m_name.size() + 1];
        if (value->bstrVal == nullptr)
        {
            return E_OUTOFMEMORY;
        }
        std::wmemcpy(value->bstrVal, m_name.c_str(), m_name.size() + 1);
        // Set last, so a failed allocation leaves an empty variant.
        value->vt = VT_BSTR;
        return S_OK;
    }

private:
    std::wstring m_name;
};

class Moniker : public dshow::RefCounted<IMoniker>
{
public:
    explicit Moniker(std::wstring name) : m_name(std::move(name)) {}
    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object != nullptr)
        {
            *object = nullptr;
        }
        return E_NOINTERFACE;
    }
    HRESULT BindToStorage(IBindCtx*, IMoniker*, REFIID iid, void** object) override
    {
        return Bind(new (std::nothrow) PropertyBag(m_name), iid, object);
    }
    HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID iid, void** object) override
    {
        return Bind(new (std::nothrow) dshow::RegisteredFilter(m_name), iid, object);
    }

private:
    // Takes over the reference that made was created with. The query adds one for the caller and
    // Release drops the first, so a refused interface destroys the object and a granted one leaves
    // it to the caller.
    static HRESULT Bind(IUnknown* made, REFIID iid, void** object)
    {
        if (object == nullptr)
        {
            // The object was built before this check, so it has to be released here or it would
            // leak.
            if (made != nullptr)
            {
                made->Release();
            }
            return E_POINTER;
        }
        if (made == nullptr)
        {
            *object = nullptr;
            return E_OUTOFMEMORY;
        }
        const HRESULT result = made->QueryInterface(iid, object);
        made->Release();
        return result;
    }

    std::wstring m_name;
};

class FilterMapper : public dshow::RefCounted<IFilterMapper2>
{
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return dshow::AnswerQuery<IFilterMapper2>(this, IID_IFilterMapper2, iid, object);
    }
    HRESULT EnumMatchingFilters(IEnumMoniker** found, DWORD, BOOL, DWORD minimumMerit,
                                BOOL inputNeeded, DWORD inputTypes, const GUID* inputTypePairs,
                                const REGPINMEDIUM* inputMedium, const CLSID* inputCategory,
                                BOOL render, BOOL, DWORD outputTypes, const GUID* outputTypePairs,
                                const REGPINMEDIUM* outputMedium,
                                const CLSID* outputCategory) override
    {
        if (found == nullptr)
        {
            return E_POINTER;
        }
        *found = nullptr;
        // A count without its array, or a criterion the registry has no data for, is refused
        // rather than ignored.
        if ((inputTypes > 0 && inputTypePairs == nullptr) ||
            (outputTypes > 0 && outputTypePairs == nullptr) || inputMedium != nullptr ||
            inputCategory != nullptr || outputMedium != nullptr || outputCategory != nullptr ||
            render != 0)
        {
            return E_NOTIMPL;
        }
        std::vector<IMoniker*> matches;
        for (const Registration& filter : Registered())
        {
            // Input types count only when inputNeeded is set and at least one pair is given.
            const bool takes =
                inputNeeded == 0 || inputTypes == 0 ||
                Offers(inputTypes, inputTypePairs, MEDIATYPE_Audio, filter.inputSubtype);
            // Registered filters are taken to give PCM, so this test comes out the same for each
            // entry.
            const bool gives = outputTypes == 0 || Offers(outputTypes, outputTypePairs,
                                                          MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
            // A search for MPEG Layer-3 input with a minimum merit of 0x200001 finds the built-in
            // entry, as its 0x600000 is above that.
            if (filter.merit >= minimumMerit && takes && gives)
            {
                matches.push_back(new Moniker(filter.name));
            }
        }
        // Without a match the list is empty and the result is still S_OK.
        auto* const list = new dshow::ItemEnumerator<IEnumMoniker, IMoniker>(matches);
        for (IMoniker* moniker : matches)
        {
            // Gives up the creation references, so the list needs references of its own for the
            // monikers to live on.
            moniker->Release();
        }
        *found = list;
        return S_OK;
    }
};
} // namespace

const CLSID CLSID_FilterMapper2 = MapperGuid(0x700);
const IID IID_IFilterMapper2 = MapperGuid(0x701);
const IID IID_IPropertyBag = MapperGuid(0x702);
const GUID MEDIASUBTYPE_MPEG_LAYER3 = {
    0x00000055, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

void VariantInit(VARIANT* value)
{
    if (value != nullptr)
    {
        value->vt = VT_EMPTY;
        value->bstrVal = nullptr;
    }
}

HRESULT VariantClear(VARIANT* value)
{
    if (value == nullptr)
    {
        return E_POINTER;
    }
    if (value->vt == VT_BSTR)
    {
        delete[] value->bstrVal;
    }
    // Leaves no pointer behind, so clearing a variant twice does not free its text twice.
    VariantInit(value);
    return S_OK;
}

namespace dshow
{
HRESULT CreateFilterMapper(REFIID iid, void** object)
{
    auto* const mapper = new (std::nothrow) FilterMapper;
    if (mapper == nullptr)
    {
        return E_OUTOFMEMORY;
    }
    const HRESULT result = mapper->QueryInterface(iid, object);
    // The query has added the caller's reference; a failed one leaves none, and the mapper is
    // deleted here.
    mapper->Release();
    return result;
}

// A registered filter has no pins: the list is empty, and FindPin finds nothing.
HRESULT RegisteredFilter::EnumPins(IEnumPins** pins)
{
    if (pins == nullptr)
    {
        return E_POINTER;
    }
    *pins = new ItemEnumerator<IEnumPins, IPin>({});
    return S_OK;
}

HRESULT RegisteredFilter::FindPin(LPCWSTR, IPin** pin)
{
    if (pin != nullptr)
    {
        *pin = nullptr;
    }
    return VFW_E_NOT_FOUND;
}
} // namespace dshow

namespace dshowtest
{
// Does not look for duplicates: a name registered twice is found twice. Lists handed out earlier
// do not change.
void RegisterAudioFilter(const std::wstring& name, const GUID& inputSubtype, DWORD merit)
{
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> hold(registry.mutex);
    registry.added.push_back({name, inputSubtype, merit});
}

void ResetFilters()
{
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> hold(registry.mutex);
    registry.added.clear();
}
} // namespace dshowtest
