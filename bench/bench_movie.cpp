// Times are wall-clock: the graph decodes on its own thread. A 640 x 480 movie decoded into the
// movie plug-in's texture as fast as the graph can go (no clock), beside FFmpeg decoding the same
// file alone: the difference is what the conversion and the copy into the texture cost per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

// FFmpeg's headers declare C functions without a linkage block of their own. Included plainly,
// their names would be mangled as C++ and fail to link.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "Movie/PTextureRenderer.h"
#include "support/RecordingRenderSystem.h"
#include "support/movie/MovieMaker.h"
#include "support/movie/RegisteredRenderSystem.h"

namespace
{
constexpr int FRAME_COUNT = 100;
// Bounds one playing of the movie, which lasts 4 seconds at its own pace (100 frames at 25 a
// second). A graph that never reports its end then fails the benchmark instead of hanging it.
constexpr auto COMPLETE_LIMIT = std::chrono::seconds(60);

// The movie, made once: 640 x 480 MPEG-4 at 25 frames a second, its colours changing each frame.
const std::string& BenchMovie()
{
    static const std::string path = []
    {
        // The process number in the name keeps two runs at the same time from writing to one file.
        const std::string file = "/tmp/qel_bench_movie_" + std::to_string(getpid()) + ".avi";
        movie::MoviePlan plan;
        plan.width = 640;
        plan.height = 480;
        plan.framesPerSecond = 25;
        plan.sound = false;
        for (uint32_t i = 0; i < FRAME_COUNT; ++i)
        {
            // Both colours step by a different amount per channel, and the mask drops what
            // overflows 24 bits. Frame 0 has 0x000000 and 0x404040, frame 1 has 0x030507 and
            // 0x474543.
            plan.frames.push_back(
                {(i * 0x030507u) & 0xFFFFFF, (i * 0x070503u + 0x404040) & 0xFFFFFF});
        }
        const std::string failure = movie::WriteMovie(file, plan);
        // A failure is only printed and the path is returned all the same. The benchmarks then
        // find no playable movie and skip with an error of their own.
        if (!failure.empty())
        {
            std::fprintf(stderr, "cannot make the movie: %s\n", failure.c_str());
        }
        std::atexit([] { std::remove(BenchMovie().c_str()); });
        return file;
    }();
    return path;
}

// The plug-in's renderer taking only one of the formats it knows.
class OneFormatRenderer : public PTextureRenderer
{
public:
    OneFormatRenderer(const GUID& subtype, HRESULT* result)
        : PTextureRenderer(nullptr, result, &movie::RegisteredRenderSystem()), m_subtype(subtype)
    {
    }
    // The base class has to accept the type first, so this only narrows its choice. Refusing the
    // other subtypes makes the graph deliver the one under test or fail to connect.
    HRESULT CheckMediaType(const CMediaType* type) override
    {
        const HRESULT known = PTextureRenderer::CheckMediaType(type);
        return known == S_OK && *type->Subtype() == m_subtype ? S_OK : E_FAIL;
    }
    // Counts only the samples the base class reports as drawn, so the count follows the work done
    // and not the frames delivered.
    HRESULT DoRenderSample(IMediaSample* sample) override
    {
        const HRESULT copied = PTextureRenderer::DoRenderSample(sample);
        if (copied == S_OK)
        {
            ++copiedFrames;
        }
        return copied;
    }

    // Atomic because the graph's streaming thread counts while the benchmark's thread reads.
    std::atomic<int> copiedFrames{0};

private:
    GUID m_subtype;
};

// Builds the player's graph over the movie with a free-running clock, plays it to its end and
// answers the number of frames drawn into the texture (0 on a failure).
int PlayIntoTexture(const GUID& subtype)
{
    void* made = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                &made)))
    {
        return 0;
    }
    auto* const graph = static_cast<IGraphBuilder*>(made);
    HRESULT created = S_OK;
    auto* const renderer = new OneFormatRenderer(subtype, &created);
    // The function's own reference, given back by the Release near the end. It keeps the renderer
    // and its count readable whatever the graph does with its references.
    renderer->AddRef();
    WCHAR name[512];
    IBaseFilter* source = nullptr;
    IPin* output = nullptr;
    IPin* input = nullptr;
    IMediaFilter* filter = nullptr;
    IMediaControl* control = nullptr;
    IMediaEvent* events = nullptr;
    int frames = 0;
    // The steps depend on each other and stop at the first failure, leaving the later pointers
    // null for the clean-up. Both filters must be in the graph before their pins connect, and
    // Connect may put decoders and converters between them. Setting a null clock before Run lets
    // samples be drawn as soon as they arrive instead of at their time stamps.
    const bool built =
        SUCCEEDED(graph->AddFilter(renderer, L"renderer")) &&
        MultiByteToWideChar(CP_ACP, 0, BenchMovie().c_str(), -1, name, 512) != 0 &&
        SUCCEEDED(graph->AddSourceFilter(name, L"source", &source)) &&
        SUCCEEDED(source->FindPin(L"Output", &output)) &&
        SUCCEEDED(renderer->FindPin(L"In", &input)) && SUCCEEDED(graph->Connect(output, input)) &&
        SUCCEEDED(graph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&filter))) &&
        SUCCEEDED(filter->SetSyncSource(nullptr)) &&
        SUCCEEDED(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control))) &&
        SUCCEEDED(graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events)));
    if (built)
    {
        control->Run();
        const auto deadline = std::chrono::steady_clock::now() + COMPLETE_LIMIT;
        LONG code = 0;
        LONG_PTR first = 0;
        LONG_PTR second = 0;
        while (std::chrono::steady_clock::now() < deadline)
        {
            // GetEvent waits at most 100 ms, so the deadline is looked at again even when no event
            // comes. Events other than the completion are passed over.
            if (SUCCEEDED(events->GetEvent(&code, &first, &second, 100)) && code == EC_COMPLETE)
            {
                // The count is taken only at the end of the movie. A playing that runs out of time
                // therefore returns 0, like one that could not start.
                frames = renderer->copiedFrames;
                break;
            }
        }
        // Stops the streaming before the interfaces it uses are released.
        control->Stop();
    }
    // Pointers the chain above never reached are still null and are skipped, so this one clean-up
    // serves success and every failure.
    for (IUnknown* held : {static_cast<IUnknown*>(events), static_cast<IUnknown*>(control),
                           static_cast<IUnknown*>(filter), static_cast<IUnknown*>(input),
                           static_cast<IUnknown*>(output), static_cast<IUnknown*>(source)})
    {
        if (held != nullptr)
        {
            held->Release();
        }
    }
    renderer->Release();
    graph->Release();
    // The recording device is shared by all playings, and its log would otherwise keep growing
    // from one to the next.
    movie::RegisteredRenderSystem().log.Clear();
    return frames;
}

void IntoTexture(benchmark::State& state, const GUID& subtype)
{
    // Makes the movie before the timed loop, so that writing it does not count in the first
    // iteration.
    BenchMovie();
    int64_t frames = 0;
    for (auto _ : state)
    {
        // One iteration covers the whole life of a graph: building, connecting, playing and taking
        // down, not the decoding alone.
        const int played = PlayIntoTexture(subtype);
        if (played == 0)
        {
            state.SkipWithError("the movie did not play");
            return;
        }
        frames += played;
    }
    // A rate counter is divided by the measured time, so the total of frames over all iterations
    // becomes frames a second.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void BM_MovieIntoTextureRGB565(benchmark::State& state)
{
    IntoTexture(state, MEDIASUBTYPE_RGB565);
}

void BM_MovieIntoTextureRGB32(benchmark::State& state)
{
    IntoTexture(state, MEDIASUBTYPE_RGB32);
}

// YUY2 is a packed YUV format, unlike the two RGB ones above.
void BM_MovieIntoTextureYUY2(benchmark::State& state)
{
    IntoTexture(state, MEDIASUBTYPE_YUY2);
}

// FFmpeg alone: demuxing and decoding every frame of the same file, on one thread like the graph.
void BM_FFmpegDecodeAlone(benchmark::State& state)
{
    BenchMovie();
    int64_t frames = 0;
    for (auto _ : state)
    {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, BenchMovie().c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0)
        {
            // Closing accepts the null pointer that a failed open leaves behind, so both failures
            // can share this path.
            avformat_close_input(&format);
            state.SkipWithError("cannot open the movie");
            return;
        }
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* const codec =
            avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
        AVCodecContext* context = avcodec_alloc_context3(codec);
        // Has to be set before avcodec_open2, which sets up the decoder's threads.
        context->thread_count = 1;
        avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
        avcodec_open2(context, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        bool ended = false;
        while (!ended)
        {
            ended = av_read_frame(format, packet) < 0;
            // Packets of other streams are skipped, but the end of the file always gets through,
            // whatever stream the packet last named.
            if (ended || packet->stream_index == stream)
            {
                // A null packet at the end tells the decoder to drain. Frames it still holds back
                // for reordering come out in the loop below, and without this step they would be
                // missing from the count.
                avcodec_send_packet(context, ended ? nullptr : packet);
                while (avcodec_receive_frame(context, frame) == 0)
                {
                    ++frames;
                }
            }
            // Each packet read holds a reference to its data, which must be given up before the
            // next read. On a packet left empty by the end of the file this does nothing.
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        avformat_close_input(&format);
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
} // namespace

// With UseRealTime the fps counters are divided by wall time as well, so the figures of all four
// benchmarks can be set side by side.
BENCHMARK(BM_FFmpegDecodeAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MovieIntoTextureRGB565)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MovieIntoTextureRGB32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MovieIntoTextureYUY2)->Unit(benchmark::kMillisecond)->UseRealTime();
