// The filter graph: the filters of one movie, the connection from its source to its video
// renderer, the streaming thread that paces the frames, the sound output and the event queue.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dshow/DShowAudio.h"
#include "dshow/DShowObjects.h"

namespace dshow
{
class SourceFilter;

class FilterGraph : public RefCounted<IGraphBuilder, IMediaControl, IMediaEvent, IMediaPosition,
                                      IBasicAudio, IMediaFilter>,
                    public GraphEventSink
{
public:
    FilterGraph();
    FilterGraph(const FilterGraph&) = delete;
    FilterGraph& operator=(const FilterGraph&) = delete;
    virtual ~FilterGraph();

    HRESULT QueryInterface(REFIID iid, void** object) override;

    HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override;
    HRESULT EnumFilters(IEnumFilters** filters) override;
    HRESULT Connect(IPin* output, IPin* input) override;
    HRESULT Render(IPin* output) override;
    HRESULT AddSourceFilter(LPCWSTR fileName, LPCWSTR name, IBaseFilter** filter) override;

    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT GetState(LONG timeout, OAFilterState* state) override;

    HRESULT GetEventHandle(OAEVENT* handle) override;
    HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeout) override;
    HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) override;

    HRESULT get_Duration(REFTIME* length) override;
    HRESULT get_CurrentPosition(REFTIME* time) override;
    HRESULT put_CurrentPosition(REFTIME time) override;

    HRESULT put_Volume(LONG volume) override;
    HRESULT get_Volume(LONG* volume) override;

    HRESULT SetSyncSource(IReferenceClock* clock) override;

    void Notify(LONG code, LONG_PTR param1, LONG_PTR param2) override;

    // Whether the sound device is playing; false without a rendered sound track.
    bool SoundPlaying() const { return m_audio != nullptr && m_audio->IsPlaying(); }

private:
    enum class State
    {
        Stopped,
        Paused,
        Running
    };
    struct Event
    {
        LONG code;
        LONG_PTR param1;
        LONG_PTR param2;
    };
    using Clock = std::chrono::steady_clock;

    bool Holds(IBaseFilter* filter) const;
    void StartStreaming();
    void StopStreaming();
    void Stream();
    // Waits until the stream time reaches time; false when the thread is told to end.
    bool WaitUntil(REFERENCE_TIME time);
    REFERENCE_TIME StreamTime() const;

    std::vector<IBaseFilter*> m_filters;      // one reference each
    SourceFilter* m_source = nullptr;         // the connected source, one of m_filters
    CBaseVideoRenderer* m_renderer = nullptr; // the connected renderer, one of m_filters
    std::unique_ptr<AudioOutput> m_audio;     // made by Render
    LONG m_volume = 0;

    std::mutex m_eventMutex;
    std::deque<Event> m_events;
    HANDLE m_eventHandle; // manual reset: set while m_events holds something

    // Shared with the streaming thread.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    State m_state = State::Stopped;
    bool m_quit = false;
    bool m_useClock = true;
    Clock::time_point m_clockStart;
    REFERENCE_TIME m_heldTime = 0; // the stream time while not running
    std::thread m_thread;
};
} // namespace dshow
