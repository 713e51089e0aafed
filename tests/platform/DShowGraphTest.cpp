/*
 * Plays small generated movies through the DirectShow-style filter graph and checks what a
 * renderer receives and what each call answers. Graph builds the chain from source filter to
 * CapturingRenderer. The renderer picks one pixel format, copies the delivered frames and their
 * start times, and keeps them for the test to read. ColourAt then turns the bytes of a copied
 * frame back into a colour that can be compared with the movie plan. A test has to call Build
 * before it takes pins or runs the graph, and WaitForCompletion before it reads the frames without
 * the lock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dshow/DShow.h"
#include "dshow/DShowDecoder.h"
#include "dshow/DShowGraph.h"
#include "dshow/DShowMusic.h"
#include "support/CallAnswers.h"
#include "support/DShowInterfaces.h"
#include "support/MediaEventAnswers.h"
#include "support/movie/TestMovies.h"

namespace
{
// Identifies the capturing renderer, and also serves as a class that CoCreateInstance must refuse
// to make.
constexpr GUID CAPTURE_CLSID = {0x1234, 0x5678, 0x9ABC, {1, 2, 3, 4, 5, 6, 7, 8}};
// Long enough for any of the test movies to play through on a loaded machine.
constexpr LONG COMPLETE_WAIT_MS = 10000;

// Keeps a copy of every frame it is given, in the one format it accepts.
class CapturingRenderer : public CBaseVideoRenderer
{
public:
    // Passing GUID_NULL makes a renderer that accepts none of the offered formats, so a connection
    // attempt runs through the whole list of offers.
    explicit CapturingRenderer(const GUID& accepted)
        : CBaseVideoRenderer(CAPTURE_CLSID, nullptr, nullptr, nullptr), m_accepted(accepted)
    {
    }

    // Called for a type the graph proposes. The subtype is recorded before the decision, so
    // refused offers show up in the list too, in the order they were made.
    HRESULT CheckMediaType(const CMediaType* type) override
    {
        offered.push_back(*type->Subtype());
        return *type->Subtype() == m_accepted ? S_OK : E_FAIL;
    }
    // The type is stored even when the call then fails, so the connected field alone does not
    // prove that a connection was made.
    HRESULT SetMediaType(const CMediaType* type) override
    {
        connected = *type;
        return refuseType ? E_FAIL : S_OK;
    }
    // Probes the sample's refusals first, then copies its bytes and start time. The copy is needed
    // because the sample is only lent for the length of this call.
    HRESULT DoRenderSample(IMediaSample* sample) override
    {
        // A lent sample is the graph's: it answers no interface, counts no references and hands
        // nothing into nowhere.
        void* other = this;
        REFERENCE_TIME unused = 0;
        // A braced list is evaluated from left to right, so AddRef runs before the Release that
        // balances it. The delivery test compares these seven answers by position, so a new probe
        // needs a matching entry there.
        sampleAnswers = {sample->QueryInterface(IID_IUnknown, &other),
                         sample->QueryInterface(IID_IUnknown, nullptr),
                         static_cast<HRESULT>(sample->AddRef()),
                         static_cast<HRESULT>(sample->Release()),
                         sample->GetPointer(nullptr),
                         sample->GetTime(nullptr, &unused),
                         sample->GetTime(&unused, nullptr)};
        // The pointer held this object before the call, so null here shows that the refused query
        // cleared it.
        sampleQueryCleared = other == nullptr;
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        REFERENCE_TIME start = 0;
        REFERENCE_TIME end = 0;
        sample->GetTime(&start, &end);
        // The lock covers only the two lists. The sample answers are written outside it, so a test
        // should read them after completion.
        const std::lock_guard<std::mutex> hold(mutex);
        frames.emplace_back(data, data + sample->GetActualDataLength());
        // Only the start is kept, in units of 100 nanoseconds. Frames and times grow together, so
        // one index serves both.
        times.push_back(start);
        return S_OK;
    }
    // Takes the lock, so it can be polled while the graph is still delivering frames.
    size_t FrameCount()
    {
        const std::lock_guard<std::mutex> hold(mutex);
        return frames.size();
    }
    // Views the format block of the stored type as a video header. It needs a type to have been
    // set first, and the reference points into the connected field, so storing another type ends
    // its use.
    const VIDEOINFOHEADER& Info() const
    {
        return *reinterpret_cast<const VIDEOINFOHEADER*>(connected.Format());
    }

    // Subtypes in the order they were proposed, refused ones included.
    std::vector<GUID> offered;
    CMediaType connected;
    // SetMediaType takes the type and still fails.
    bool refuseType = false;
    // Overwritten for each sample, so after a run it holds the answers of the last one.
    std::vector<HRESULT> sampleAnswers;
    bool sampleQueryCleared = false;
    // Guards frames and times against a test that reads them during playback.
    std::mutex mutex;
    // Never cleared between runs: after a rewind the new frames follow the old ones.
    std::vector<std::vector<uint8_t>> frames;
    std::vector<REFERENCE_TIME> times;

private:
    GUID m_accepted;
};

// A graph over one movie file and a capturing renderer, released at the end.
class Graph
{
public:
    // Creates the graph and asks it for its control and event interfaces. If creation fails, the
    // interface pointers stay null and the destructor skips them.
    explicit Graph(const GUID& accepted) : renderer(new CapturingRenderer(accepted))
    {
        // The test's own reference keeps the renderer and its captured frames alive however the
        // graph treats its own.
        renderer->AddRef();
        void* made = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IGraphBuilder, &made)))
        {
            builder = static_cast<IGraphBuilder*>(made);
            builder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
            builder->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
        }
    }
    // Drops the side interfaces before the builder, and the renderer after the graph. Pointers
    // that were never filled, such as the source after a failed Build, are passed over.
    ~Graph()
    {
        for (IUnknown* held : std::initializer_list<IUnknown*>{source, control, events, builder})
        {
            if (held != nullptr)
            {
                held->Release();
            }
        }
        renderer->Release();
    }

    // Adds the renderer and the file and connects them.
    HRESULT Build(const std::string& path)
    {
        // The renderer goes in before the source, and the filter listing test expects the two in
        // that order.
        builder->AddFilter(renderer, L"renderer");
        WCHAR wide[512];
        // The length of -1 converts the terminator as well, so a path has room for 511 wide
        // characters. A longer one makes the conversion return 0 and Build fail.
        if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, 512) == 0)
        {
            return E_FAIL;
        }
        // On failure Build returns before it asks for a pin, since there is no source to ask.
        const HRESULT added = builder->AddSourceFilter(wide, L"source", &source);
        if (FAILED(added))
        {
            return added;
        }
        IPin* output = nullptr;
        IPin* input = nullptr;
        source->FindPin(L"Output", &output);
        renderer->FindPin(L"In", &input);
        // The result is kept aside so that both pin references are given back whether or not the
        // connection succeeds.
        const HRESULT connected = builder->Connect(output, input);
        output->Release();
        input->Release();
        return connected;
    }

    // Takes notifications until the stream completes; false when it does not within the limit.
    bool WaitForCompletion()
    {
        // A steady clock keeps the limit unaffected by changes to the system time.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(COMPLETE_WAIT_MS);
        while (std::chrono::steady_clock::now() < deadline)
        {
            LONG code = 0;
            LONG_PTR first = 0;
            LONG_PTR second = 0;
            // Each call waits at most 100 ms, so the loop neither spins nor overruns the deadline
            // by much. Other notifications are taken and dropped. The completion found is taken
            // off the queue too, so a second call waits for a new one.
            if (SUCCEEDED(events->GetEvent(&code, &first, &second, 100)) && code == EC_COMPLETE)
            {
                return true;
            }
        }
        return false;
    }

    // Runs without a reference clock, so frames are not held back until their presentation times.
    // The clock has to be removed before Run starts the stream.
    void RunFreely()
    {
        IMediaFilter* filter = nullptr;
        builder->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&filter));
        filter->SetSyncSource(nullptr);
        filter->Release();
        control->Run();
    }

    // Held by a reference of this object's own, so it stays valid until the destructor.
    CapturingRenderer* renderer;
    IGraphBuilder* builder = nullptr;
    IMediaControl* control = nullptr;
    IMediaEvent* events = nullptr;
    // Null until Build has added the file. Tests borrow it without taking a reference.
    IBaseFilter* source = nullptr;
};

// The rows around the middle of a 48-row frame, where compression blurs one half into the other.
constexpr uint32_t SEAM_FIRST_ROW = 20;
// Both ends are left out of the colour check: rows 20 to 27 are four rows on each side of the
// middle, which lies between rows 23 and 24.
constexpr uint32_t SEAM_LAST_ROW = 27;

// Gives the path of the movie that most tests here share: 64 by 48 pixels, four frames, with
// sound.
std::string FourFrameMovie()
{
    return movie::MadeMovie("graph.avi", movie::FourFrames());
}

// The colour at (x, y), counted from the top, of a delivered frame of width w and height h.
uint32_t ColourAt(const GUID& subtype, const std::vector<uint8_t>& frame, uint32_t w, uint32_t h,
                  uint32_t x, uint32_t y)
{
    if (subtype == MEDIASUBTYPE_YUY2)
    {
        // Full-range BT.601, as the movie renderer reads it.
        const uint8_t* const word = &frame[(y * w + (x & ~1u)) * 2];
        // A word holds two pixels as luma, U, luma, V. For x = 33 the word starts at pixel 32 and
        // the luma is byte 2, while both pixels share bytes 1 and 3. Rows are stored from the top,
        // so y is used as it is.
        const double luma = word[(x & 1) * 2];
        const double u = word[1] - 128.0;
        const double v = word[3] - 128.0;
        // Clamping comes before the cast because the sums can leave the byte range, and converting
        // a negative double to an unsigned integer is undefined.
        const auto channel = [](double value)
        { return static_cast<uint32_t>(std::clamp(value, 0.0, 255.0)); };
        return channel(luma + 1.402 * v) << 16 | channel(luma - 0.344 * u - 0.714 * v) << 8 |
               channel(luma + 1.772 * u);
    }
    // The RGB formats store the bottom row first. In a frame 48 rows high, y = 6 from the top is
    // stored row 41.
    const uint32_t row = h - 1 - y;
    if (subtype == MEDIASUBTYPE_RGB32)
    {
        // The bytes lie in the order blue, green, red and one unused, so red is p[2].
        const uint8_t* const p = &frame[(row * w + x) * 4];
        return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
    // Rows of 16-bit pixels are padded to a multiple of four bytes: width 64 gives 128 bytes, and
    // width 63 gives 126 rounded up to 128.
    const uint32_t stride = (2 * w + 3) & ~3u;
    // The low byte comes first in memory.
    const uint32_t texel = frame[row * stride + x * 2] | frame[row * stride + x * 2 + 1] << 8;
    if (subtype == MEDIASUBTYPE_RGB565)
    {
        // Each field is stretched to the full byte range, so 31 of 31 becomes 255 and 16 of 31
        // becomes 131. Multiplying before dividing keeps the integer division from losing the
        // value.
        return ((texel >> 11) & 31) * 255 / 31 << 16 | ((texel >> 5) & 63) * 255 / 63 << 8 |
               (texel & 31) * 255 / 31;
    }
    // Any other subtype is read as RGB555: five bits for each colour, with the top bit ignored.
    return ((texel >> 10) & 31) * 255 / 31 << 16 | ((texel >> 5) & 31) * 255 / 31 << 8 |
           (texel & 31) * 255 / 31;
}

// Connects to a renderer that refuses everything, so that the graph goes through all its formats.
// The connection has to fail, and the recorded offers are then compared as a whole, order and
// length included.
TEST(DShowGraph, OffersTheRendererFormatsInOrder)
{
    // YUY2 packs two pixels a word: a film of odd width is never offered in it.
    movie::MoviePlan odd = movie::FourFrames();
    // One less than the usual 64 is enough to make the last pixel of a row lack a partner.
    odd.width = 63;
    const struct
    {
        const char* what;
        std::string path;
        std::vector<GUID> order;
    } cases[] = {
        {"even width",
         FourFrameMovie(),
         {MEDIASUBTYPE_RGB565, MEDIASUBTYPE_RGB555, MEDIASUBTYPE_RGB32, MEDIASUBTYPE_YUY2}},
        {"odd width",
         movie::MadeMovie("graph_odd.avi", odd),
         {MEDIASUBTYPE_RGB565, MEDIASUBTYPE_RGB555, MEDIASUBTYPE_RGB32}}};
    for (const auto& c : cases)
    {
        Graph graph(GUID_NULL);
        EXPECT_EQ(graph.Build(c.path), VFW_E_CANNOT_CONNECT) << c.what;
        EXPECT_TRUE(graph.renderer->offered == c.order) << c.what;
    }
}

// Plays the film once for each format and checks the agreed header, the sample's own answers, and
// the size, time and colours of every frame.
TEST(DShowGraph, DeliversEveryFrameUprightInTheAcceptedFormat)
{
    const struct
    {
        const char* name;
        const GUID* subtype;
        WORD bits;
        // The most a colour may differ in movie::Near. RGB32 keeps eight bits a channel and gets
        // the tighter limit; the others have fewer bits or share colour between two pixels.
        uint32_t tolerance;
    } cases[] = {{"RGB565", &MEDIASUBTYPE_RGB565, 16, 24},
                 {"RGB555", &MEDIASUBTYPE_RGB555, 16, 24},
                 {"RGB32", &MEDIASUBTYPE_RGB32, 32, 16},
                 {"YUY2", &MEDIASUBTYPE_YUY2, 16, 24}};
    const auto& expected = movie::FourFrameColours();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Graph graph(*c.subtype);
        ASSERT_EQ(graph.Build(FourFrameMovie()), S_OK);
        const VIDEOINFOHEADER& info = graph.renderer->Info();
        EXPECT_EQ(info.bmiHeader.biWidth, 64);
        EXPECT_EQ(info.bmiHeader.biHeight, 48);
        EXPECT_EQ(info.bmiHeader.biBitCount, c.bits);
        // One million units of 100 ns is a tenth of a second, or ten frames a second.
        EXPECT_EQ(info.AvgTimePerFrame, 1000000);
        graph.RunFreely();
        ASSERT_TRUE(graph.WaitForCompletion());
        // The answers stand in the order DoRenderSample asked. AddRef and Release both report 1,
        // which shows that neither changes a count.
        EXPECT_EQ(graph.renderer->sampleAnswers,
                  (std::vector<HRESULT>{E_NOINTERFACE, E_NOINTERFACE, 1, 1, E_POINTER, E_POINTER,
                                        E_POINTER}));
        EXPECT_TRUE(graph.renderer->sampleQueryCleared);
        const auto& frames = graph.renderer->frames;
        // Has to stop the test on a mismatch, because the loop indexes the expected colours with
        // the same number.
        ASSERT_EQ(frames.size(), expected.size());
        for (size_t i = 0; i < frames.size(); ++i)
        {
            EXPECT_EQ(frames[i].size(), info.bmiHeader.biSizeImage);
            // Times count from zero in steps of one frame, so frame 3 starts at 3000000.
            EXPECT_EQ(graph.renderer->times[i], static_cast<REFERENCE_TIME>(i) * 1000000);
            // One point well inside each half is checked first, because its message prints the
            // actual colour. The full scan below only counts the pixels that differ.
            const uint32_t top = ColourAt(*c.subtype, frames[i], 64, 48, 32, 6);
            const uint32_t bottom = ColourAt(*c.subtype, frames[i], 64, 48, 32, 40);
            EXPECT_TRUE(movie::Near(top, expected[i].top, c.tolerance))
                << "frame " << i << " top " << std::hex << top;
            EXPECT_TRUE(movie::Near(bottom, expected[i].bottom, c.tolerance))
                << "frame " << i << " bottom " << std::hex << bottom;
            // Every pixel away from the seam between the halves has its half's colour.
            int unlike = 0;
            for (uint32_t y = 0; y < 48; ++y)
            {
                if (y >= SEAM_FIRST_ROW && y <= SEAM_LAST_ROW)
                {
                    continue;
                }
                // Rows 0 to 23 belong to the top half. With the seam left out, 40 rows of 64
                // pixels are compared in each frame.
                const uint32_t want = y < 24 ? expected[i].top : expected[i].bottom;
                for (uint32_t x = 0; x < 64; ++x)
                {
                    const uint32_t got = ColourAt(*c.subtype, frames[i], 64, 48, x, y);
                    // Counting gives a single failure per frame instead of one for every wrong
                    // pixel.
                    unlike += movie::Near(got, want, c.tolerance) ? 0 : 1;
                }
            }
            EXPECT_EQ(unlike, 0) << "frame " << i;
        }
    }
}

// Checks that playback with the graph's clock in place is paced. Only a lower bound is set on the
// time, as a loaded machine may well be slower.
TEST(DShowGraph, FramesArriveAtTheirPresentationTimes)
{
    Graph graph(MEDIASUBTYPE_RGB32);
    ASSERT_EQ(graph.Build(FourFrameMovie()), S_OK);
    const auto start = std::chrono::steady_clock::now();
    // Run is called directly because RunFreely would take away the clock this test depends on.
    graph.control->Run();
    ASSERT_TRUE(graph.WaitForCompletion());
    // The last of four frames a tenth of a second apart is due 0.3 s after the start.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(290));
    EXPECT_EQ(graph.renderer->FrameCount(), 4u);
}

// Stops a film part way, rewinds it and plays it to the end. The renderer keeps the frames of both
// runs, so the second run begins at the index where the first one stopped.
TEST(DShowGraph, StopAndRewindPlaysFromTheFirstFrameAgain)
{
    Graph graph(MEDIASUBTYPE_RGB32);
    ASSERT_EQ(graph.Build(FourFrameMovie()), S_OK);
    IMediaPosition* position = nullptr;
    graph.builder->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position));
    // A film not yet run, and one stopped and rewound, stand at their very start.
    REFTIME at = -1.0;
    EXPECT_EQ(position->get_CurrentPosition(&at), S_OK);
    EXPECT_EQ(at, 0.0);
    // The clock is left in place so that the film is slow enough to be stopped before its fourth
    // frame, due at 0.3 s.
    graph.control->Run();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls for the first frame rather than sleeping a fixed time. The five-second limit keeps the
    // test from hanging if none comes.
    while (graph.renderer->FrameCount() == 0 && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    graph.control->Stop();
    // Counted after Stop, and the later checks rely on no frame being added between here and the
    // next run. The bounds leave one to three frames, which proves the film was really
    // interrupted.
    const size_t before = graph.renderer->FrameCount();
    ASSERT_GE(before, 1u);
    ASSERT_LT(before, 4u);

    EXPECT_EQ(position->put_CurrentPosition(0.0), S_OK);
    // The position still held 0.0 from the earlier read, so the success code matters here as well
    // as the value.
    EXPECT_EQ(position->get_CurrentPosition(&at), S_OK);
    EXPECT_EQ(at, 0.0);
    position->Release();
    graph.RunFreely();
    ASSERT_TRUE(graph.WaitForCompletion());
    const auto& frames = graph.renderer->frames;
    // A stop after two frames, for example, must give six in all: the two already seen and a
    // complete run of four.
    ASSERT_EQ(frames.size(), before + 4);
    EXPECT_EQ(graph.renderer->times[before], 0);
    EXPECT_TRUE(movie::Near(ColourAt(MEDIASUBTYPE_RGB32, frames[before], 64, 48, 32, 6),
                            movie::FourFrameColours()[0].top, 16));
}

// A graph rewound while it runs, or while it is paused, goes on from the first frame in the same
// state: running, it plays the whole film again and completes once more; paused, it holds until it
// runs.
TEST(DShowGraph, RewindingARunningOrPausedGraphKeepsItsState)
{
    Graph graph(MEDIASUBTYPE_RGB32);
    ASSERT_EQ(graph.Build(FourFrameMovie()), S_OK);
    IMediaPosition* position = nullptr;
    graph.builder->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position));
    // Playing without a clock is enough here, since only the order of frames and the graph's state
    // are checked.
    graph.RunFreely();
    ASSERT_TRUE(graph.WaitForCompletion());
    // The film has reached its end, yet the graph still counts as running, so the rewind alone
    // must start it again.
    EXPECT_EQ(position->put_CurrentPosition(0.0), S_OK);
    OAFilterState state = State_Stopped;
    EXPECT_EQ(graph.control->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Running);
    // The first wait took its completion off the queue, so this one can only be met by the second
    // playing.
    ASSERT_TRUE(graph.WaitForCompletion());

    EXPECT_EQ(graph.control->Pause(), S_OK);
    EXPECT_EQ(position->put_CurrentPosition(0.0), S_OK);
    EXPECT_EQ(graph.control->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Paused);
    // Two full plays of four frames. A ninth would mean that the paused graph had delivered one
    // after the rewind.
    EXPECT_EQ(graph.renderer->FrameCount(), 8u);
    EXPECT_EQ(graph.control->Run(), S_OK);
    ASSERT_TRUE(graph.WaitForCompletion());
    position->Release();
    // Three complete plays in a row, each starting again from zero with no frame lost or repeated.
    const std::vector<REFERENCE_TIME> times = {
        0, 1000000, 2000000, 3000000, 0, 1000000, 2000000, 3000000, 0, 1000000, 2000000, 3000000};
    EXPECT_EQ(graph.renderer->times, times);
}

// Queues two completions by hand and takes them one at a time. The handle has to stay set until
// the second is gone, or a caller that waits on it would miss a notification still in the queue.
TEST(DShowGraph, NotificationsKeepTheHandleSetWhileQueued)
{
    Graph graph(MEDIASUBTYPE_RGB32);
    ASSERT_EQ(graph.Build(FourFrameMovie()), S_OK);
    OAEVENT handle = 0;
    ASSERT_EQ(graph.events->GetEventHandle(&handle), S_OK);
    const HANDLE event = reinterpret_cast<HANDLE>(handle);
    // A timeout of zero only looks at the handle, so it tells the present state without waiting.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    // Called straight on the renderer, so the notifications arrive without running the film.
    graph.renderer->EndOfStream();
    graph.renderer->EndOfStream();
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    LONG code = 0;
    LONG_PTR first = 0;
    LONG_PTR second = 0;
    EXPECT_EQ(graph.events->GetEvent(&code, &first, &second, 0), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    // One of the two notifications has been taken and one is left, so the handle must still be
    // set.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(graph.events->GetEvent(&code, &first, &second, 0), S_OK);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    // An empty queue with no time to wait answers E_ABORT.
    EXPECT_EQ(graph.events->GetEvent(&code, &first, &second, 0), E_ABORT);
}

// Walks the lists of filters, pins and media types, asking for more entries than exist so that the
// short count is tested too. What a list hands out is released or deleted by the test.
TEST(DShowGraph, FiltersAndPinsListWhatTheyHoldWithEveryFieldOfTheirMediaTypes)
{
    Graph graph(MEDIASUBTYPE_RGB32);
    ASSERT_EQ(graph.Build(FourFrameMovie()), S_OK);
    IEnumFilters* filters = nullptr;
    ASSERT_EQ(graph.builder->EnumFilters(&filters), S_OK);
    IBaseFilter* listed[3] = {};
    // Starts at a value no list here can give, so a count that was never written is noticed.
    ULONG fetched = 9;
    // Three are asked for and two exist, so the answer is S_FALSE along with the two that were
    // found.
    EXPECT_EQ(filters->Next(3, listed, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(listed[0], static_cast<IBaseFilter*>(graph.renderer));
    EXPECT_EQ(listed[1], graph.source);
    listed[0]->Release();
    listed[1]->Release();
    filters->Release();

    // The source's pins, video first, both giving out; the renderer's one pin taking in.
    IPin* video = nullptr;
    IPin* audio = nullptr;
    ASSERT_EQ(graph.source->FindPin(L"Output", &video), S_OK);
    ASSERT_EQ(graph.source->FindPin(L"Audio", &audio), S_OK);
    const struct
    {
        const char* filter;
        IBaseFilter* owner;
        // A null entry stands for a pin that is counted and checked for direction, but not
        // compared with a known pointer.
        std::vector<IPin*> pins;
        PIN_DIRECTION direction;
    } owners[] = {{"source", graph.source, {video, audio}, PINDIR_OUTPUT},
                  {"renderer", graph.renderer, {nullptr}, PINDIR_INPUT}};
    for (const auto& owner : owners)
    {
        SCOPED_TRACE(owner.filter);
        IEnumPins* pins = nullptr;
        ASSERT_EQ(owner.owner->EnumPins(&pins), S_OK);
        IPin* got[3] = {};
        fetched = 9;
        EXPECT_EQ(pins->Next(3, got, &fetched), S_FALSE);
        ASSERT_EQ(fetched, owner.pins.size());
        for (size_t index = 0; index < fetched; ++index)
        {
            if (owner.pins[index] != nullptr)
            {
                EXPECT_EQ(got[index], owner.pins[index]);
            }
            // Not a valid direction, so the check fails if the call succeeds without writing one.
            PIN_DIRECTION direction = PIN_DIRECTION(7);
            EXPECT_EQ(got[index]->QueryDirection(&direction), S_OK);
            EXPECT_EQ(direction, owner.direction);
            got[index]->Release();
        }
        EXPECT_EQ(pins->Reset(), S_OK);
        // After Reset the first pin comes out again. The count may be left null here, as exactly
        // one item is asked for.
        EXPECT_EQ(pins->Next(1, got, nullptr), S_OK);
        got[0]->Release();
        pins->Release();
    }

    // Every video type the source offers, in order, field by field.
    const struct
    {
        const GUID* subtype;
        WORD bits;
        // Width times height times bytes per pixel: 6144 for the 16-bit formats and 12288 for
        // RGB32.
        DWORD imageBytes;
    } videoTypes[] = {{&MEDIASUBTYPE_RGB565, 16, 64 * 48 * 2},
                      {&MEDIASUBTYPE_RGB555, 16, 64 * 48 * 2},
                      {&MEDIASUBTYPE_RGB32, 32, 64 * 48 * 4},
                      {&MEDIASUBTYPE_YUY2, 16, 64 * 48 * 2}};
    IEnumMediaTypes* types = nullptr;
    ASSERT_EQ(video->EnumMediaTypes(&types), S_OK);
    AM_MEDIA_TYPE* offered[5] = {};
    fetched = 9;
    EXPECT_EQ(types->Next(5, offered, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 4u);
    for (size_t index = 0; index < 4; ++index)
    {
        const AM_MEDIA_TYPE& type = *offered[index];
        const auto& expected = videoTypes[index];
        SCOPED_TRACE(index);
        EXPECT_TRUE(type.majortype == MEDIATYPE_Video);
        EXPECT_TRUE(type.subtype == *expected.subtype);
        EXPECT_TRUE(type.formattype == FORMAT_VideoInfo);
        EXPECT_EQ(type.lSampleSize, expected.imageBytes);
        // Checked with an assertion because the next line reads the block as a whole video header.
        ASSERT_EQ(type.cbFormat, sizeof(VIDEOINFOHEADER));
        const auto& info = *reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
        for (const RECT& rect : {info.rcSource, info.rcTarget})
        {
            EXPECT_EQ(rect.left, 0);
            EXPECT_EQ(rect.top, 0);
            EXPECT_EQ(rect.right, 64);
            EXPECT_EQ(rect.bottom, 48);
        }
        EXPECT_EQ(info.AvgTimePerFrame, 1000000);
        EXPECT_EQ(info.bmiHeader.biSize, sizeof(BITMAPINFOHEADER));
        EXPECT_EQ(info.bmiHeader.biWidth, 64);
        EXPECT_EQ(info.bmiHeader.biHeight, 48);
        EXPECT_EQ(info.bmiHeader.biPlanes, 1);
        EXPECT_EQ(info.bmiHeader.biBitCount, expected.bits);
        EXPECT_EQ(info.bmiHeader.biSizeImage, expected.imageBytes);
        // Frees the format block and the structure, so the references to both must not be used
        // after this.
        DeleteMediaType(offered[index]);
    }
    // Reset offers the list again from its first type.
    EXPECT_EQ(types->Reset(), S_OK);
    ASSERT_EQ(types->Next(1, offered, nullptr), S_OK);
    EXPECT_TRUE(offered[0]->subtype == MEDIASUBTYPE_RGB565);
    // Freeing a type lets go of the object it holds.
    IUnknown* const holder = graph.source;
    holder->AddRef();
    offered[0]->pUnk = holder;
    // Say the count was n. The reference for the type makes it n + 1 and this one n + 2, which is
    // the value held; the Release below takes it back to n + 1.
    const ULONG held = holder->AddRef();
    holder->Release();
    FreeMediaType(*offered[0]);
    EXPECT_EQ(offered[0]->pUnk, nullptr);
    EXPECT_EQ(offered[0]->pbFormat, nullptr);
    EXPECT_EQ(offered[0]->cbFormat, 0u);
    // Freeing the type dropped the count to n, so one more AddRef gives n + 1, which is one less
    // than held. The Release after it restores the count.
    EXPECT_EQ(holder->AddRef(), held - 1);
    holder->Release();
    // FreeMediaType emptied the type but left the structure itself allocated, so it still has to
    // be deleted.
    DeleteMediaType(offered[0]);
    types->Release();

    // The sound track comes as 16-bit stereo at 44.1 kHz.
    ASSERT_EQ(audio->EnumMediaTypes(&types), S_OK);
    fetched = 9;
    EXPECT_EQ(types->Next(2, offered, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_TRUE(offered[0]->majortype == MEDIATYPE_Audio);
    EXPECT_TRUE(offered[0]->subtype == MEDIASUBTYPE_PCM);
    EXPECT_TRUE(offered[0]->formattype == FORMAT_WaveFormatEx);
    ASSERT_EQ(offered[0]->cbFormat, sizeof(WAVEFORMATEX));
    const auto& wave = *reinterpret_cast<const WAVEFORMATEX*>(offered[0]->pbFormat);
    EXPECT_EQ(wave.wFormatTag, 1);
    EXPECT_EQ(wave.nChannels, 2);
    EXPECT_EQ(wave.nSamplesPerSec, 44100u);
    // Two channels of two bytes make a block of 4, and 44100 blocks a second make 176400 bytes.
    EXPECT_EQ(wave.nAvgBytesPerSec, 176400u);
    EXPECT_EQ(wave.nBlockAlign, 4);
    EXPECT_EQ(wave.wBitsPerSample, 16);
    EXPECT_EQ(wave.cbSize, 0);
    DeleteMediaType(offered[0]);
    types->Release();

    // The renderer proposes nothing of its own.
    IPin* input = nullptr;
    ASSERT_EQ(graph.renderer->FindPin(L"In", &input), S_OK);
    ASSERT_EQ(input->EnumMediaTypes(&types), S_OK);
    fetched = 9;
    // An empty list is still a valid object; it simply answers S_FALSE with a count of zero.
    EXPECT_EQ(types->Next(1, offered, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    types->Release();
    input->Release();
    video->Release();
    audio->Release();
}

// Runs the same film with and without sound. Only the one with sound has an audio pin, and that
// pin can be rendered once.
TEST(DShowGraph, SoundTrackIsAnAudioPinThatRenders)
{
    movie::MoviePlan silent = movie::FourFrames();
    silent.sound = false;
    const struct
    {
        std::string path;
        bool sound;
    } cases[] = {{FourFrameMovie(), true}, {movie::MadeMovie("silent.avi", silent), false}};
    for (const auto& c : cases)
    {
        Graph graph(MEDIASUBTYPE_RGB32);
        ASSERT_EQ(graph.Build(c.path), S_OK);
        IPin* audio = nullptr;
        ASSERT_EQ(SUCCEEDED(graph.source->FindPin(L"Audio", &audio)), c.sound);
        // The silent film ends here: the failed search leaves the pointer null, and there is
        // nothing to render.
        if (audio == nullptr)
        {
            continue;
        }
        IEnumMediaTypes* types = nullptr;
        audio->EnumMediaTypes(&types);
        AM_MEDIA_TYPE* type = nullptr;
        ASSERT_EQ(types->Next(1, &type, nullptr), S_OK);
        EXPECT_TRUE(type->majortype == MEDIATYPE_Audio);
        DeleteMediaType(type);
        types->Release();
        EXPECT_EQ(graph.builder->Render(audio), S_OK);
        // The pin is already rendered, so a second attempt is refused rather than playing the
        // sound twice.
        EXPECT_EQ(graph.builder->Render(audio), VFW_E_CANNOT_RENDER);
        audio->Release();
        graph.RunFreely();
        // The film must still report its end when a sound track is rendered along with it.
        EXPECT_TRUE(graph.WaitForCompletion());
    }
}

// Takes the graph through run, pause, run and stop, and checks after each step that the sound
// device plays only while the graph runs.
TEST(DShowGraph, PauseAndStopSilenceTheSoundDevice)
{
    Graph graph(MEDIASUBTYPE_RGB32);
    ASSERT_EQ(graph.Build(FourFrameMovie()), S_OK);
    IPin* audio = nullptr;
    ASSERT_EQ(graph.source->FindPin(L"Audio", &audio), S_OK);
    ASSERT_EQ(graph.builder->Render(audio), S_OK);
    audio->Release();
    // SoundPlaying belongs to the concrete class, not to the COM interface. The cast is unchecked
    // and relies on the builder being a dshow::FilterGraph.
    const auto& filterGraph = static_cast<const dshow::FilterGraph&>(*graph.builder);
    const auto state = [&graph]
    {
        // Starts at a value that is none of the three states, so an answer that was never written
        // cannot pass.
        OAFilterState current = -1;
        EXPECT_EQ(graph.control->GetState(0, &current), S_OK);
        return current;
    };
    EXPECT_EQ(state(), State_Stopped);
    EXPECT_FALSE(filterGraph.SoundPlaying());
    const struct
    {
        // A pointer to the interface method lets one loop make the three different calls.
        HRESULT (IMediaControl::*change)();
        const char* name;
        OAFilterState state;
        bool sound;
    } steps[] = {{&IMediaControl::Run, "run", State_Running, true},
                 {&IMediaControl::Pause, "pause", State_Paused, false},
                 {&IMediaControl::Run, "run again", State_Running, true},
                 {&IMediaControl::Stop, "stop", State_Stopped, false}};
    // The steps depend on their order, as each starts from the state the one before it left.
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        EXPECT_EQ((graph.control->*step.change)(), S_OK);
        EXPECT_EQ(state(), step.state);
        EXPECT_EQ(filterGraph.SoundPlaying(), step.sound);
    }
}

// A file that does not exist and one that is not a movie must both be refused when the source is
// added, with the same error.
TEST(DShowGraph, UnreadableFilesHaveNoSource)
{
    const std::string garbage = testing::TempDir() + "qel_graph_garbage.avi";
    {
        std::ofstream out(garbage, std::ios::binary);
        out << "RIFF\x10\x00\x00\x00"
               "AVI LIST"
            << std::string(300, '\x7F');
    }
    for (const std::string& path : {testing::TempDir() + "qel_no_movie_here.avi", garbage})
    {
        Graph graph(MEDIASUBTYPE_RGB32);
        EXPECT_EQ(graph.Build(path), VFW_E_NOT_FOUND) << path;
    }
    std::remove(garbage.c_str());
}

// Asks each kind of object which interfaces it answers and compares the names as one string, so
// their order counts as well.
TEST(DShowGraph, EveryObjectAnswersOnlyItsOwnInterfacesAndClearsARefusal)
{
    Graph graph(MEDIASUBTYPE_RGB32);
    ASSERT_EQ(graph.Build(FourFrameMovie()), S_OK);
    IEnumFilters* filters = nullptr;
    IEnumPins* pins = nullptr;
    ASSERT_EQ(graph.builder->EnumFilters(&filters), S_OK);
    ASSERT_EQ(graph.source->EnumPins(&pins), S_OK);
    // The source lists its video pin first, then its sound.
    IPin* sourcePins[2] = {};
    // Both slots have to be filled for S_OK, which is why the two can be used below without a
    // further check.
    ASSERT_EQ(pins->Next(2, sourcePins, nullptr), S_OK);
    IPin* const video = sourcePins[0];
    IPin* const audio = sourcePins[1];
    IPin* input = nullptr;
    ASSERT_EQ(graph.renderer->FindPin(L"In", &input), S_OK);
    IEnumMediaTypes* types = nullptr;
    ASSERT_EQ(video->EnumMediaTypes(&types), S_OK);

    void* made = nullptr;
    ASSERT_EQ(
        CoCreateInstance(CLSID_MusicGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &made),
        S_OK);
    // The void pointer was requested as IGraphBuilder, so it must be cast back to exactly that
    // type.
    auto* const music = static_cast<IGraphBuilder*>(made);

    const std::string graphInterfaces =
        "IUnknown IGraphBuilder IMediaControl IMediaEvent IMediaPosition IBasicAudio IMediaFilter";
    const struct
    {
        const char* object;
        IUnknown* unknown;
        std::string answered;
    } cases[] = {
        {"film graph", graph.builder, graphInterfaces},
        {"film graph as its control", graph.control, graphInterfaces},
        {"source", graph.source, "IUnknown IBaseFilter"},
        {"video pin", video, "IUnknown IPin"},
        {"sound pin", audio, "IUnknown IPin"},
        {"renderer", static_cast<IBaseFilter*>(graph.renderer), "IUnknown IBaseFilter"},
        {"renderer pin", input, "IUnknown IPin"},
        {"filter list", filters, ""},
        {"pin list", pins, ""},
        {"media type list", types, ""},
        // Nothing is rendered yet, so there is no volume to set.
        {"music graph", music, "IUnknown IGraphBuilder IMediaControl IMediaEvent IMediaPosition"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(AnsweredInterfaces(c.unknown), c.answered) << c.object;
    }
    // A list hands nothing out into nowhere.
    ULONG fetched = 9;
    ExpectAnswers({
        {"filter list Next into null", [&] { return filters->Next(1, nullptr, &fetched); },
         E_POINTER},
        {"pin list Next into null", [&] { return pins->Next(1, nullptr, &fetched); }, E_POINTER},
        {"media type list Next into null", [&] { return types->Next(1, nullptr, &fetched); },
         E_POINTER},
    });
    // The refused calls must leave the count alone, so it still has the value set before them.
    EXPECT_EQ(fetched, 9u);
    // Gives back only the references taken in this test. The graph object releases its own.
    for (IUnknown* held :
         std::initializer_list<IUnknown*>{video, audio, input, filters, pins, types, music})
    {
        held->Release();
    }
}

// Tries an unknown class, a known class with the wrong interface, and a known class inside another
// object. All three are refused with the same error and leave the result null.
TEST(DShowGraph, OnlyTheFilterGraphClassIsMade)
{
    // Any value but null will do, as it is only there to be cleared and is never followed.
    void* made = reinterpret_cast<void*>(1);
    EXPECT_EQ(
        CoCreateInstance(CAPTURE_CLSID, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &made),
        E_NOINTERFACE);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IPin, &made),
              E_NOINTERFACE);
    // No graph is made as a part of another object.
    IGraphBuilder* outer = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&outer)),
              S_OK);
    // Set again because the earlier refusals left it null, which would hide a call that does not
    // clear it.
    made = reinterpret_cast<void*>(1);
    EXPECT_EQ(
        CoCreateInstance(CLSID_FilterGraph, outer, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &made),
        E_NOINTERFACE);
    EXPECT_EQ(made, nullptr);
    outer->Release();
}

// Sets up a connected graph, a second one whose pins are foreign to it, and an empty one, then
// makes a table of wrong calls. The pointers passed in are checked at the end, so later parts rely
// on the table having run first.
TEST(DShowGraph, EveryCallAnswersNullPointersForeignPinsAndWrongStatesWithItsOwnError)
{
    Graph graph(MEDIASUBTYPE_RGB32);
    ASSERT_EQ(graph.Build(FourFrameMovie()), S_OK);
    Graph other(MEDIASUBTYPE_RGB32);
    ASSERT_EQ(other.Build(FourFrameMovie()), S_OK);
    Graph empty(MEDIASUBTYPE_RGB32);
    // A graph shows one film through one renderer.
    auto* const second = new CapturingRenderer(MEDIASUBTYPE_RGB32);
    second->AddRef();
    // Adding a second renderer is allowed. It is the attempt to connect it that fails, because the
    // film already has one.
    ASSERT_EQ(graph.builder->AddFilter(second, L"second"), S_OK);
    IPin* secondInput = nullptr;
    ASSERT_EQ(second->FindPin(L"In", &secondInput), S_OK);
    IPin* video = nullptr;
    IPin* audio = nullptr;
    IPin* input = nullptr;
    IPin* otherAudio = nullptr;
    ASSERT_EQ(graph.source->FindPin(L"Output", &video), S_OK);
    ASSERT_EQ(graph.source->FindPin(L"Audio", &audio), S_OK);
    ASSERT_EQ(graph.renderer->FindPin(L"In", &input), S_OK);
    ASSERT_EQ(other.source->FindPin(L"Audio", &otherAudio), S_OK);
    IMediaPosition* position = nullptr;
    IBasicAudio* volume = nullptr;
    IMediaFilter* filter = nullptr;
    graph.builder->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position));
    graph.builder->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&volume));
    graph.builder->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&filter));
    // The calls in the table go through these pointers unchecked, so the test has to stop here if
    // one is null.
    ASSERT_NE(position, nullptr);
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(filter, nullptr);
    // What a refused call hands back is null whatever it held before.
    IBaseFilter* kept = graph.source;
    IPin* found = nullptr;
    IPin* unknownPin = video;
    IPin* sourcePin = input;
    // Only an address that is not null, so that a refused query can be seen to clear it.
    void* object = &found;
    REFTIME time = 0.0;
    // No clock of ours exists: any object stands for a foreign one.
    auto* const clock = reinterpret_cast<IReferenceClock*>(graph.renderer);
    const std::wstring missing = L"/nonexistent/qel_no_movie.avi";
    // The calls capture their variables by reference and run only when ExpectAnswers gets the
    // table, so the variables must live until then.
    const std::vector<CallAnswer> cases = {
        {"QueryInterface into null",
         [&] { return graph.builder->QueryInterface(IID_IMediaControl, nullptr); }, E_POINTER},
        {"QueryInterface for a pin",
         [&] { return graph.builder->QueryInterface(IID_IPin, &object); }, E_NOINTERFACE},
        {"AddFilter of null", [&] { return graph.builder->AddFilter(nullptr, L"none"); },
         E_POINTER},
        {"AddFilter twice", [&] { return graph.builder->AddFilter(graph.renderer, L"again"); },
         E_INVALIDARG},
        {"EnumFilters into null", [&] { return graph.builder->EnumFilters(nullptr); }, E_POINTER},
        {"Connect without an output", [&] { return graph.builder->Connect(nullptr, input); },
         E_POINTER},
        {"Connect without an input", [&] { return graph.builder->Connect(video, nullptr); },
         E_POINTER},
        {"Connect the sound track", [&] { return graph.builder->Connect(audio, input); },
         VFW_E_CANNOT_CONNECT},
        {"Connect backwards", [&] { return graph.builder->Connect(input, video); },
         VFW_E_CANNOT_CONNECT},
        {"Connect again", [&] { return graph.builder->Connect(video, input); },
         VFW_E_ALREADY_CONNECTED},
        {"Connect a second renderer", [&] { return graph.builder->Connect(video, secondInput); },
         VFW_E_ALREADY_CONNECTED},
        {"Connect another graph's source",
         [&]
         {
             // The pin is fetched and released inside the call, so no reference is left whichever
             // answer comes back.
             IPin* foreign = nullptr;
             other.source->FindPin(L"Output", &foreign);
             const HRESULT r = graph.builder->Connect(foreign, input);
             foreign->Release();
             return r;
         },
         VFW_E_NOT_FOUND},
        {"Render null", [&] { return graph.builder->Render(nullptr); }, E_POINTER},
        {"Render the video", [&] { return graph.builder->Render(video); }, VFW_E_CANNOT_RENDER},
        {"Render another graph's sound", [&] { return graph.builder->Render(otherAudio); },
         VFW_E_CANNOT_RENDER},
        {"RenderFile", [&] { return graph.builder->RenderFile(missing.c_str(), nullptr); },
         VFW_E_CANNOT_RENDER},
        {"AddSourceFilter without a name",
         [&] { return graph.builder->AddSourceFilter(nullptr, nullptr, &kept); }, E_POINTER},
        {"AddSourceFilter into null",
         [&] { return graph.builder->AddSourceFilter(missing.c_str(), nullptr, nullptr); },
         E_POINTER},
        {"AddSourceFilter of a missing file",
         [&] { return graph.builder->AddSourceFilter(missing.c_str(), nullptr, &kept); },
         VFW_E_NOT_FOUND},
        {"GetState into null", [&] { return graph.control->GetState(0, nullptr); }, E_POINTER},
        {"get_Duration into null", [&] { return position->get_Duration(nullptr); }, E_POINTER},
        {"get_CurrentPosition into null", [&] { return position->get_CurrentPosition(nullptr); },
         E_POINTER},
        {"put_CurrentPosition past the start", [&] { return position->put_CurrentPosition(0.1); },
         E_INVALIDARG},
        {"put_Volume above full", [&] { return volume->put_Volume(1); }, E_INVALIDARG},
        {"put_Volume below silence", [&] { return volume->put_Volume(-10001); }, E_INVALIDARG},
        {"get_Volume into null", [&] { return volume->get_Volume(nullptr); }, E_POINTER},
        {"SetSyncSource to a clock", [&] { return filter->SetSyncSource(clock); }, E_INVALIDARG},
        {"source QueryInterface for a pin",
         [&] { return graph.source->QueryInterface(IID_IPin, &object); }, E_NOINTERFACE},
        {"source QueryInterface into null",
         [&] { return graph.source->QueryInterface(IID_IBaseFilter, nullptr); }, E_POINTER},
        {"source EnumPins into null", [&] { return graph.source->EnumPins(nullptr); }, E_POINTER},
        {"source FindPin into null", [&] { return graph.source->FindPin(L"Output", nullptr); },
         E_POINTER},
        {"source FindPin of an unknown name",
         [&] { return graph.source->FindPin(L"In", &unknownPin); }, VFW_E_NOT_FOUND},
        {"source FindPin without a name", [&] { return graph.source->FindPin(nullptr, &found); },
         VFW_E_NOT_FOUND},
        {"pin QueryDirection into null", [&] { return video->QueryDirection(nullptr); }, E_POINTER},
        {"pin EnumMediaTypes into null", [&] { return video->EnumMediaTypes(nullptr); }, E_POINTER},
        {"pin QueryInterface for a filter",
         [&] { return video->QueryInterface(IID_IBaseFilter, &object); }, E_NOINTERFACE},
        {"renderer FindPin of the source's name",
         [&] { return graph.renderer->FindPin(L"Output", &sourcePin); }, VFW_E_NOT_FOUND},
        {"renderer FindPin into null", [&] { return graph.renderer->FindPin(L"In", nullptr); },
         E_POINTER},
        {"renderer EnumPins into null", [&] { return graph.renderer->EnumPins(nullptr); },
         E_POINTER},
        {"renderer pin QueryDirection into null", [&] { return input->QueryDirection(nullptr); },
         E_POINTER},
        {"renderer pin EnumMediaTypes into null", [&] { return input->EnumMediaTypes(nullptr); },
         E_POINTER},
        {"CoCreateInstance into null",
         [&]
         {
             return CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IGraphBuilder, nullptr);
         },
         E_POINTER},
    };
    // Runs the calls against the connected graph, which has not been started.
    ExpectAnswers(cases);
    // Neither run nor sent an end of stream, the graph has no notification waiting, as these
    // answers require.
    ExpectAnswers(EmptyMediaEventAnswers(*graph.events));
    // A renderer that fails the type it accepted is not connected, and the film stays free.
    Graph refusing(MEDIASUBTYPE_RGB32);
    refusing.renderer->refuseType = true;
    EXPECT_EQ(refusing.Build(FourFrameMovie()), VFW_E_CANNOT_CONNECT);
    refusing.renderer->refuseType = false;
    IPin* refusedOutput = nullptr;
    IPin* refusedInput = nullptr;
    ASSERT_EQ(refusing.source->FindPin(L"Output", &refusedOutput), S_OK);
    ASSERT_EQ(refusing.renderer->FindPin(L"In", &refusedInput), S_OK);
    // The same two pins now connect, which shows that the failed attempt left neither of them
    // marked as taken.
    EXPECT_EQ(refusing.builder->Connect(refusedOutput, refusedInput), S_OK);
    refusedOutput->Release();
    refusedInput->Release();
    // The volume set is the volume told.
    LONG level = 1;
    EXPECT_EQ(volume->get_Volume(&level), S_OK);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(volume->put_Volume(-2500), S_OK);
    EXPECT_EQ(volume->get_Volume(&level), S_OK);
    EXPECT_EQ(level, -2500);
    // Now that the table has run, the pointers handed to refused calls must be null. This one only
    // borrowed the source, so clearing it loses no reference.
    EXPECT_EQ(kept, nullptr);
    EXPECT_EQ(unknownPin, nullptr);
    EXPECT_EQ(sourcePin, nullptr);
    EXPECT_EQ(object, nullptr);

    // A graph without a source has no length and nothing to rewind.
    IMediaPosition* unbuilt = nullptr;
    ASSERT_EQ(empty.builder->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&unbuilt)),
              S_OK);
    // Set to an impossible length, so that the zero below must have been written by the call.
    time = -1.0;
    EXPECT_EQ(unbuilt->get_Duration(&time), S_OK);
    EXPECT_EQ(time, 0.0);
    EXPECT_EQ(unbuilt->put_CurrentPosition(0.0), S_OK);
    unbuilt->Release();
    EXPECT_EQ(position->get_Duration(&time), S_OK);
    // Four frames of a tenth of a second each. The comparison is exact, so the length must come
    // out as the same double as 0.4.
    EXPECT_EQ(time, 0.4);
    // The references taken in this test go back here, before the three graphs are destroyed at the
    // end of the scope.
    for (IUnknown* held : std::initializer_list<IUnknown*>{secondInput, second, video, audio, input,
                                                           otherAudio, position, volume, filter})
    {
        held->Release();
    }
}
} // namespace
