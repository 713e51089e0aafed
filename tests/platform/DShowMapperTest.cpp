/*
 * Tests the filter mapper through its COM interfaces, from a search down to the objects its
 * matches bind to. A search gives an enumerator, the enumerator gives monikers, and a moniker
 * binds either to a property bag holding the friendly name or to a filter carrying that same name.
 * The tests check which filters a search finds and in what order, which searches are refused, and
 * what each object answers. Registered filters are shared state outside any mapper, so the fixture
 * resets them after each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dshow/DShowMapper.h"
#include "support/CallAnswers.h"
#include "support/DShowInterfaces.h"

namespace
{
// Any value other than the mp3 subtype would do. It marks a filter the mp3 search must pass over,
// and also serves as a category in the refused searches.
const GUID OTHER_SUBTYPE = {0x1234, 0, 0x10, {0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71}};

// A new mapper with one reference; null, with a failure, when none is made.
IFilterMapper2* MakeMapper()
{
    void* made = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IFilterMapper2, &made),
              S_OK);
    return static_cast<IFilterMapper2*>(made);
}

// The friendly names of the filters that take mp3 and give PCM, in the mapper's order.
std::vector<std::wstring> Mp3Decoders(DWORD minimumMerit)
{
    IFilterMapper2* const mapper = MakeMapper();
    // Each media type is a pair of GUIDs, major type then subtype. The counts passed to the search
    // count pairs, so these two elements go with a count of 1.
    const GUID input[] = {MEDIATYPE_Audio, MEDIASUBTYPE_MPEG_LAYER3};
    const GUID output[] = {MEDIATYPE_Audio, MEDIASUBTYPE_PCM};
    IEnumMoniker* found = nullptr;
    EXPECT_EQ(mapper->EnumMatchingFilters(&found, 0, 1, minimumMerit, 1, 1, input, nullptr, nullptr,
                                          0, 1, 1, output, nullptr, nullptr),
              S_OK);
    std::vector<std::wstring> names;
    IMoniker* moniker = nullptr;
    // Asking for one moniker at a time allows the fetched count to be null. Any answer but S_OK,
    // such as S_FALSE at the end of the list, stops the loop.
    while (found->Next(1, &moniker, nullptr) == S_OK)
    {
        void* bag = nullptr;
        EXPECT_EQ(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, &bag), S_OK);
        VARIANT name;
        VariantInit(&name);
        EXPECT_EQ(static_cast<IPropertyBag*>(bag)->Read(L"FriendlyName", &name, nullptr), S_OK);
        EXPECT_EQ(name.vt, VT_BSTR);
        // The text is copied into the vector here because VariantClear frees the BSTR on the next
        // line.
        names.emplace_back(name.bstrVal);
        VariantClear(&name);
        static_cast<IPropertyBag*>(bag)->Release();

        void* filter = nullptr;
        EXPECT_EQ(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, &filter), S_OK);
        // The cast from void* adjusts nothing, so it relies on the IBaseFilter pointer being the
        // address of the RegisteredFilter itself. Comparing with the last name read shows that the
        // moniker's bag and its filter describe the same registration.
        EXPECT_EQ(static_cast<dshow::RegisteredFilter*>(filter)->Name(), names.back());
        static_cast<IBaseFilter*>(filter)->Release();
        moniker->Release();
    }
    found->Release();
    mapper->Release();
    return names;
}

class DShowMapperTest : public testing::Test
{
protected:
    // Registration goes through free functions and not through a mapper, so releasing the mapper
    // would not undo it. Without this reset a decoder added by one test could turn up in the exact
    // lists another expects.
    void TearDown() override { dshowtest::ResetFilters(); }
};

TEST_F(DShowMapperTest, ThePlatformOffersItsLayer3Decoder)
{
    // The merit is an inclusive minimum, so one above MERIT_DO_NOT_USE is the lowest value that
    // leaves out filters registered at MERIT_DO_NOT_USE itself.
    EXPECT_EQ(Mp3Decoders(MERIT_DO_NOT_USE + 1),
              std::vector<std::wstring>{L"MPEG Layer-3 Decoder"});
}

TEST_F(DShowMapperTest, MatchesComeHighestMeritFirstAndOnlyForTheTypesAndMeritAskedFor)
{
    // Of the three filters only this one should pass. The second fails on merit alone and the
    // third on subtype alone; the third also has the highest merit of the three, so a search that
    // ignored subtypes would list it ahead of this one.
    dshowtest::RegisterAudioFilter(L"Fast MP3 Decoder", MEDIASUBTYPE_MPEG_LAYER3, MERIT_NORMAL + 1);
    dshowtest::RegisterAudioFilter(L"Unwanted Decoder", MEDIASUBTYPE_MPEG_LAYER3, MERIT_DO_NOT_USE);
    dshowtest::RegisterAudioFilter(L"Other Format Decoder", OTHER_SUBTYPE, MERIT_NORMAL + 2);
    EXPECT_EQ(Mp3Decoders(MERIT_DO_NOT_USE + 1),
              (std::vector<std::wstring>{L"Fast MP3 Decoder", L"MPEG Layer-3 Decoder"}));
}

// The mapper matches by media types alone: a search by medium or category, for filters that
// render, or naming types it does not give, is refused, and the list it hands back is null
// whatever the caller held before.
TEST_F(DShowMapperTest, SearchesItCannotMakeAreRefusedWithNoList)
{
    IFilterMapper2* const mapper = MakeMapper();
    ASSERT_NE(mapper, nullptr);
    const GUID types[] = {MEDIATYPE_Audio, MEDIASUBTYPE_MPEG_LAYER3};
    const CLSID category = OTHER_SUBTYPE;
    // The mapper never reads a medium: any address stands for one.
    const auto* const medium = reinterpret_cast<const REGPINMEDIUM*>(&category);
    // A non-null value that is only compared and overwritten, never followed or released. It lets
    // the test tell a list set to null from one left untouched.
    IEnumMoniker* const stale = reinterpret_cast<IEnumMoniker*>(1);
    IEnumMoniker* found = stale;
    // Everything a search names, each case changing one of them.
    struct Search
    {
        // One input type with null pairs is itself a refused search, so the defaults are not
        // usable until plain fills in inputPairs. No output types with null pairs is accepted.
        DWORD inputTypes = 1;
        const GUID* inputPairs = nullptr;
        const REGPINMEDIUM* inputMedium = nullptr;
        const CLSID* inputCategory = nullptr;
        BOOL render = 0;
        DWORD outputTypes = 0;
        const GUID* outputPairs = nullptr;
        const REGPINMEDIUM* outputMedium = nullptr;
        const CLSID* outputCategory = nullptr;
    };
    Search plain;
    plain.inputPairs = types;
    const auto refused = [&](const char* what, Search search)
    {
        // Set again for every case; otherwise the null left by the previous refusal would satisfy
        // the check below even if this call wrote nothing.
        found = stale;
        EXPECT_EQ(mapper->EnumMatchingFilters(
                      &found, 0, 1, 0, 1, search.inputTypes, search.inputPairs, search.inputMedium,
                      search.inputCategory, search.render, 0, search.outputTypes,
                      search.outputPairs, search.outputMedium, search.outputCategory),
                  E_NOTIMPL)
            << what;
        EXPECT_EQ(found, nullptr) << what;
    };
    const struct
    {
        const char* what;
        // A std::function and not a plain function pointer, since some of the changes capture the
        // medium or the category.
        std::function<void(Search&)> change;
    } cases[] = {
        {"input types without their pairs", [](Search& c) { c.inputPairs = nullptr; }},
        {"output types without their pairs", [](Search& c) { c.outputTypes = 1; }},
        {"an input medium", [&](Search& c) { c.inputMedium = medium; }},
        {"an input category", [&](Search& c) { c.inputCategory = &category; }},
        {"filters that render", [](Search& c) { c.render = 1; }},
        {"an output medium", [&](Search& c) { c.outputMedium = medium; }},
        {"an output category", [&](Search& c) { c.outputCategory = &category; }},
    };
    for (const auto& c : cases)
    {
        // Each case starts from a fresh copy, so changes do not add up and a refusal can be put
        // down to the one field changed.
        Search search = plain;
        c.change(search);
        refused(c.what, search);
    }
    // Everything but the null result pointer matches the plain search, so that pointer alone
    // accounts for E_POINTER.
    EXPECT_EQ(mapper->EnumMatchingFilters(nullptr, 0, 1, 0, 1, 1, types, nullptr, nullptr, 0, 0, 0,
                                          nullptr, nullptr, nullptr),
              E_POINTER);
    // The plain search itself is made.
    found = nullptr;
    // This is the control for the cases above: the unchanged search succeeds, so their refusals
    // come from the changes and not from the shared arguments.
    ASSERT_EQ(mapper->EnumMatchingFilters(&found, 0, 1, 0, 1, 1, types, nullptr, nullptr, 0, 0, 0,
                                          nullptr, nullptr, nullptr),
              S_OK);
    ASSERT_NE(found, nullptr);
    found->Release();
    mapper->Release();
}

TEST_F(DShowMapperTest, ABagHoldsOnlyTheFriendlyNameAndEachObjectOnlyItsOwnInterfaces)
{
    IFilterMapper2* const mapper = MakeMapper();
    ASSERT_NE(mapper, nullptr);
    IEnumMoniker* found = nullptr;
    // With merit 0 and no input or output types the search narrows nothing. The test registers no
    // filter, so it relies on the platform's own decoder for the first match.
    ASSERT_EQ(mapper->EnumMatchingFilters(&found, 0, 1, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, 0,
                                          nullptr, nullptr, nullptr),
              S_OK);
    IMoniker* moniker = nullptr;
    ASSERT_EQ(found->Next(1, &moniker, nullptr), S_OK);
    void* bag = nullptr;
    ASSERT_EQ(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, &bag), S_OK);
    VARIANT value;
    VariantInit(&value);
    // A failed read must leave the variant empty, which is also why nothing has to be cleared
    // afterwards.
    EXPECT_EQ(static_cast<IPropertyBag*>(bag)->Read(L"CLSID", &value, nullptr), E_INVALIDARG);
    EXPECT_EQ(value.vt, VT_EMPTY);

    void* registered = nullptr;
    ASSERT_EQ(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, &registered), S_OK);
    const struct
    {
        const char* object;
        IUnknown* unknown;
        const char* answered;
    } cases[] = {
        {"mapper", mapper, "IUnknown IFilterMapper2"},
        {"match list", found, ""},
        {"moniker", moniker, ""},
        {"property bag", static_cast<IPropertyBag*>(bag), "IUnknown IPropertyBag"},
        {"registered filter", static_cast<IBaseFilter*>(registered), "IUnknown IBaseFilter"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(AnsweredInterfaces(c.unknown), c.answered) << c.object;
    }
    // A registered filter is only a name: it has no pins, and the moniker binds nothing into
    // nowhere.
    auto* const filter = static_cast<IBaseFilter*>(registered);
    IEnumPins* pins = nullptr;
    // Starts non-null so that the check after the calls proves a failed FindPin sets it to null.
    // FindPin answers not found even for a null result pointer, while EnumPins answers E_POINTER.
    IPin* pin = reinterpret_cast<IPin*>(1);
    ExpectAnswers({
        {"EnumPins into null", [&] { return filter->EnumPins(nullptr); }, E_POINTER},
        {"EnumPins", [&] { return filter->EnumPins(&pins); }, S_OK},
        {"FindPin", [&] { return filter->FindPin(L"In", &pin); }, VFW_E_NOT_FOUND},
        {"FindPin into null", [&] { return filter->FindPin(L"In", nullptr); }, VFW_E_NOT_FOUND},
        {"BindToStorage into null",
         [&] { return moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, nullptr); },
         E_POINTER},
        {"BindToObject into null",
         [&] { return moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, nullptr); },
         E_POINTER},
    });
    EXPECT_EQ(pin, nullptr);
    ASSERT_NE(pins, nullptr);
    // Starts at 9 so that the 0 below must have been written by Next, which gives S_FALSE because
    // it delivers fewer pins than the one asked for.
    ULONG fetched = 9;
    EXPECT_EQ(pins->Next(1, &pin, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    pins->Release();
    // The filter variable is the same pointer without a reference of its own, so the object is
    // released once.
    static_cast<IBaseFilter*>(registered)->Release();
    static_cast<IPropertyBag*>(bag)->Release();
    moniker->Release();
    found->Release();
    mapper->Release();
}
} // namespace
