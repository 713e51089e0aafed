#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dshow/DShowMapper.h"
#include "dshow/DShowMusic.h"
#include "support/audio/LoopbackRender.h"
#include "support/audio/SoundMaker.h"

namespace
{
using soundmaker::LOOPBACK_RATE;

constexpr double TONE_SECONDS = 0.5;
constexpr int SLICE_FRAMES = 1024;

template <class Interface> Interface* Query(IGraphBuilder* graph, REFIID iid)
{
    void* object = nullptr;
    return SUCCEEDED(graph->QueryInterface(iid, &object)) ? static_cast<Interface*>(object)
                                                          : nullptr;
}

class DShowMusicTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        tone = soundmaker::ScratchPath("music_tone.mp3");
        ASSERT_EQ(soundmaker::WriteMp3(tone, TONE_SECONDS, LOOPBACK_RATE, 0.5), "");
    }
    void SetUp() override
    {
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
        const std::wstring wide(path.begin(), path.end());
        return graph->RenderFile(wide.c_str(), nullptr);
    }
    // Runs the graph and answers the levels of the slices rendered.
    std::vector<double> RunAndRender(int slices)
    {
        IMediaControl* const control = Query<IMediaControl>(graph, IID_IMediaControl);
        control->Run();
        control->Release();
        return soundmaker::RenderSlices(slices, SLICE_FRAMES);
    }
    // Renders until the graph has a notification queued; false when none comes.
    bool RenderUntilNotified()
    {
        IMediaEvent* const events = Query<IMediaEvent>(graph, IID_IMediaEvent);
        OAEVENT handle = 0;
        events->GetEventHandle(&handle);
        events->Release();
        return soundmaker::RenderUntil(
            [handle](double)
            { return WaitForSingleObject(reinterpret_cast<HANDLE>(handle), 0) == WAIT_OBJECT_0; },
            SLICE_FRAMES);
    }
    LONG TakeEvent()
    {
        IMediaEvent* const events = Query<IMediaEvent>(graph, IID_IMediaEvent);
        LONG code = 0;
        LONG_PTR first = 0;
        LONG_PTR second = 0;
        const HRESULT taken = events->GetEvent(&code, &first, &second, 0);
        events->Release();
        return SUCCEEDED(taken) ? code : 0;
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
    EXPECT_LT(soundmaker::RenderSlices(1, SLICE_FRAMES)[0], soundmaker::SILENCE);
    EXPECT_EQ(TakeEvent(), EC_COMPLETE);
    EXPECT_EQ(TakeEvent(), 0);
}

TEST_F(DShowMusicTest, RewindingAtTheEndPlaysTheFileAgain)
{
    ASSERT_EQ(RenderTone(), S_OK);
    RunAndRender(1);
    ASSERT_TRUE(RenderUntilNotified());
    ASSERT_EQ(TakeEvent(), EC_COMPLETE);
    IMediaPosition* const position = Query<IMediaPosition>(graph, IID_IMediaPosition);
    REFTIME reached = 0.0;
    ASSERT_EQ(position->get_CurrentPosition(&reached), S_OK);
    EXPECT_NEAR(reached, TONE_SECONDS, 0.1);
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
    EXPECT_LT(soundmaker::RenderSlices(3, SLICE_FRAMES).back(), soundmaker::SILENCE);
    control->Run();
    EXPECT_GT(soundmaker::RenderSlices(3, SLICE_FRAMES).back(), 1000.0);
    control->Stop();
    EXPECT_LT(soundmaker::RenderSlices(3, SLICE_FRAMES).back(), soundmaker::SILENCE);
    control->Release();
}

TEST_F(DShowMusicTest, TheVolumeScalesTheSoundAndRefusesValuesOutsideItsRange)
{
    EXPECT_EQ(Query<IBasicAudio>(graph, IID_IBasicAudio), nullptr);
    ASSERT_EQ(RenderTone(), S_OK);
    IBasicAudio* const audio = Query<IBasicAudio>(graph, IID_IBasicAudio);
    ASSERT_NE(audio, nullptr);
    const double full = RunAndRender(4)[3];
    ASSERT_EQ(audio->put_Volume(-600), S_OK);
    const double half = soundmaker::RenderSlices(3, SLICE_FRAMES)[2];
    EXPECT_NEAR(half / full, 0.5, 0.1);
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
}

TEST_F(DShowMusicTest, WithoutASoundDeviceNothingCanBeRendered)
{
    openaltest::SetDeviceMissing(true);
    EXPECT_EQ(RenderTone(), VFW_E_CANNOT_RENDER);
    openaltest::SetDeviceMissing(false);
}

TEST_F(DShowMusicTest, AddedFiltersAreListedWithTheGraph)
{
    IBaseFilter* const decoder = new dshow::RegisteredFilter(L"Some Decoder");
    ASSERT_EQ(graph->AddFilter(decoder, nullptr), S_OK);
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
} // namespace
