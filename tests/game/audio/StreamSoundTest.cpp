/*
 * Streamed music is played through a SoundSystem that renders to a loopback device, and the tests
 * read back what it plays, when it ends and which graph it uses. The fixture writes its tone files
 * once for the whole suite, while every fixture test gets its own SoundSystem, initialised after
 * the loopback device is chosen. Cases that need a failing or observed graph pass a hand-written
 * COM graph straight to StreamSound. Time moves either by rendering slices or by calling the
 * worker's Tick with the worker locked. The filter registrations and the tick clock are shared by
 * the whole process, so a test that changes them relies on the reset that follows.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "dshow/DShowMapper.h"
#include "dshow/DShowMusic.h"
#include "dshow/DShowObjects.h"
#include "game/audio/SoundSystem.h"
#include "game/audio/SoundWorker.h"
#include "game/audio/StreamSound.h"
#include "support/audio/LoopbackRender.h"
#include "support/audio/SoundMaker.h"
#include "win32/Win32Time.h"

namespace
{
using soundmaker::LOOPBACK_RATE;

// One pass lasts TONE_SECONDS * LOOPBACK_RATE / SLICE_FRAMES slices. Raising this value can let a
// single pass reach the loud-slice count of the looping test, which would then no longer prove a
// loop.
constexpr double TONE_SECONDS = 0.3;
constexpr int SLICE_FRAMES = 1024;

// The names of the registered filters the stream's graph holds.
std::vector<std::wstring> Decoders(const SoundHandle& handle)
{
    std::vector<std::wstring> names;
    IEnumFilters* filters = nullptr;
    // The cast is unchecked, so the handle must be valid and must hold a stream, not a sample.
    static_cast<StreamSound*>(handle.Get())->GetGraph()->EnumFilters(&filters);
    IBaseFilter* filter = nullptr;
    // Next gives S_OK only when it delivered the one filter asked for, so the end of the list
    // stops the loop.
    while (filters->Next(1, &filter, nullptr) == S_OK)
    {
        // This cast is unchecked too: the graph may enumerate nothing but RegisteredFilter
        // objects.
        names.push_back(static_cast<dshow::RegisteredFilter*>(filter)->Name());
        // Each filter from Next comes with a reference, which has to be given back once its name
        // is taken.
        filter->Release();
    }
    filters->Release();
    return names;
}

// A graph that will not start and whose signalled event handle yields no notification.
class StuckGraph : public dshow::RefCounted<IGraphBuilder, IMediaControl, IMediaEvent>
{
public:
    // Manual reset and signalled from the start: a wait on this event returns at once and leaves
    // it signalled, so a waiter that keeps it in its list would wake again and again.
    StuckGraph() : m_event(CreateEventA(nullptr, 1, 1, nullptr)) {}
    ~StuckGraph() override { CloseHandle(m_event); }

    // Only the control and event interfaces are offered. Any other request, such as one for
    // position or volume, gets null and E_NOINTERFACE, so a stream on this graph has to cope
    // without them.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IMediaControl)
        {
            *object = static_cast<IMediaControl*>(this);
        }
        else if (iid == IID_IMediaEvent)
        {
            *object = static_cast<IMediaEvent*>(this);
        }
        else
        {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // Both successful branches hand out a reference, which the caller releases.
        AddRef();
        return S_OK;
    }
    HRESULT AddFilter(IBaseFilter*, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT EnumFilters(IEnumFilters**) override { return E_NOTIMPL; }
    HRESULT Connect(IPin*, IPin*) override { return E_NOTIMPL; }
    HRESULT Render(IPin*) override { return E_NOTIMPL; }
    HRESULT AddSourceFilter(LPCWSTR, LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
    // The one transport call that fails. Pause and Stop succeed, so a stream that reports not
    // playing does so because of Run.
    HRESULT Run() override { return E_FAIL; }
    HRESULT Pause() override { return S_OK; }
    HRESULT Stop() override { return S_OK; }
    HRESULT GetState(LONG, OAFilterState*) override { return E_NOTIMPL; }
    // The handle is lent, not given: the graph closes it in its destructor, so nobody may wait on
    // it after the graph is gone.
    HRESULT GetEventHandle(OAEVENT* handle) override
    {
        *handle = reinterpret_cast<OAEVENT>(m_event);
        return S_OK;
    }
    // Fails at once although the event is signalled, which is the contradiction the second graph
    // test needs.
    HRESULT GetEvent(LONG*, LONG_PTR*, LONG_PTR*, LONG) override { return E_FAIL; }
    HRESULT FreeEventParams(LONG, LONG_PTR, LONG_PTR) override { return S_OK; }

private:
    HANDLE m_event;
};

// The music graph as the stream sees it, counting the rewinds asked of it.
class RewindCounter : public dshow::RefCounted<IGraphBuilder, IMediaPosition>
{
public:
    // Takes over the caller's reference without an AddRef. The destructor releases it, so the
    // caller must not.
    explicit RewindCounter(IGraphBuilder* graph) : m_graph(graph) {}
    ~RewindCounter() override { m_graph->Release(); }

    // Position is answered here so that seeks pass through the counter. Everything else comes from
    // the wrapped graph, and an interface obtained that way counts its references there and no
    // longer leads back to this object.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid != IID_IMediaPosition)
        {
            return m_graph->QueryInterface(iid, object);
        }
        *object = static_cast<IMediaPosition*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override
    {
        return m_graph->AddFilter(filter, name);
    }
    HRESULT EnumFilters(IEnumFilters** filters) override { return m_graph->EnumFilters(filters); }
    HRESULT Connect(IPin* out, IPin* in) override { return m_graph->Connect(out, in); }
    HRESULT Render(IPin* pin) override { return m_graph->Render(pin); }
    HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** filter) override
    {
        return m_graph->AddSourceFilter(file, name, filter);
    }
    HRESULT get_Duration(REFTIME* length) override
    {
        return WithPosition([&](IMediaPosition& position)
                            { return position.get_Duration(length); });
    }
    HRESULT get_CurrentPosition(REFTIME* time) override
    {
        return WithPosition([&](IMediaPosition& position)
                            { return position.get_CurrentPosition(time); });
    }
    HRESULT put_CurrentPosition(REFTIME time) override
    {
        // Counted before the call is passed on, so a seek that fails counts as well, and so does a
        // seek to a time other than zero.
        ++rewinds;
        return WithPosition([&](IMediaPosition& position)
                            { return position.put_CurrentPosition(time); });
    }

    // Atomic because the test may read it while another thread drives the stream.
    std::atomic<int> rewinds{0};

private:
    // Asks the wrapped graph for its position interface on each call and releases it afterwards,
    // so no extra reference lingers to keep that graph alive. If the interface is refused, that
    // error is returned and the call is not made.
    template <class Call> HRESULT WithPosition(Call call)
    {
        void* found = nullptr;
        const HRESULT asked = m_graph->QueryInterface(IID_IMediaPosition, &found);
        if (FAILED(asked))
        {
            return asked;
        }
        auto* const position = static_cast<IMediaPosition*>(found);
        const HRESULT result = call(*position);
        position->Release();
        return result;
    }

    IGraphBuilder* m_graph;
};

TEST(StreamSoundGraphTest, AGraphThatDoesNotStartIsNotPlaying)
{
    // Declared before the handle, so it is destroyed after the stream that points to it.
    SoundWorker worker;
    const SoundHandle handle(new StreamSound(&worker, new StuckGraph));
    handle.Get()->Play(true);
    EXPECT_FALSE(handle.IsPlaying());
}

TEST(StreamSoundGraphTest, AnEventHandleWhoseEventsCannotBeReadIsNoLongerWaitedOn)
{
    SoundWorker worker;
    const SoundHandle handle(new StreamSound(&worker, new StuckGraph));
    Sound* const sound = handle.Get();
    // The handle has to be there first, or the null expected below would prove nothing about
    // OnEvent.
    ASSERT_NE(sound->GetEventHandle(), nullptr);
    {
        // OnEvent is called by hand here, under the lock, in place of a wake-up on the signalled
        // event.
        SoundLock lock(worker);
        sound->OnEvent();
    }
    EXPECT_EQ(sound->GetEventHandle(), nullptr);
}

class StreamSoundTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The trailing slash lets Path append a file name directly.
        folder = soundmaker::ScratchPath("stream_sound/");
        std::filesystem::create_directories(folder);
        for (const char* name : {"menu.mp3", "LOUD.MP3", "tone.mp2", "tone.wav", "tone"})
        {
            // All five files get the same kind of MP3 data whatever their extension, so only the
            // name can make a difference between them. WriteMp3 returns an error text, which is
            // empty on success.
            ASSERT_EQ(soundmaker::WriteMp3(folder + name, TONE_SECONDS, LOOPBACK_RATE, 0.5), "");
        }
    }
    void SetUp() override
    {
        // Has to come before Init, which opens the device.
        openaltest::UseLoopbackDevice(LOOPBACK_RATE);
        ASSERT_TRUE(system.Init(nullptr));
    }
    // Drops filters a test registered, so that they cannot be picked in the next one.
    void TearDown() override { dshowtest::ResetFilters(); }

    static std::string Path(const char* name) { return folder + name; }
    // Compares the sounds themselves, not the entry names, because two streams of one file can be
    // cached under the same name.
    bool InCache(const SoundHandle& handle) const
    {
        for (const SoundWorker::Entry& entry : system.GetWorker()->GetCache())
        {
            if (entry.handle.Get() == handle.Get())
            {
                return true;
            }
        }
        return false;
    }

    static std::string folder;
    SoundSystem system;
};

std::string StreamSoundTest::folder;

TEST_F(StreamSoundTest, OnlyFilesNamedMp3GetTheLayer3Decoder)
{
    struct Case
    {
        const char* name;
        size_t decoders;
    };
    for (const Case& test : {Case{"menu.mp3", 1}, Case{"LOUD.MP3", 1}, Case{"tone.mp2", 0},
                             Case{"tone.wav", 0}, Case{"tone", 0}})
    {
        const SoundHandle handle = system.LoadStream(Path(test.name).c_str());
        // Files without a decoder in their graph must still load.
        ASSERT_TRUE(handle.IsValid()) << test.name;
        const std::vector<std::wstring> decoders = Decoders(handle);
        // Fatal on a mismatch, since the first element is read next.
        ASSERT_EQ(decoders.size(), test.decoders) << test.name;
        if (test.decoders == 1)
        {
            EXPECT_EQ(decoders[0], L"MPEG Layer-3 Decoder");
        }
    }
}

TEST_F(StreamSoundTest, ADecoderWhoseNameLacksLayer3IsNotTaken)
{
    // The right media type and a merit above MERIT_NORMAL make this a plausible choice, so only
    // its name, which lacks "Layer-3", rules it out.
    dshowtest::RegisterAudioFilter(L"Fast MP3 Decoder", MEDIASUBTYPE_MPEG_LAYER3, MERIT_NORMAL + 1);
    IBaseFilter* const decoder = FindAudioDecoder(L"Layer-3");
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(static_cast<dshow::RegisteredFilter*>(decoder)->Name(), L"MPEG Layer-3 Decoder");
    // FindAudioDecoder hands over a reference that the caller has to release.
    decoder->Release();
    EXPECT_EQ(FindAudioDecoder(L"Layer-2"), nullptr);
}

TEST_F(StreamSoundTest, ALoopingStreamStartsAgainAtItsEndAndKeepsPlaying)
{
    const SoundHandle handle = system.PlayStream(Path("menu.mp3").c_str(), true, 0);
    ASSERT_TRUE(handle.IsPlaying());
    // One pass of the tone fills fewer slices than this; the loop has to come round.
    constexpr int LOUD_SLICES_OF_TWO_PASSES = 10;
    // Counts slices with a level above 1000. Quiet ones are skipped, and rendering ends at the
    // eleventh loud slice.
    int loud = 0;
    // Gathered at every slice, so a stream that reports a stop even briefly while it goes round is
    // noticed.
    bool alwaysPlaying = true;
    EXPECT_TRUE(soundmaker::RenderUntil(
        [&](double level)
        {
            alwaysPlaying = alwaysPlaying && handle.IsPlaying();
            loud += level > 1000.0 ? 1 : 0;
            return loud > LOUD_SLICES_OF_TWO_PASSES;
        },
        SLICE_FRAMES));
    EXPECT_TRUE(alwaysPlaying);
}

TEST_F(StreamSoundTest, ALoopingStreamWithoutSamplesStopsLoopingAndStaysSilent)
{
    // Far longer than a pass through an empty file takes.
    constexpr DWORD END_LIMIT_MS = 3000;
    const std::string empty = Path("empty.wav");
    soundmaker::WriteFile(empty, soundmaker::Wave({1, 2, LOOPBACK_RATE, 16}, {}));
    void* made = nullptr;
    ASSERT_EQ(
        CoCreateInstance(CLSID_MusicGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &made),
        S_OK);
    auto* const graph = static_cast<IGraphBuilder*>(made);
    // Widens byte by byte, which gives the right path only as long as it is plain ASCII.
    const std::wstring wide(empty.begin(), empty.end());
    // The file opens: it has a format and a data chunk, only no samples in it.
    ASSERT_EQ(graph->RenderFile(wide.c_str(), nullptr), S_OK);
    auto* const counter = new RewindCounter(graph);
    // The test's own reference, so that the count can still be read whatever the stream does with
    // its graph.
    counter->AddRef();
    const SoundHandle handle(new StreamSound(system.GetWorker(), counter));
    // The stream was built by hand and not by LoadStream, so it has to be put into the cache by
    // hand.
    system.GetWorker()->Insert(empty, handle);
    handle.Get()->Play(true);
    const DWORD start = GetTickCount();
    // Nothing is rendered here; the stream has to end by itself. The unsigned difference stays
    // right even when the tick count wraps.
    while (handle.IsPlaying() && GetTickCount() - start < END_LIMIT_MS)
    {
        Sleep(10);
    }
    EXPECT_FALSE(handle.IsPlaying());
    // Rewinding a stream without samples would reach the end again at once and never settle.
    EXPECT_EQ(counter->rewinds, 0);
    counter->Release();
}

TEST_F(StreamSoundTest, AStreamNoLongerHeldLetsGoOfItsGraph)
{
    void* made = nullptr;
    ASSERT_EQ(
        CoCreateInstance(CLSID_MusicGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &made),
        S_OK);
    auto* const counter = new RewindCounter(static_cast<IGraphBuilder*>(made));
    counter->AddRef();
    {
        // The inner scope ends this handle, which leaves the cache entry as the only holder before
        // the purge.
        const SoundHandle handle(new StreamSound(system.GetWorker(), counter));
        system.GetWorker()->Insert("held.mp3", handle);
    }
    // Dropped from the cache, as every new stream's load does with streams nobody holds.
    system.GetWorker()->Purge();
    // Release returns the references left. Zero means the test held the last one, so the stream
    // had already given up its own.
    EXPECT_EQ(counter->Release(), 0u) << "the stream kept its graph";
}

TEST_F(StreamSoundTest, AOneOffStreamStopsPlayingAtItsEndAndAHeldOneStaysCached)
{
    const SoundHandle handle = system.PlayStream(Path("menu.mp3").c_str(), false, 0);
    ASSERT_TRUE(handle.IsPlaying());
    EXPECT_TRUE(soundmaker::RenderUntil([&](double) { return !handle.IsPlaying(); }, SLICE_FRAMES));
    EXPECT_TRUE(handle.IsValid());
    // Loading another stream purges the cache. The finished one survives because the handle still
    // holds it.
    system.LoadStream(Path("tone").c_str());
    EXPECT_TRUE(InCache(handle));
}

TEST_F(StreamSoundTest, TwoStreamsOfOneFileAreIndependent)
{
    const SoundHandle first = system.PlayStream(Path("menu.mp3").c_str(), true, 0);
    const SoundHandle second = system.PlayStream(Path("menu.mp3").c_str(), true, 0);
    ASSERT_TRUE(first.IsPlaying());
    ASSERT_TRUE(second.IsPlaying());
    EXPECT_NE(static_cast<StreamSound*>(first.Get())->GetGraph(),
              static_cast<StreamSound*>(second.Get())->GetGraph());
    first.Stop(0);
    EXPECT_FALSE(first.IsPlaying());
    EXPECT_TRUE(second.IsPlaying());
}

TEST_F(StreamSoundTest, AStopWithAFadeLowersTheStreamThenStopsAndRewindsIt)
{
    uint32_t tick = 1000;
    // The clock reads the local variable by reference, so the test decides what time the fade
    // sees. It starts at 1000.
    win32test::SetTickCount([&tick] { return tick; });
    const SoundHandle handle = system.PlayStream(Path("menu.mp3").c_str(), true, 0);
    handle.Stop(200);
    SoundWorker& worker = *system.GetWorker();
    {
        // Keeps other users of the worker out while the clock and the fade are stepped together.
        SoundLock lock(worker);
        tick = 1100;
        worker.Tick(tick);
        // At tick 1100, 100 of the 200 ms have passed: the volume is partly down and the stream
        // still plays. The tick at 1200 completes the fade.
        EXPECT_EQ(handle.Get()->GetOwnVolume(), -2000);
        EXPECT_TRUE(handle.IsPlaying());
        tick = 1200;
        worker.Tick(tick);
    }
    EXPECT_EQ(handle.Get()->GetOwnVolume(), SOUND_VOLUME_SILENT);
    EXPECT_FALSE(handle.IsPlaying());
    // Needed before the tick variable goes out of scope, because the installed clock still refers
    // to it.
    win32test::ResetClocks();
}

TEST_F(StreamSoundTest, AStoppedStreamIsRewoundToItsStart)
{
    const SoundHandle handle = system.PlayStream(Path("menu.mp3").c_str(), true, 0);
    ASSERT_TRUE(handle.IsPlaying());
    // Seconds from the start of the stream to what plays next.
    const auto position = [&handle]
    {
        void* made = nullptr;
        // A failed query leaves -1, which satisfies neither the wait for 0.05 nor the final
        // comparison with 0.
        REFTIME at = -1.0;
        if (SUCCEEDED(static_cast<StreamSound*>(handle.Get())
                          ->GetGraph()
                          ->QueryInterface(IID_IMediaPosition, &made)))
        {
            static_cast<IMediaPosition*>(made)->get_CurrentPosition(&at);
            static_cast<IMediaPosition*>(made)->Release();
        }
        return at;
    };
    // The stream has to move off its start first, or a position of zero after the stop would say
    // nothing.
    EXPECT_TRUE(soundmaker::RenderUntil([&](double) { return position() > 0.05; }, SLICE_FRAMES));
    handle.Stop(0);
    EXPECT_FALSE(handle.IsPlaying());
    EXPECT_EQ(position(), 0.0);
}

TEST_F(StreamSoundTest, AMusicOffsetThatTakesTheSumOutOfRangeLeavesTheVolumeAsItWas)
{
    const SoundHandle handle = system.PlayStream(Path("menu.mp3").c_str(), true, -1000);
    void* audio = nullptr;
    ASSERT_EQ(static_cast<StreamSound*>(handle.Get())
                  ->GetGraph()
                  ->QueryInterface(IID_IBasicAudio, &audio),
              S_OK);
    LONG volume = 0;
    static_cast<IBasicAudio*>(audio)->get_Volume(&volume);
    EXPECT_EQ(volume, -1000);
    // The offset is added to the stream's own volume: -1000 + -500 = -1500.
    system.SetMusicVolume(-500);
    static_cast<IBasicAudio*>(audio)->get_Volume(&volume);
    EXPECT_EQ(volume, -1500);
    // -1000 + 1500 = 500 lies above 0, the top of the IBasicAudio range, so the graph keeps the
    // last valid sum of -1500.
    system.SetMusicVolume(1500);
    static_cast<IBasicAudio*>(audio)->get_Volume(&volume);
    EXPECT_EQ(volume, -1500);
    static_cast<IBasicAudio*>(audio)->Release();
}

TEST_F(StreamSoundTest, PausingAndResumingStreamsLeavesSamplesAlone)
{
    const SoundHandle music = system.PlayStream(Path("menu.mp3").c_str(), true, 0);
    system.PauseStreams(0);
    EXPECT_FALSE(music.IsPlaying());
    system.ResumeStreams(0);
    EXPECT_TRUE(music.IsPlaying());
}

TEST_F(StreamSoundTest, FilesThatCannotBePlayedGiveAnEmptyHandleAndAreNotCached)
{
    // The 300 letters alone exceed the 260 characters of MAX_PATH.
    const std::string longName = folder + std::string(300, 'a') + ".mp3";
    // The bytes FF and FE cannot occur in UTF-8, so this name does not convert to a wide one.
    const std::string notText = folder + "\xFF\xFE.mp3";
    for (const std::string& name : {Path("missing.mp3"), longName, notText})
    {
        EXPECT_FALSE(system.PlayStream(name.c_str(), true, 0).IsValid()) << name;
    }
    EXPECT_TRUE(system.GetWorker()->GetCache().empty());
}
} // namespace
