/*
 * Tests the music graph by playing a short mp3 tone into a loopback device and measuring the sound
 * that comes out. The tests pull the sound themselves in slices of frames, so the level after a
 * run, pause, stop, rewind or volume change can be checked slice by slice. The end of the file is
 * noticed by polling the graph's event handle between slices, after which the notification is
 * taken from its queue. A file must be rendered before the graph can run, rewind or offer its
 * volume, and a graph takes only one file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "dshow/DShowMapper.h"
#include "dshow/DShowMusic.h"
#include "support/CallAnswers.h"
#include "support/MediaEventAnswers.h"
#include "support/audio/LoopbackRender.h"
#include "support/audio/SoundMaker.h"
#include "support/movie/TestMovies.h"

namespace
{
using soundmaker::LOOPBACK_RATE;

// Long enough for every level check made before the end. The volume test plays the most, 4 + 3
// slices or 7 * 1024 = 7168 frames, which half a second covers at any rate above 14336 frames a
// second.
constexpr double TONE_SECONDS = 0.5;
constexpr int SLICE_FRAMES = 1024;

// The caller must release what this returns and must name an interface that matches the iid, since
// the cast from void* is unchecked. A refused query gives null, which tests also use to show that
// an interface is not offered.
template <class Interface> Interface* Query(IGraphBuilder* graph, REFIID iid)
{
    void* object = nullptr;
    return SUCCEEDED(graph->QueryInterface(iid, &object)) ? static_cast<Interface*>(object)
                                                          : nullptr;
}

class DShowMusicTest : public testing::Test
{
protected:
    // The tone is written once for the whole suite because the tests only read it. This runs
    // before any fixture object exists, so the path has to be static.
    static void SetUpTestSuite()
    {
        tone = soundmaker::ScratchPath("music_tone.mp3");
        ASSERT_EQ(soundmaker::WriteMp3(tone, TONE_SECONDS, LOOPBACK_RATE, 0.5), "");
    }
    void SetUp() override
    {
        // The device runs at the same rate the tone was written with. The device and the graph are
        // set up anew for each test, so no playing state carries over.
        openaltest::UseLoopbackDevice(LOOPBACK_RATE);
        void* made = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_MusicGraph, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IGraphBuilder, &made),
                  S_OK);
        graph = static_cast<IGraphBuilder*>(made);
    }
    void TearDown() override { graph->Release(); }

    HRESULT RenderTone() { return RenderPath(tone); }
    HRESULT RenderPath(const std::string& path)
    {
        // Each byte becomes one wide character, which gives the right path only for plain ASCII
        // names.
        const std::wstring wide(path.begin(), path.end());
        return graph->RenderFile(wide.c_str(), nullptr);
    }
    // Runs the graph and answers the levels of the slices rendered.
    std::vector<double> RunAndRender(int slices)
    {
        IMediaControl* const control = Query<IMediaControl>(graph, IID_IMediaControl);
        control->Run();
        // Releasing the control does not stop the music, because the fixture's own reference keeps
        // the graph alive. The result holds one level for each slice, so index slices - 1 is the
        // last.
        control->Release();
        return soundmaker::RenderSlices(slices, SLICE_FRAMES);
    }
    // Renders until the graph has a notification queued; false when none comes.
    bool RenderUntilNotified()
    {
        IMediaEvent* const events = Query<IMediaEvent>(graph, IID_IMediaEvent);
        OAEVENT handle = 0;
        // The handle is used after the events interface is released; it belongs to the graph, so
        // it is not closed here.
        events->GetEventHandle(&handle);
        events->Release();
        return soundmaker::RenderUntil(
            [handle](double)
            { return WaitForSingleObject(reinterpret_cast<HANDLE>(handle), 0) == WAIT_OBJECT_0; },
            SLICE_FRAMES);
    }
    // The code of the next notification, 0 when none is queued; a notification carries no
    // parameters.
    LONG TakeEvent()
    {
        IMediaEvent* const events = Query<IMediaEvent>(graph, IID_IMediaEvent);
        LONG code = 0;
        // Both start at 7 so that the zeros checked below must have been written by GetEvent.
        LONG_PTR first = 7;
        LONG_PTR second = 7;
        // The timeout of 0 makes an empty queue fail at once instead of waiting for an event.
        const HRESULT taken = events->GetEvent(&code, &first, &second, 0);
        events->Release();
        if (FAILED(taken))
        {
            return 0;
        }
        EXPECT_EQ(first, 0);
        EXPECT_EQ(second, 0);
        return code;
    }

    static std::string tone;
    IGraphBuilder* graph = nullptr;
};

std::string DShowMusicTest::tone;

TEST_F(DShowMusicTest, PlaysTheFileFromItsFirstSamplesAndTellsOfItsEndOnce)
{
    ASSERT_EQ(RenderTone(), S_OK);
    EXPECT_GT(RunAndRender(2)[1], 1000.0);
    ASSERT_TRUE(RenderUntilNotified());
    // The slice after the notification must be silent: the end is told when the sound is over and
    // the file does not loop. The second TakeEvent then finds nothing, so the end is told only
    // once.
    EXPECT_LT(soundmaker::RenderSlices(1, SLICE_FRAMES)[0], soundmaker::SILENCE);
    EXPECT_EQ(TakeEvent(), EC_COMPLETE);
    EXPECT_EQ(TakeEvent(), 0);
}

TEST_F(DShowMusicTest, RewindingAtTheEndPlaysTheFileAgain)
{
    ASSERT_EQ(RenderTone(), S_OK);
    RunAndRender(1);
    ASSERT_TRUE(RenderUntilNotified());
    // The first notification must be taken before the rewind. Left in the queue, it would keep the
    // handle signalled, and the second wait would return at once without the file having played
    // again.
    ASSERT_EQ(TakeEvent(), EC_COMPLETE);
    IMediaPosition* const position = Query<IMediaPosition>(graph, IID_IMediaPosition);
    REFTIME reached = 0.0;
    ASSERT_EQ(position->get_CurrentPosition(&reached), S_OK);
    // The tolerance is needed because an mp3 is made of whole frames with padding from the
    // encoder, so its length is not exactly the half second asked for.
    EXPECT_NEAR(reached, TONE_SECONDS, 0.1);
    // Run is not called again, so the rewind by itself has to bring the sound back in a graph that
    // reached its end while running.
    ASSERT_EQ(position->put_CurrentPosition(0), S_OK);
    position->Release();
    EXPECT_GT(soundmaker::RenderSlices(2, SLICE_FRAMES)[1], 1000.0);
    ASSERT_TRUE(RenderUntilNotified());
    EXPECT_EQ(TakeEvent(), EC_COMPLETE);
}

TEST_F(DShowMusicTest, PausedOrStoppedItIsSilent)
{
    ASSERT_EQ(RenderTone(), S_OK);
    RunAndRender(2);
    IMediaControl* const control = Query<IMediaControl>(graph, IID_IMediaControl);
    control->Pause();
    // Only the last of the three slices is judged, which gives the pause up to two slices to take
    // effect. The same holds for the run and the stop below.
    EXPECT_LT(soundmaker::RenderSlices(3, SLICE_FRAMES).back(), soundmaker::SILENCE);
    control->Run();
    EXPECT_GT(soundmaker::RenderSlices(3, SLICE_FRAMES).back(), 1000.0);
    control->Stop();
    EXPECT_LT(soundmaker::RenderSlices(3, SLICE_FRAMES).back(), soundmaker::SILENCE);
    control->Release();
}

TEST_F(DShowMusicTest, TheVolumeScalesTheSoundAndRefusesValuesOutsideItsRange)
{
    // The volume is offered only once a file is rendered, so the same query gives null here and an
    // interface after RenderTone.
    EXPECT_EQ(Query<IBasicAudio>(graph, IID_IBasicAudio), nullptr);
    ASSERT_EQ(RenderTone(), S_OK);
    IBasicAudio* const audio = Query<IBasicAudio>(graph, IID_IBasicAudio);
    ASSERT_NE(audio, nullptr);
    const double full = RunAndRender(4)[3];
    // Volume is in hundredths of a decibel: -600 is -6 dB, and 10^(-6/20) is about 0.501, hence
    // the expected half.
    ASSERT_EQ(audio->put_Volume(-600), S_OK);
    const double half = soundmaker::RenderSlices(3, SLICE_FRAMES)[2];
    EXPECT_NEAR(half / full, 0.5, 0.1);
    // These are the first values outside the range of -10000 to 0 on either side. The volume read
    // afterwards is still -600, so a refused value changes nothing.
    EXPECT_EQ(audio->put_Volume(1), E_INVALIDARG);
    EXPECT_EQ(audio->put_Volume(-10001), E_INVALIDARG);
    LONG volume = 0;
    audio->get_Volume(&volume);
    EXPECT_EQ(volume, -600);
    audio->Release();
}

TEST_F(DShowMusicTest, FilesThatHoldNoSoundOrDoNotExistCannotBeRendered)
{
    const std::string text = soundmaker::ScratchPath("music_not_sound.mp3");
    soundmaker::WriteFile(text, soundmaker::Bytes(4000, 'x'));
    EXPECT_TRUE(FAILED(RenderPath(text)));
    EXPECT_TRUE(FAILED(RenderPath(soundmaker::ScratchPath("music_missing.mp3"))));
    // Only sound containers are read: a film's sound track is no music.
    const std::string film = movie::MadeMovie("music_film.avi", movie::FourFrames());
    const struct
    {
        const char* what;
        std::string path;
        HRESULT result;
    } cases[] = {
        {"text", text, VFW_E_CANNOT_RENDER},
        {"a missing file", soundmaker::ScratchPath("music_missing.mp3"), VFW_E_CANNOT_RENDER},
        {"a film with a sound track", film, VFW_E_CANNOT_RENDER},
        {"a folder", testing::TempDir(), VFW_E_NOT_FOUND}};
    // All cases use the same graph, so one that wrongly took its file would make the later ones
    // answer VFW_E_ALREADY_CONNECTED. A folder is told apart from a missing file, with
    // VFW_E_NOT_FOUND.
    for (const auto& c : cases)
    {
        EXPECT_EQ(RenderPath(c.path), c.result) << c.what;
    }
    // None of them took the graph: a sound file still renders.
    EXPECT_EQ(RenderTone(), S_OK);
}

TEST_F(DShowMusicTest, WithoutASoundDeviceNothingCanBeRendered)
{
    openaltest::SetDeviceMissing(true);
    // This is an EXPECT and not an ASSERT, so a failure still reaches the next line. The missing
    // device is a global setting that would otherwise carry on past this test.
    EXPECT_EQ(RenderTone(), VFW_E_CANNOT_RENDER);
    openaltest::SetDeviceMissing(false);
}

TEST_F(DShowMusicTest, AddedFiltersAreListedWithTheGraph)
{
    IBaseFilter* const decoder = new dshow::RegisteredFilter(L"Some Decoder");
    ASSERT_EQ(graph->AddFilter(decoder, nullptr), S_OK);
    // The test gives up its own reference here, so from now on the filter lives only through the
    // graph's. The comparison below relies on the graph keeping that very object.
    decoder->Release();
    IEnumFilters* filters = nullptr;
    ASSERT_EQ(graph->EnumFilters(&filters), S_OK);
    IBaseFilter* listed = nullptr;
    ASSERT_EQ(filters->Next(1, &listed, nullptr), S_OK);
    EXPECT_EQ(listed, decoder);
    listed->Release();
    EXPECT_EQ(filters->Next(1, &listed, nullptr), S_FALSE);
    filters->Release();
}

TEST_F(DShowMusicTest, EveryCallAnswersNullPointersAndWrongStatesWithItsOwnError)
{
    IMediaControl* const control = Query<IMediaControl>(graph, IID_IMediaControl);
    IMediaEvent* const events = Query<IMediaEvent>(graph, IID_IMediaEvent);
    IMediaPosition* const position = Query<IMediaPosition>(graph, IID_IMediaPosition);
    ASSERT_NE(control, nullptr);
    ASSERT_NE(events, nullptr);
    ASSERT_NE(position, nullptr);
    LONG code = 0;
    REFTIME time = 0.0;
    OAFilterState state = 0;
    // Points at something so that the null check after the calls proves a refused QueryInterface
    // clears its result.
    void* object = &code;
    IBaseFilter* filter = nullptr;
    const std::wstring wideTone(tone.begin(), tone.end());
    // Before a file is rendered there is nothing to run or rewind, and after it no second file.
    const std::vector<CallAnswer> beforeRendering = {
        {"QueryInterface into null",
         [&] { return graph->QueryInterface(IID_IMediaControl, nullptr); }, E_POINTER},
        {"QueryInterface for a pin", [&] { return graph->QueryInterface(IID_IPin, &object); },
         E_NOINTERFACE},
        {"QueryInterface for the volume before rendering",
         [&] { return graph->QueryInterface(IID_IBasicAudio, &object); }, E_NOINTERFACE},
        {"AddFilter of null", [&] { return graph->AddFilter(nullptr, nullptr); }, E_POINTER},
        {"EnumFilters into null", [&] { return graph->EnumFilters(nullptr); }, E_POINTER},
        {"Connect", [&] { return graph->Connect(nullptr, nullptr); }, VFW_E_CANNOT_CONNECT},
        {"Render", [&] { return graph->Render(nullptr); }, VFW_E_CANNOT_RENDER},
        {"AddSourceFilter",
         [&] { return graph->AddSourceFilter(wideTone.c_str(), nullptr, &filter); }, E_NOTIMPL},
        {"RenderFile without a name", [&] { return graph->RenderFile(nullptr, nullptr); },
         E_POINTER},
        {"Run before rendering", [&] { return control->Run(); }, VFW_E_CANNOT_RENDER},
        {"rewind before rendering", [&] { return position->put_CurrentPosition(0.0); },
         VFW_E_CANNOT_RENDER},
        {"GetState into null", [&] { return control->GetState(0, nullptr); }, E_POINTER},
        {"get_Duration into null", [&] { return position->get_Duration(nullptr); }, E_POINTER},
        {"get_CurrentPosition into null", [&] { return position->get_CurrentPosition(nullptr); },
         E_POINTER},
        {"put_CurrentPosition past the start", [&] { return position->put_CurrentPosition(0.1); },
         E_INVALIDARG},
    };
    // The answers also fix the order of the checks in put_CurrentPosition: on this unrendered
    // graph 0.0 gives VFW_E_CANNOT_RENDER, but 0.1 gives E_INVALIDARG, so the value is judged
    // before the state.
    ExpectAnswers(beforeRendering);
    ExpectAnswers(EmptyMediaEventAnswers(*events));
    EXPECT_EQ(object, nullptr);
    // Unrendered, the graph has no length and stands at its start, stopped.
    time = -1.0;
    EXPECT_EQ(position->get_Duration(&time), S_OK);
    EXPECT_EQ(time, 0.0);
    time = -1.0;
    EXPECT_EQ(position->get_CurrentPosition(&time), S_OK);
    EXPECT_EQ(time, 0.0);
    state = -1;
    // The state was set to -1, which is none of the states expected here, so a call that succeeded
    // without writing would be caught.
    EXPECT_EQ(control->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Stopped);

    ASSERT_EQ(RenderTone(), S_OK);
    // The refused second file leaves the first in place, as the duration and the state changes
    // below still work on it.
    EXPECT_EQ(RenderTone(), VFW_E_ALREADY_CONNECTED);
    IBasicAudio* const audio = Query<IBasicAudio>(graph, IID_IBasicAudio);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->get_Volume(nullptr), E_POINTER);
    EXPECT_EQ(position->get_Duration(&time), S_OK);
    EXPECT_NEAR(time, TONE_SECONDS, 0.1);
    const struct
    {
        // A pointer to member lets the table list the calls in order. The order matters: each step
        // starts from the state the one before it left, and the last leaves the graph running,
        // without which the wait for the end below would fail.
        HRESULT (IMediaControl::*change)();
        const char* name;
        OAFilterState state;
    } steps[] = {{&IMediaControl::Pause, "pause", State_Paused},
                 {&IMediaControl::Run, "run", State_Running},
                 {&IMediaControl::Stop, "stop", State_Stopped},
                 {&IMediaControl::Run, "run again", State_Running}};
    for (const auto& step : steps)
    {
        EXPECT_EQ((control->*step.change)(), S_OK) << step.name;
        state = -1;
        EXPECT_EQ(control->GetState(0, &state), S_OK) << step.name;
        EXPECT_EQ(state, step.state) << step.name;
    }
    // The end of the file is told with both parameters empty.
    soundmaker::RenderSlices(1, SLICE_FRAMES);
    ASSERT_TRUE(RenderUntilNotified());
    LONG_PTR first = 7;
    LONG_PTR second = 7;
    // GetEvent is called directly instead of through TakeEvent because the code and both
    // parameters are needed afterwards for FreeEventParams.
    EXPECT_EQ(events->GetEvent(&code, &first, &second, 0), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(events->FreeEventParams(code, first, second), S_OK);
    audio->Release();
    position->Release();
    events->Release();
    control->Release();
}
} // namespace
