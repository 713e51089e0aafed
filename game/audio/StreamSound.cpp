/*
 * Plays music through a DirectShow filter graph and loads such streams for the sound system.
 * LoadStream builds the graph, adds an MP3 decoder where one is wanted and found, renders the file
 * and puts the new sound in the worker's cache. From then on the worker waits on the graph's event
 * handle, and OnEvent decides at the end of a pass whether to rewind or to count the stream as
 * ended. The sound keeps one reference to the graph and borrows its other interfaces for a single
 * call each, so once FreeResources has dropped the graph these calls do nothing.
 */
#include "game/audio/StreamSound.h"

#include <cctype>
#include <cstring>
#include <cwchar>

#include "dshow/DShowMapper.h"
#include "dshow/DShowMusic.h"
#include "dsound8/DSound8.h"
#include "game/audio/SoundSystem.h"
#include "game/audio/SoundWorker.h"

namespace
{
constexpr char MP3_EXTENSION[] = ".mp3";
constexpr wchar_t LAYER3_NAME_PART[] = L"Layer-3";
constexpr wchar_t FRIENDLY_NAME[] = L"FriendlyName";
// The longest file name a stream may have, in characters with its terminator.
constexpr int MAX_PATH_CHARS = 260;

// Calls operation with the graph's interface of that kind, when the graph offers it.
template <class Interface, class Operation>
void WithInterface(IGraphBuilder* graph, REFIID iid, Operation operation)
{
    // The operation is skipped without notice when there is no graph or no such interface, so
    // callers preset their results to the value that means failure.
    if (graph == nullptr)
    {
        return;
    }
    void* found = nullptr;
    if (FAILED(graph->QueryInterface(iid, &found)) || found == nullptr)
    {
        return;
    }
    auto* const object = static_cast<Interface*>(found);
    operation(*object);
    object->Release();
}

// Whether the text from the name's last "." begins with ".mp3", in any case.
bool HasMp3Extension(const char* name)
{
    // Only the last dot counts: "song.MP3" passes, "song.mp3.bak" does not.
    const char* const dot = std::strrchr(name, '.');
    if (dot == nullptr)
    {
        return false;
    }
    // The size less the terminator is 4 characters. A shorter ending such as ".mp" mismatches at
    // its own terminator, so nothing past the name is read.
    for (size_t index = 0; index < sizeof MP3_EXTENSION - 1; ++index)
    {
        if (std::tolower(static_cast<unsigned char>(dot[index])) != MP3_EXTENSION[index])
        {
            return false;
        }
    }
    return true;
}

// The friendly name in the moniker's property bag contains the name part.
bool NameContains(IMoniker& moniker, LPCWSTR namePart)
{
    void* found = nullptr;
    if (FAILED(moniker.BindToStorage(nullptr, nullptr, IID_IPropertyBag, &found)))
    {
        return false;
    }
    auto* const bag = static_cast<IPropertyBag*>(found);
    VARIANT name;
    // VariantClear below runs even when Read fails, so the variant must hold a defined empty value
    // first.
    VariantInit(&name);
    const bool contains = SUCCEEDED(bag->Read(FRIENDLY_NAME, &name, nullptr)) &&
                          name.vt == VT_BSTR && name.bstrVal != nullptr &&
                          std::wcsstr(name.bstrVal, namePart) != nullptr;
    // This frees the string, so the search for the name part has to be finished by now.
    VariantClear(&name);
    bag->Release();
    return contains;
}
} // namespace

// Takes over the caller's reference to the graph without adding one; FreeResources gives it back.
StreamSound::StreamSound(SoundWorker* worker, IGraphBuilder* graph) : Sound(worker), m_graph(graph)
{
}

StreamSound::~StreamSound()
{
    // The worker may have freed the graph already; the null check in FreeResources makes the
    // second call harmless.
    FreeResources();
}

void StreamSound::ApplyVolume(int volume)
{
    if (GetWorker() == nullptr)
    {
        return;
    }
    const int offset = GetWorker()->GetMusicOffset();
    // Both values are hundredths of a decibel and simply add: a volume of -1000 with an offset of
    // -500 plays at -1500.
    WithInterface<IBasicAudio>(m_graph, IID_IBasicAudio,
                               [&](IBasicAudio& audio) { audio.put_Volume(volume + offset); });
}

void StreamSound::DoPlay(bool loop)
{
    HRESULT result = E_FAIL;
    WithInterface<IMediaControl>(m_graph, IID_IMediaControl,
                                 [&](IMediaControl& control) { result = control.Run(); });
    m_loop = loop;
    // Only a graph that really started counts as playing.
    m_playing = SUCCEEDED(result);
}

void StreamSound::DoStop()
{
    WithInterface<IMediaControl>(m_graph, IID_IMediaControl,
                                 [](IMediaControl& control) { control.Stop(); });
    // Stopping leaves the position where it was, so the rewind is a step of its own; the next Run
    // then starts from the beginning.
    WithInterface<IMediaPosition>(m_graph, IID_IMediaPosition,
                                  [](IMediaPosition& position)
                                  { position.put_CurrentPosition(0); });
    m_playing = false;
}

void StreamSound::DoPause()
{
    WithInterface<IMediaControl>(m_graph, IID_IMediaControl,
                                 [](IMediaControl& control) { control.Pause(); });
    m_playing = false;
}

void StreamSound::FreeResources()
{
    if (m_graph != nullptr)
    {
        m_graph->Release();
        m_graph = nullptr;
    }
    // The event belongs to the graph, so it is forgotten here and not closed.
    m_event = nullptr;
}

HANDLE StreamSound::GetEventHandle()
{
    // The graph is asked once. m_noEvent remembers a failure, since the worker calls this on each
    // pass and would otherwise repeat the query every time.
    if (m_event == nullptr && !m_noEvent)
    {
        OAEVENT event = 0;
        HRESULT result = E_FAIL;
        WithInterface<IMediaEvent>(m_graph, IID_IMediaEvent,
                                   [&](IMediaEvent& events)
                                   { result = events.GetEventHandle(&event); });
        m_event = SUCCEEDED(result) ? reinterpret_cast<HANDLE>(event) : nullptr;
        m_noEvent = m_event == nullptr;
    }
    return m_event;
}

// Takes one event per call. While more are queued the graph keeps its event signalled, so the
// worker comes back for the rest.
void StreamSound::OnEvent()
{
    LONG code = 0;
    bool taken = false;
    WithInterface<IMediaEvent>(m_graph, IID_IMediaEvent,
                               [&](IMediaEvent& events)
                               {
                                   LONG_PTR first = 0;
                                   LONG_PTR second = 0;
                                   // The timeout is 0 because the worker's lock is held: waiting
                                   // here would hold up the main thread too.
                                   taken = SUCCEEDED(events.GetEvent(&code, &first, &second, 0));
                                   if (taken)
                                   {
                                       // Event parameters can own memory or references, so they
                                       // are freed for each event taken, whatever its code.
                                       events.FreeEventParams(code, first, second);
                                   }
                               });
    if (!taken)
    {
        // A signalled handle whose events cannot be read would wake the worker for ever.
        m_noEvent = true;
        m_event = nullptr;
        return;
    }
    if (code != EC_COMPLETE)
    {
        return;
    }
    // A pass that gave no sound at all would give none the next time either: rewinding it would
    // only end it again at once, over and over, so such a stream ends as a one-off one does.
    REFTIME reached = 0.0;
    // Stays true when the position cannot be read or the graph has no position interface, so only
    // a position known to be 0 ends a loop.
    bool heard = true;
    WithInterface<IMediaPosition>(m_graph, IID_IMediaPosition,
                                  [&](IMediaPosition& position) {
                                      heard = FAILED(position.get_CurrentPosition(&reached)) ||
                                              reached > 0.0;
                                  });
    if (m_loop && heard)
    {
        // The graph goes on running after it reports completion, so moving the position back is
        // enough and no new Run is needed.
        WithInterface<IMediaPosition>(m_graph, IID_IMediaPosition,
                                      [](IMediaPosition& position)
                                      { position.put_CurrentPosition(0); });
    }
    else
    {
        m_loop = false;
        m_playing = false;
    }
}

// Finds an installed filter that turns MP3 audio into PCM and has namePart, matched with its case,
// in its friendly name. The caller owns the reference returned; null means that none was found or
// could be created.
IBaseFilter* FindAudioDecoder(LPCWSTR namePart)
{
    void* made = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FilterMapper2, nullptr,
                                CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_IFilterMapper2,
                                &made)))
    {
        return nullptr;
    }
    auto* const mapper = static_cast<IFilterMapper2*>(made);
    // The mapper reads these arrays as pairs of major type and subtype, so two GUIDs count as 1
    // type in the call below.
    const GUID inputTypes[] = {MEDIATYPE_Audio, MEDIASUBTYPE_MPEG_LAYER3};
    const GUID outputTypes[] = {MEDIATYPE_Audio, MEDIASUBTYPE_PCM};
    IEnumMoniker* found = nullptr;
    // The lowest merit accepted is just above "do not use", so filters that rank low in automatic
    // selection are listed as well.
    if (FAILED(mapper->EnumMatchingFilters(&found, 0, 1, MERIT_DO_NOT_USE + 1, 1, 1, inputTypes,
                                           nullptr, nullptr, 0, 1, 1, outputTypes, nullptr,
                                           nullptr)))
    {
        mapper->Release();
        return nullptr;
    }
    IBaseFilter* decoder = nullptr;
    IMoniker* moniker = nullptr;
    // A match that cannot be created leaves decoder null, and the search goes on with the next
    // moniker.
    while (decoder == nullptr && found->Next(1, &moniker, nullptr) == S_OK)
    {
        if (NameContains(*moniker, namePart))
        {
            void* filter = nullptr;
            if (SUCCEEDED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, &filter)))
            {
                decoder = static_cast<IBaseFilter*>(filter);
            }
        }
        moniker->Release();
    }
    found->Release();
    mapper->Release();
    return decoder;
}

SoundHandle SoundSystem::LoadStream(const char* filename)
{
    if (m_sound == nullptr || m_worker == nullptr || filename == nullptr)
    {
        return SoundHandle();
    }
    // Ended streams that no handle holds any more are dropped before another graph is made.
    m_worker->Purge();
    void* made = nullptr;
    if (FAILED(CoCreateInstance(CLSID_MusicGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                &made)))
    {
        return SoundHandle();
    }
    auto* const graph = static_cast<IGraphBuilder*>(made);
    if (HasMp3Extension(filename))
    {
        IBaseFilter* const decoder = FindAudioDecoder(LAYER3_NAME_PART);
        if (decoder != nullptr)
        {
            // The decoder has to be in the graph before RenderFile, which tries the filters
            // already there first. The graph takes its own reference, so ours is released; without
            // a decoder the graph chooses one itself.
            graph->AddFilter(decoder, nullptr);
            decoder->Release();
        }
    }
    WCHAR wide[MAX_PATH_CHARS];
    // A length of -1 converts the terminator too, so 259 characters fit. A longer name gives 0 and
    // the load fails.
    if (MultiByteToWideChar(CP_ACP, 0, filename, -1, wide, MAX_PATH_CHARS) == 0 ||
        FAILED(graph->RenderFile(wide, nullptr)))
    {
        graph->Release();
        return SoundHandle();
    }
    // The sound starts with a count of 0: this handle makes it 1 and the cache's copy 2, so Purge
    // leaves it alone while the game holds a handle.
    const SoundHandle handle(new StreamSound(m_worker, graph));
    m_worker->Insert(filename, handle);
    return handle;
}

SoundHandle SoundSystem::PlayStream(const char* filename, bool loop, int volume)
{
    // A failed load passes through as an empty handle, which StartPlaying returns untouched.
    return StartPlaying(LoadStream(filename), loop, volume);
}
