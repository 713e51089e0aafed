/*
 * Plays a movie through a DirectShow graph built in the constructor: a source filter joined to the
 * engine's texture renderer, plus a sound pin when one is found. The graph and renderer members
 * are set together, at the end of a successful build, so on an unopened player the calls do
 * nothing or answer an empty value. Playback calls ask the graph for an interface, use it and
 * release it at once, while picture calls go to the renderer. After Play the caller polls Update
 * and draws while it answers true; false means that the movie ended, stalled or is not playing.
 */
#include "Movie/PDShowFilmDeck.h"

#include <algorithm>

#include "Core/PCore.h"
#include "Movie/PTextureRenderer.h"

namespace
{
// The longest file name the platform's source filter takes, in characters.
constexpr int MAX_PATH_CHARS = 260;
const wchar_t* const RENDERER_NAME = L"VARN_TEXTURERENDERER";
const wchar_t* const SOURCE_NAME = L"SOURCE";

template <class T> void SafeRelease(T*& object)
{
    if (object != nullptr)
    {
        object->Release();
        // The null makes a second release of the same pointer do nothing, which Open relies on
        // when it hands its pointers over.
        object = nullptr;
    }
}

// The graph's interface of that kind, with one reference; null when it has none.
template <class T> T* Query(IUnknown* object, REFIID iid)
{
    void* found = nullptr;
    // A null object is accepted, so Play, Stop and the others can pass m_graph of an unopened
    // player without a test of their own.
    if (object == nullptr || FAILED(object->QueryInterface(iid, &found)))
    {
        return nullptr;
    }
    return static_cast<T*>(found);
}

// Whether the first media type the pin offers is sound.
bool OffersAudioFirst(IPin* pin)
{
    IEnumMediaTypes* types = nullptr;
    if (FAILED(pin->EnumMediaTypes(&types)) || types == nullptr)
    {
        return false;
    }
    AM_MEDIA_TYPE* type = nullptr;
    ULONG fetched = 0;
    bool audio = false;
    // Compared with S_OK and not with SUCCEEDED, because an enumerator at its end answers S_FALSE,
    // which also counts as success.
    if (types->Next(1, &type, &fetched) == S_OK && fetched == 1)
    {
        audio = type->majortype == MEDIATYPE_Audio;
        // Frees the format block along with the structure, so the major type has to be read before
        // this.
        DeleteMediaType(type);
    }
    types->Release();
    return audio;
}

// The first output pin, over every filter of the graph in order, whose first type is sound.
IPin* FindSoundPin(IGraphBuilder* graph)
{
    IEnumFilters* filters = nullptr;
    if (FAILED(graph->EnumFilters(&filters)) || filters == nullptr)
    {
        return nullptr;
    }
    IPin* sound = nullptr;
    IBaseFilter* filter = nullptr;
    // The test of sound comes first, so that no further filter is fetched, and left unreleased,
    // once a pin was found.
    while (sound == nullptr && filters->Next(1, &filter, nullptr) == S_OK)
    {
        IEnumPins* pins = nullptr;
        if (SUCCEEDED(filter->EnumPins(&pins)) && pins != nullptr)
        {
            IPin* pin = nullptr;
            while (sound == nullptr && pins->Next(1, &pin, nullptr) == S_OK)
            {
                PIN_DIRECTION direction = PINDIR_INPUT;
                if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_OUTPUT &&
                    OffersAudioFirst(pin))
                {
                    // The pin's reference passes to the caller, who must release it; pins that do
                    // not match are released in the other branch.
                    sound = pin;
                }
                else
                {
                    pin->Release();
                }
            }
            pins->Release();
        }
        filter->Release();
    }
    filters->Release();
    return sound;
}
} // namespace

PDShowFilmDeck::PDShowFilmDeck(const char* fileName, PRenderSystem* renderSystem)
{
    Open(fileName, renderSystem);
}

void PDShowFilmDeck::Open(const char* fileName, PRenderSystem* renderSystem)
{
    IGraphBuilder* graph = nullptr;
    PTextureRenderer* renderer = nullptr;
    IBaseFilter* source = nullptr;
    IPin* input = nullptr;
    IPin* output = nullptr;
    IMediaEvent* events = nullptr;
    // Releases what the construction holds; on success graph and renderer were handed over.
    const auto releaseAll = [&]
    {
        SafeRelease(events);
        SafeRelease(output);
        SafeRelease(input);
        SafeRelease(source);
        SafeRelease(renderer);
        SafeRelease(graph);
    };

    void* made = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr,
                                CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_IGraphBuilder,
                                &made)))
    {
        return;
    }
    graph = static_cast<IGraphBuilder*>(made);

    HRESULT created = S_OK;
    renderer = new PTextureRenderer(nullptr, &created, renderSystem);
    // The renderer starts with no references. This one is the player's own, so that the graph's
    // later release cannot delete the object while the player still points to it.
    renderer->AddRef();
    WCHAR wideName[MAX_PATH_CHARS];
    OAEVENT handle = 0;
    // The steps run in order and stop at the first failure, so each may use what the earlier ones
    // made. The conversion counts the closing zero, so a name of 260 characters or more fails
    // here. Whatever was obtained by then is released below.
    const bool built =
        SUCCEEDED(created) && SUCCEEDED(graph->AddFilter(renderer, RENDERER_NAME)) &&
        fileName != nullptr &&
        MultiByteToWideChar(CP_ACP, 0, fileName, -1, wideName, MAX_PATH_CHARS) != 0 &&
        SUCCEEDED(graph->AddSourceFilter(wideName, SOURCE_NAME, &source)) &&
        SUCCEEDED(renderer->FindPin(L"In", &input)) &&
        SUCCEEDED(source->FindPin(L"Output", &output)) &&
        SUCCEEDED(graph->Connect(output, input)) &&
        (events = Query<IMediaEvent>(graph, IID_IMediaEvent)) != nullptr &&
        SUCCEEDED(events->GetEventHandle(&handle));
    if (!built)
    {
        releaseAll();
        return;
    }
    // The graph keeps ownership of this handle, so it is not closed here and is usable only as
    // long as m_graph lives.
    m_graphEvent = reinterpret_cast<HANDLE>(handle);

    // A movie without a sound track, or with one that cannot be decoded, plays silent.
    if (IPin* const sound = FindSoundPin(graph))
    {
        graph->Render(sound);
        sound->Release();
    }

    // A movie whose frames are far apart is given time for several of them.
    const int64_t frameMs = renderer->GetAvgTimePerFrame() / 10000;
    // Frame times come in units of 100 ns. At 400000 (40 ms) four frames make 160 ms, which is
    // raised to 3000; at 20000000 (2 s) they make 8000 ms, which is kept; an unknown time of 0
    // also gives 3000.
    m_stallLimit = static_cast<uint32_t>(
        std::clamp<int64_t>(STALL_FRAMES * frameMs, DEFAULT_STALL_LIMIT_MS, MAX_STALL_LIMIT_MS));
    // The references move to the members; the locals are cleared so that releaseAll drops only the
    // pins, the source and the event interface.
    m_graph = graph;
    m_renderer = renderer;
    graph = nullptr;
    renderer = nullptr;
    releaseAll();
}

PDShowFilmDeck::~PDShowFilmDeck()
{
    // The graph holds a reference of its own to the renderer it was given, so this gives up only
    // the player's share.
    SafeRelease(m_renderer);
    SafeRelease(m_graph);
}

bool PDShowFilmDeck::IsOpen()
{
    return m_graph != nullptr && m_renderer != nullptr;
}

void PDShowFilmDeck::DrawFrame(const RECT& dst)
{
    if (m_renderer != nullptr)
    {
        m_renderer->DrawFrame(dst);
    }
}

void PDShowFilmDeck::Play()
{
    IMediaControl* control = Query<IMediaControl>(m_graph, IID_IMediaControl);
    if (control == nullptr)
    {
        return;
    }
    if (SUCCEEDED(control->Run()))
    {
        m_playing = true;
        // Time spent paused or stopped must not count as a stall: without this, the first Update
        // after a long pause could pause the movie again.
        m_renderer->RestartFrameClock();
    }
    control->Release();
}

void PDShowFilmDeck::Stop()
{
    IMediaControl* control = Query<IMediaControl>(m_graph, IID_IMediaControl);
    if (control == nullptr)
    {
        return;
    }
    m_playing = false;
    control->Stop();
    control->Release();
    IMediaPosition* position = Query<IMediaPosition>(m_graph, IID_IMediaPosition);
    if (position != nullptr)
    {
        // Rewinds to the start, so that a later Play begins with the first frame.
        position->put_CurrentPosition(0.0);
        position->Release();
    }
}

void PDShowFilmDeck::Pause()
{
    IMediaControl* control = Query<IMediaControl>(m_graph, IID_IMediaControl);
    if (control == nullptr)
    {
        return;
    }
    m_playing = false;
    control->Pause();
    control->Release();
}

void PDShowFilmDeck::Resume()
{
    Play();
}

bool PDShowFilmDeck::Update()
{
    // Pause and Stop clear m_playing, so after either one Update answers false until Play succeeds
    // again.
    if (m_graph == nullptr || !m_playing || m_renderer == nullptr)
    {
        return false;
    }
    // The renderer gives up its event once the stream has ended and the last frame was drawn, so
    // null here means that the movie is over.
    if (m_renderer->GetFrameEvent() == nullptr)
    {
        return false;
    }
    if (m_renderer->MillisecondsSinceFrame() > static_cast<int64_t>(m_stallLimit))
    {
        Pause();
        return false;
    }
    if (!m_complete)
    {
        // A wait of 0 ms only polls, so the game thread is not held up. No pending graph event
        // means that the movie is still running.
        if (WaitForSingleObject(m_graphEvent, 0) != WAIT_OBJECT_0)
        {
            return true;
        }
        IMediaEvent* events = Query<IMediaEvent>(m_graph, IID_IMediaEvent);
        if (events == nullptr)
        {
            return false;
        }
        LONG code = 0;
        LONG_PTR param1 = 0;
        LONG_PTR param2 = 0;
        const bool taken = SUCCEEDED(events->GetEvent(&code, &param1, &param2, 0));
        if (taken)
        {
            // Some events carry allocated parameters, which have to be given back; the code itself
            // stays readable afterwards.
            events->FreeEventParams(code, param1, param2);
        }
        events->Release();
        if (!taken)
        {
            return false;
        }
        // One event is taken per call; any other kind is dropped and the movie goes on, the next
        // one being looked at in the next Update.
        if (code != EC_COMPLETE)
        {
            return true;
        }
        // Remembered because the event is now consumed: later calls skip the queue and wait only
        // for the last frame to be drawn.
        m_complete = true;
    }
    // The last frame came before the completion: a caller that comes late, on a busy computer,
    // finds both, and is told of the end only once it drew that frame.
    if (m_renderer->HasUndrawnFrame())
    {
        return true;
    }
    Pause();
    return false;
}

void PDShowFilmDeck::SetVolume(int32_t volume)
{
    IBasicAudio* audio = Query<IBasicAudio>(m_graph, IID_IBasicAudio);
    if (audio != nullptr)
    {
        // Passed on unchanged, in DirectShow's scale of hundredths of a decibel, where 0 is full
        // volume and -10000 is silence.
        audio->put_Volume(volume);
        audio->Release();
    }
}

PTexture* PDShowFilmDeck::GetTexture()
{
    return m_renderer == nullptr ? nullptr : m_renderer->GetTexture();
}

uint32_t PDShowFilmDeck::GetWidth()
{
    return m_renderer == nullptr ? 0 : m_renderer->GetVideoWidth();
}

uint32_t PDShowFilmDeck::GetHeight()
{
    return m_renderer == nullptr ? 0 : m_renderer->GetVideoHeight();
}

float PDShowFilmDeck::GetFrameRate()
{
    if (m_renderer == nullptr || m_renderer->GetAvgTimePerFrame() <= 0)
    {
        return 0.0f;
    }
    // A second holds 10000000 units of 100 ns, so a frame time of 400000 gives 25 frames per
    // second.
    return 10000000.0f / static_cast<float>(m_renderer->GetAvgTimePerFrame());
}

float PDShowFilmDeck::GetMaxU()
{
    return m_renderer == nullptr ? 0.0f : m_renderer->GetMaxU();
}

float PDShowFilmDeck::GetMaxV()
{
    return m_renderer == nullptr ? 0.0f : m_renderer->GetMaxV();
}

void* PDShowFilmDeck::GetFrameEvent()
{
    return m_renderer == nullptr ? nullptr : m_renderer->GetFrameEvent();
}

OAFilterState PDShowFilmDeck::GetGraphState()
{
    OAFilterState state = State_Stopped;
    IMediaControl* control = Query<IMediaControl>(m_graph, IID_IMediaControl);
    if (control != nullptr)
    {
        // With a timeout of 0 the call does not wait for a state change still under way.
        control->GetState(0, &state);
        control->Release();
    }
    return state;
}

PFilmDeck* PDShowFilmDeckFactory::CreatePlayer(const char* fileName)
{
    // The factory keeps no pointer to the player. The render system is looked up at each call, so
    // it must be set in the core before a movie is created.
    return new PDShowFilmDeck(fileName, PCore::GetInstance().GetRenderSystem());
}
