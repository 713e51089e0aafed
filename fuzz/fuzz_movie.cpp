// Damaged movie files: read from memory through FFmpeg's custom input, decoded with their sound
// track, converted into the renderer format (and sound rate) the first byte picks and copied into
// a texture by the movie plug-in's renderer, as the streaming thread does.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Movie/PTextureRenderer.h"
#include "dshow/DShowDecoder.h"
#include "dshow/DShowSource.h"
#include "support/RecordingRenderSystem.h"
#include "support/movie/RegisteredRenderSystem.h"

namespace
{
// Enough frames to reach the damage in a small input; a long movie would only cost time.
constexpr int MAX_FRAMES = 16;
// Larger frames run the same code, only slower: the decoder refuses them, and its codecs refuse
// frames of many more pixels than that before they allocate for them.
constexpr uint32_t MAX_FRAME_SIDE = 64;
// The rate the graph's sound device asks for. Building a resampling filter costs more than the
// rest of an input, so only one input in RESAMPLED_SHARE asks for another rate.
constexpr int DEVICE_RATE = 44100;
constexpr int OTHER_RATE = 22050;
constexpr int RESAMPLED_SHARE = 8;

class Sample : public IMediaSample
{
public:
    explicit Sample(std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetPointer(BYTE** data) override
    {
        *data = m_bytes.data();
        return S_OK;
    }
    LONG GetSize() override { return static_cast<LONG>(m_bytes.size()); }
    LONG GetActualDataLength() override { return static_cast<LONG>(m_bytes.size()); }
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override
    {
        *start = 0;
        *end = 0;
        return S_OK;
    }

private:
    std::vector<uint8_t>& m_bytes;
};

// Reads one input's movie as the streaming thread would; the caller closes the decoder after.
void Play(dshow::MovieDecoder& decoder, const uint8_t* data, size_t size)
{
    RecordingRenderSystem& system = movie::RegisteredRenderSystem();
    if (size < 1 || !decoder.OpenMemory(data + 1, size - 1))
    {
        return;
    }
    const int rate = (data[0] >> 2) % RESAMPLED_SHARE == 0 ? OTHER_RATE : DEVICE_RATE;
    decoder.OpenAudio(rate, [](const int16_t*, int) {});
    auto format = static_cast<dshow::VideoFormat>(data[0] % 4);
    if (format == dshow::VideoFormat::YUY2 && decoder.Width() % 2 != 0)
    {
        format = dshow::VideoFormat::RGB32;
    }
    if (!decoder.SetOutput(format))
    {
        std::abort();
    }
    HRESULT created = E_FAIL;
    auto* const renderer = new PTextureRenderer(nullptr, &created, &system);
    renderer->AddRef();
    const CMediaType type =
        dshow::MakeVideoType(format, decoder.Width(), decoder.Height(), decoder.AvgTimePerFrame());
    if (renderer->CheckMediaType(&type) != S_OK || FAILED(renderer->SetMediaType(&type)))
    {
        // Every size the decoder lets through must make a texture.
        std::abort();
    }
    std::vector<uint8_t> frame(decoder.FrameBytes());
    Sample sample(frame);
    REFERENCE_TIME time = 0;
    for (int i = 0; i < MAX_FRAMES && decoder.ReadFrame(frame.data(), time); ++i)
    {
        if (renderer->DoRenderSample(&sample) != S_OK)
        {
            std::abort();
        }
    }
    renderer->EndOfStream();
    renderer->Release();
    system.log.Clear();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One decoder for the whole run, as a player reads movie after movie: its frame converter and
    // sound resampler are built again only when an input needs another conversion.
    static dshow::MovieDecoder decoder(MAX_FRAME_SIDE);
    Play(decoder, data, size);
    decoder.Close();
    return 0;
}
