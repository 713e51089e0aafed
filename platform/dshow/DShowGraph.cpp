/*
 * Plays one movie: a source filter's decoder is paired with a video renderer, and a streaming
 * thread hands over the frames on time while sound goes to an AudioOutput through a callback.
 * Filters are added first, then Connect picks the picture format and Render opens the sound; Run
 * or Pause then starts the thread. Run state, clock and quit flag are shared with that thread
 * under m_mutex, and m_wake cuts its sleeps short. Notifications go through a separate queue with
 * its own mutex and event handle. A rewind first ends the thread, because the decoder is used
 * without a lock.
 */
#include "dshow/DShowGraph.h"

#include <algorithm>
#include <new>

#include "dshow/DShowSource.h"

namespace dshow
{
namespace
{
// The longest the streaming thread sleeps before it looks at its orders again.
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(20);
// The longest path a movie file name may have, in characters.
constexpr int MAX_PATH_CHARS = 4096;

// A frame buffer the streaming thread owns and lends to the renderer for one call.
class MediaSample : public IMediaSample
{
public:
    explicit MediaSample(size_t size) : m_data(size) {}
    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object != nullptr)
        {
            *object = nullptr;
        }
        return E_NOINTERFACE;
    }
    // The count is a dummy because the sample lives on the streaming thread's stack; a renderer
    // must not keep the pointer after Receive returns.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetPointer(BYTE** data) override
    {
        if (data == nullptr)
        {
            return E_POINTER;
        }
        *data = m_data.data();
        return S_OK;
    }
    LONG GetSize() override { return static_cast<LONG>(m_data.size()); }
    LONG GetActualDataLength() override { return static_cast<LONG>(m_data.size()); }
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override
    {
        if (start == nullptr || end == nullptr)
        {
            return E_POINTER;
        }
        *start = m_start;
        *end = m_end;
        return S_OK;
    }

    uint8_t* Data() { return m_data.data(); }
    void SetTime(REFERENCE_TIME start, REFERENCE_TIME end)
    {
        m_start = start;
        m_end = end;
    }

private:
    std::vector<uint8_t> m_data;
    REFERENCE_TIME m_start = 0;
    REFERENCE_TIME m_end = 0;
};
} // namespace

FilterGraph::FilterGraph() : m_eventHandle(CreateEventA(nullptr, 1, 0, nullptr)) {}

FilterGraph::~FilterGraph()
{
    // The thread uses m_source and m_renderer as bare pointers, so it must be gone before the
    // filters are released.
    StopStreaming();
    for (IBaseFilter* filter : m_filters)
    {
        if (auto* const renderer = dynamic_cast<CBaseVideoRenderer*>(filter))
        {
            // A renderer may outlive the graph through someone else's reference, so its way back
            // to the graph is taken away first.
            renderer->JoinFilterGraph(nullptr);
        }
        filter->Release();
    }
    CloseHandle(m_eventHandle);
}

HRESULT FilterGraph::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr)
    {
        return E_POINTER;
    }
    *object = nullptr;
    // The casts matter, as each interface is a separate base that may sit at its own address.
    // IUnknown is answered through IGraphBuilder, so that it is the same pointer for each query.
    if (iid == IID_IUnknown || iid == IID_IGraphBuilder)
    {
        *object = static_cast<IGraphBuilder*>(this);
    }
    else if (iid == IID_IMediaControl)
    {
        *object = static_cast<IMediaControl*>(this);
    }
    else if (iid == IID_IMediaEvent)
    {
        *object = static_cast<IMediaEvent*>(this);
    }
    else if (iid == IID_IMediaPosition)
    {
        *object = static_cast<IMediaPosition*>(this);
    }
    else if (iid == IID_IBasicAudio)
    {
        *object = static_cast<IBasicAudio*>(this);
    }
    else if (iid == IID_IMediaFilter)
    {
        *object = static_cast<IMediaFilter*>(this);
    }
    else
    {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

bool FilterGraph::Holds(IBaseFilter* filter) const
{
    return std::find(m_filters.begin(), m_filters.end(), filter) != m_filters.end();
}

HRESULT FilterGraph::AddFilter(IBaseFilter* filter, LPCWSTR)
{
    if (filter == nullptr)
    {
        return E_POINTER;
    }
    // A filter is listed once at most, so the destructor has one entry and one reference to deal
    // with for it.
    if (Holds(filter))
    {
        return E_INVALIDARG;
    }
    filter->AddRef();
    m_filters.push_back(filter);
    if (auto* const renderer = dynamic_cast<CBaseVideoRenderer*>(filter))
    {
        renderer->JoinFilterGraph(this);
    }
    return S_OK;
}

HRESULT FilterGraph::EnumFilters(IEnumFilters** filters)
{
    if (filters == nullptr)
    {
        return E_POINTER;
    }
    *filters = new ItemEnumerator<IEnumFilters, IBaseFilter>(m_filters);
    return S_OK;
}

// Joins a source's video pin to a renderer's input by trying the source's formats in order and
// keeping the first one the renderer takes. Both filters must have been added before, and the
// graph keeps its one connection for life.
HRESULT FilterGraph::Connect(IPin* output, IPin* input)
{
    if (output == nullptr || input == nullptr)
    {
        return E_POINTER;
    }
    auto* const source = dynamic_cast<SourcePin*>(output);
    auto* const target = dynamic_cast<RendererInputPin*>(input);
    if (source == nullptr || target == nullptr || source->GetKind() != SourcePin::Kind::Video)
    {
        return VFW_E_CANNOT_CONNECT;
    }
    SourceFilter& sourceFilter = source->Filter();
    CBaseVideoRenderer& renderer = target->Renderer();
    if (!Holds(&sourceFilter) || !Holds(&renderer))
    {
        return VFW_E_NOT_FOUND;
    }
    if (target->connected || m_renderer != nullptr)
    {
        return VFW_E_ALREADY_CONNECTED;
    }
    for (const auto& [type, format] : sourceFilter.VideoTypes())
    {
        // Anything but S_OK is a refusal, S_FALSE included, which a FAILED test would let through.
        if (renderer.CheckMediaType(&type) != S_OK)
        {
            continue;
        }
        // Renderer and decoder must agree on the format, so a failure on either side ends the
        // attempt instead of moving on to the next type.
        if (FAILED(renderer.SetMediaType(&type)) || !sourceFilter.Decoder().SetOutput(format))
        {
            return VFW_E_CANNOT_CONNECT;
        }
        target->connected = true;
        m_source = &sourceFilter;
        // Doubles as the mark of a connected graph: StartStreaming does nothing until it is set,
        // and a second Connect is refused.
        m_renderer = &renderer;
        return S_OK;
    }
    return VFW_E_CANNOT_CONNECT;
}

HRESULT FilterGraph::Render(IPin* output)
{
    auto* const pin = dynamic_cast<SourcePin*>(output);
    if (pin == nullptr || pin->GetKind() != SourcePin::Kind::Audio)
    {
        return output == nullptr ? E_POINTER : VFW_E_CANNOT_RENDER;
    }
    // Refused while a streaming thread exists, because the decoder would be changed under its
    // reads.
    if (!Holds(&pin->Filter()) || m_audio != nullptr || m_thread.joinable())
    {
        return VFW_E_CANNOT_RENDER;
    }
    auto audio = std::make_unique<AudioOutput>();
    if (!audio->Open())
    {
        return VFW_E_CANNOT_RENDER;
    }
    // A volume set before there was a sound output was just stored in m_volume, so it is applied
    // here.
    audio->SetVolume(m_volume);
    AudioOutput* const sink = audio.get();
    // The callback keeps a bare pointer to the output. It stays valid because moving the
    // unique_ptr into m_audio does not move the object.
    const bool decodes =
        pin->Filter().Decoder().OpenAudio(audio->Rate(), [sink](const int16_t* samples, int frames)
                                          { sink->Queue(samples, frames); });
    if (!decodes)
    {
        return VFW_E_UNSUPPORTED_STREAM;
    }
    m_audio = std::move(audio);
    return S_OK;
}

HRESULT FilterGraph::AddSourceFilter(LPCWSTR fileName, LPCWSTR name, IBaseFilter** filter)
{
    if (fileName == nullptr || filter == nullptr)
    {
        return E_POINTER;
    }
    *filter = nullptr;
    char path[MAX_PATH_CHARS];
    // A result of 0 covers a name that does not fit. The limit counts UTF-8 bytes with the closing
    // zero, so an accented letter uses up two or more.
    if (WideCharToMultiByte(CP_UTF8, 0, fileName, -1, path, sizeof path, nullptr, nullptr) == 0)
    {
        return VFW_E_NOT_FOUND;
    }
    auto* const source = new (std::nothrow) SourceFilter;
    if (source == nullptr)
    {
        return E_OUTOFMEMORY;
    }
    // The file is opened before the filter joins the graph, so a failure needs one Release and
    // leaves m_filters as it was.
    if (!source->Open(path))
    {
        source->Release();
        return VFW_E_NOT_FOUND;
    }
    const HRESULT added = AddFilter(source, name);
    if (FAILED(added))
    {
        source->Release();
        return added;
    }
    // The creation's reference goes to the caller; the graph took its own.
    *filter = source;
    return S_OK;
}

// Stream time in units of 100 ns: the held time plus, while running, what the clock has added
// since m_clockStart. With 5,000,000 held and 1.2 s of running it gives 5,000,000 + 12,000,000 =
// 17,000,000, or 1.7 s. Callers hold m_mutex, since the three fields read here must fit together.
REFERENCE_TIME FilterGraph::StreamTime() const
{
    if (m_state != State::Running)
    {
        return m_heldTime;
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - m_clockStart);
    return m_heldTime + elapsed.count() / 100;
}

// Starts the thread unless there is one already or nothing is connected. A thread that has played
// to the end is still joinable, so Run does not start another; Stop or a rewind has to join it
// first.
void FilterGraph::StartStreaming()
{
    if (m_thread.joinable() || m_renderer == nullptr)
    {
        return;
    }
    // Needs no lock, as the streaming thread does not exist yet.
    m_quit = false;
    m_thread = std::thread(&FilterGraph::Stream, this);
}

// Ends the thread and waits for it. Call it without m_mutex, because the thread needs that lock to
// see m_quit, and not from the streaming thread, which cannot join itself.
void FilterGraph::StopStreaming()
{
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
    {
        m_thread.join();
    }
}

HRESULT FilterGraph::Run()
{
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        // Setting m_clockStart again while running would lose the time that has passed since it
        // was set.
        if (m_state == State::Running)
        {
            return S_OK;
        }
        m_clockStart = Clock::now();
        m_state = State::Running;
    }
    m_wake.notify_all();
    if (m_audio != nullptr)
    {
        m_audio->SetPlaying(true);
    }
    StartStreaming();
    return S_OK;
}

HRESULT FilterGraph::Pause()
{
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        // Must be read while the state is still Running, otherwise StreamTime gives back the old
        // held time.
        m_heldTime = StreamTime();
        m_state = State::Paused;
    }
    if (m_audio != nullptr)
    {
        m_audio->SetPlaying(false);
    }
    // From a stopped graph this gets the next frame decoded ahead; WaitUntil then holds it back
    // until Run.
    StartStreaming();
    return S_OK;
}

// Keeps the position: a later Run goes on from the held time, and put_CurrentPosition(0) is what
// starts over.
HRESULT FilterGraph::Stop()
{
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_heldTime = StreamTime();
        m_state = State::Stopped;
    }
    // The thread goes before the sound is cleared, or it could queue more samples after Clear.
    StopStreaming();
    if (m_audio != nullptr)
    {
        m_audio->SetPlaying(false);
        m_audio->Clear();
    }
    return S_OK;
}

HRESULT FilterGraph::GetState(LONG, OAFilterState* state)
{
    if (state == nullptr)
    {
        return E_POINTER;
    }
    const std::lock_guard<std::mutex> hold(m_mutex);
    switch (m_state)
    {
    case State::Stopped:
        *state = State_Stopped;
        break;
    case State::Paused:
        *state = State_Paused;
        break;
    case State::Running:
        *state = State_Running;
        break;
    }
    return S_OK;
}

bool FilterGraph::WaitUntil(REFERENCE_TIME time)
{
    std::unique_lock<std::mutex> hold(m_mutex);
    for (;;)
    {
        // Checked first, so that quitting wins over a frame that is already due.
        if (m_quit)
        {
            return false;
        }
        if (m_state == State::Running)
        {
            const REFERENCE_TIME left = time - StreamTime();
            // Without the clock a frame is due at once, but still only while running.
            if (!m_useClock || left <= 0)
            {
                return true;
            }
            // The units of 100 ns become microseconds. With 400,000 units left, due is 40,000
            // microseconds, so the thread sleeps for 20 ms at most and then checks state and time
            // anew.
            const auto due = std::chrono::microseconds(left / 10);
            m_wake.wait_for(hold, std::min<std::chrono::microseconds>(due, POLL_INTERVAL));
        }
        else
        {
            m_wake.wait_for(hold, POLL_INTERVAL);
        }
    }
}

// Body of the streaming thread: decode a frame, wait for its time, hand it over. Decoding runs
// without m_mutex, so control calls are not held up by it, and one sample buffer serves all
// frames.
void FilterGraph::Stream()
{
    MovieDecoder& decoder = m_source->Decoder();
    const REFERENCE_TIME frameTime = decoder.AvgTimePerFrame();
    MediaSample sample(decoder.FrameBytes());
    REFERENCE_TIME time = 0;
    REFERENCE_TIME end = 0;
    while (decoder.ReadFrame(sample.Data(), time))
    {
        if (!WaitUntil(time))
        {
            return;
        }
        end = time + frameTime;
        sample.SetTime(time, end);
        m_renderer->Receive(&sample);
    }
    // The last frame stays on show for its time before the stream ends.
    if (WaitUntil(end))
    {
        // Skipped when the thread is told to end, so a stop is not reported as the end of the
        // movie.
        m_renderer->EndOfStream();
    }
}

HRESULT FilterGraph::GetEventHandle(OAEVENT* handle)
{
    if (handle == nullptr)
    {
        return E_POINTER;
    }
    *handle = reinterpret_cast<OAEVENT>(m_eventHandle);
    return S_OK;
}

HRESULT FilterGraph::GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeout)
{
    if (code == nullptr || param1 == nullptr || param2 == nullptr)
    {
        return E_POINTER;
    }
    if (timeout > 0)
    {
        // Waits without m_eventMutex, which Notify needs to add the event.
        WaitForSingleObject(m_eventHandle, static_cast<DWORD>(timeout));
    }
    const std::lock_guard<std::mutex> hold(m_eventMutex);
    // Also reached after a wait, when the time ran out or another reader took the event first.
    if (m_events.empty())
    {
        return E_ABORT;
    }
    const Event event = m_events.front();
    m_events.pop_front();
    if (m_events.empty())
    {
        // Reset under the lock that Notify sets it under, so the signal of an event just added
        // cannot be wiped out.
        ResetEvent(m_eventHandle);
    }
    *code = event.code;
    *param1 = event.param1;
    *param2 = event.param2;
    return S_OK;
}

HRESULT FilterGraph::FreeEventParams(LONG, LONG_PTR, LONG_PTR)
{
    // No notification carries an allocation.
    return S_OK;
}

// Takes m_eventMutex and not m_mutex, so a notification does not compete with the transport calls.
void FilterGraph::Notify(LONG code, LONG_PTR param1, LONG_PTR param2)
{
    const std::lock_guard<std::mutex> hold(m_eventMutex);
    m_events.push_back(Event{code, param1, param2});
    SetEvent(m_eventHandle);
}

HRESULT FilterGraph::get_Duration(REFTIME* length)
{
    if (length == nullptr)
    {
        return E_POINTER;
    }
    *length = m_source == nullptr ? 0.0
                                  : static_cast<double>(m_source->Decoder().Duration()) /
                                        static_cast<double>(UNITS_PER_SECOND);
    return S_OK;
}

HRESULT FilterGraph::get_CurrentPosition(REFTIME* time)
{
    if (time == nullptr)
    {
        return E_POINTER;
    }
    const std::lock_guard<std::mutex> hold(m_mutex);
    *time = static_cast<double>(StreamTime()) / static_cast<double>(UNITS_PER_SECOND);
    return S_OK;
}

// Goes back to the start, the sole position it accepts. The thread is ended, decoder and clock are
// set back, and a new thread starts unless the graph was stopped.
HRESULT FilterGraph::put_CurrentPosition(REFTIME time)
{
    if (time != 0.0)
    {
        return E_INVALIDARG;
    }
    if (m_source == nullptr)
    {
        return S_OK;
    }
    State state;
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        state = m_state;
    }
    StopStreaming();
    const bool rewound = m_source->Decoder().Rewind();
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_heldTime = 0;
        // While running, stream time counts from this moment; with the old start, the new pass's
        // first frames would be overdue at once.
        m_clockStart = Clock::now();
    }
    if (m_audio != nullptr)
    {
        m_audio->Clear();
    }
    if (state != State::Stopped)
    {
        StartStreaming();
    }
    return rewound ? S_OK : E_FAIL;
}

HRESULT FilterGraph::put_Volume(LONG volume)
{
    if (volume < SILENT_VOLUME || volume > 0)
    {
        return E_INVALIDARG;
    }
    // Kept even without a sound output, for Render to apply.
    m_volume = volume;
    if (m_audio != nullptr)
    {
        m_audio->SetVolume(volume);
    }
    return S_OK;
}

HRESULT FilterGraph::get_Volume(LONG* volume)
{
    if (volume == nullptr)
    {
        return E_POINTER;
    }
    *volume = m_volume;
    return S_OK;
}

// Accepts null alone, which switches off the pacing: frames then go out as fast as they are
// decoded. Nothing turns the clock back on.
HRESULT FilterGraph::SetSyncSource(IReferenceClock* clock)
{
    if (clock != nullptr)
    {
        return E_INVALIDARG;
    }
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_useClock = false;
    return S_OK;
}
} // namespace dshow
