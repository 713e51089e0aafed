/*
 * Plays one sound file: FFmpeg decodes it to 16-bit stereo and OpenAL plays it from four buffers.
 * RenderFile must come first; it opens the file, makes the source and starts the streaming thread,
 * which idles until Run sets the state to Running. From then on Refill, called by Run, by a rewind
 * and by the thread about every 20 ms, takes back played buffers, queues new ones and reports
 * EC_COMPLETE once the file was heard. File, source and state are guarded by m_mutex and the event
 * queue by m_eventMutex, which is taken second where both are needed.
 */
#include "dshow/DShowMusic.h"

#include <AL/al.h>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "crt/PFileName.h"
#include "dshow/DShowObjects.h"
#include "openal/AlDevice.h"

namespace
{
constexpr int CHANNELS = 2;
// Four buffers of a little under 200 ms each at 44.1 kHz keep the source fed between refills.
constexpr size_t BUFFER_COUNT = 4;
constexpr int BUFFER_FRAMES = 8192;
// Far shorter than the 186 ms that 8192 frames last at 44.1 kHz, so a played buffer is filled
// again long before the other three run out.
constexpr auto REFILL_INTERVAL = std::chrono::milliseconds(20);
// Counts UTF-8 bytes, the closing zero included.
constexpr int MAX_PATH_BYTES = 4096;
// Only sound containers are probed: a music file is never read as a playlist or anything else
// that could reach for further files.
constexpr const char* CONTAINERS = "mp3,wav,ogg,flac";

// A sound file decoded into 16-bit interleaved stereo at the file's own rate.
class AudioFile
{
public:
    AudioFile() = default;
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;
    ~AudioFile()
    {
        // These calls accept null pointers, so an object whose Open failed halfway is freed the
        // same way.
        swr_free(&m_resampler);
        avcodec_free_context(&m_codec);
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avformat_close_input(&m_format);
    }

    // Sets up the demuxer, the decoder and the resampler, in that order. Call it once per object,
    // as a second call would overwrite the pointers; after false the object is fit only for
    // destruction.
    bool Open(const std::string& path)
    {
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        m_format = avformat_alloc_context();
        if (m_frame == nullptr || m_packet == nullptr || m_format == nullptr)
        {
            return false;
        }
        // The context frees these strings itself, so they must come from FFmpeg's allocator and
        // cannot be literals.
        m_format->format_whitelist = av_strdup(CONTAINERS);
        m_format->protocol_whitelist = av_strdup("file");
        // When avformat_open_input fails it frees the context and sets m_format to null, so the
        // destructor does not close it again.
        if (avformat_open_input(&m_format, path.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(m_format, nullptr) < 0)
        {
            return false;
        }
        // The two -1 arguments leave the choice among the audio streams to FFmpeg.
        m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (m_stream < 0)
        {
            return false;
        }
        const AVCodecParameters* const parameters = m_format->streams[m_stream]->codecpar;
        const AVCodec* const codec = avcodec_find_decoder(parameters->codec_id);
        m_codec = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
        // A rate of zero is refused here because get_CurrentPosition divides by it.
        if (m_codec == nullptr || avcodec_parameters_to_context(m_codec, parameters) < 0 ||
            avcodec_open2(m_codec, codec, nullptr) < 0 || m_codec->sample_rate <= 0)
        {
            return false;
        }
        return MakeResampler();
    }

    // Valid once Open has succeeded, as there is no codec context before.
    int Rate() const { return m_codec->sample_rate; }
    double Duration() const
    {
        // FFmpeg counts in AV_TIME_BASE units, a million to the second: 2,500,000 gives 2.5. An
        // unknown duration is negative and becomes 0.
        return m_format->duration > 0 ? static_cast<double>(m_format->duration) / AV_TIME_BASE
                                      : 0.0;
    }

    // Appends up to frames frames; fewer only at the end of the file.
    void Decode(std::vector<int16_t>& out, int frames)
    {
        // Whole codec frames are appended, so the result can run past the number asked for: with
        // 1152 samples per frame, seven make 8064, and the eighth brings 9216 for a request of
        // 8192. Samples already in out count too, so the caller clears it first.
        while (static_cast<int>(out.size()) / CHANNELS < frames && !m_ended)
        {
            const int received = avcodec_receive_frame(m_codec, m_frame);
            if (received == 0)
            {
                Convert(out);
                av_frame_unref(m_frame);
            }
            else if (received == AVERROR(EAGAIN))
            {
                Feed();
            }
            else
            {
                // Reached once the drained decoder reports the end, and also on a decoding error,
                // which ends the file here.
                m_ended = true;
            }
        }
    }

    // The flush also takes the decoder out of draining; without it, no packet would be accepted
    // after the end of the file. Both flags are cleared so that Decode and Feed work again.
    bool Rewind()
    {
        m_ended = false;
        m_draining = false;
        avcodec_flush_buffers(m_codec);
        return av_seek_frame(m_format, m_stream, 0, AVSEEK_FLAG_BACKWARD) >= 0;
    }

private:
    bool MakeResampler()
    {
        AVChannelLayout input{};
        if (m_codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        {
            // Some files give a channel count without an order. The usual layout for that count is
            // assumed, such as plain stereo for 2.
            av_channel_layout_default(&input, m_codec->ch_layout.nb_channels);
        }
        else if (av_channel_layout_copy(&input, &m_codec->ch_layout) < 0)
        {
            return false;
        }
        AVChannelLayout stereo{};
        av_channel_layout_default(&stereo, CHANNELS);
        // The rate is the same on both sides, so layout and sample format change but the number of
        // frames does not.
        const int made =
            swr_alloc_set_opts2(&m_resampler, &stereo, AV_SAMPLE_FMT_S16, m_codec->sample_rate,
                                &input, m_codec->sample_fmt, m_codec->sample_rate, 0, nullptr);
        // swr_alloc_set_opts2 keeps copies of the layouts, so both can go whether it worked or
        // not.
        av_channel_layout_uninit(&input);
        av_channel_layout_uninit(&stereo);
        return made >= 0 && swr_init(m_resampler) >= 0;
    }

    // Hands the decoder the next packet of the stream, or the end of the stream.
    void Feed()
    {
        // The decoder asks for more although the end was already sent; stopping here keeps Decode
        // from looping for ever.
        if (m_draining)
        {
            m_ended = true;
            return;
        }
        for (;;)
        {
            if (av_read_frame(m_format, m_packet) < 0)
            {
                m_draining = true;
                // A null packet starts draining: the decoder gives out the frames it still holds
                // and then reports the end.
                avcodec_send_packet(m_codec, nullptr);
                return;
            }
            const bool ours = m_packet->stream_index == m_stream;
            // A packet of another stream is not sent, and the loop reads on until one of ours
            // turns up.
            const int sent = ours ? avcodec_send_packet(m_codec, m_packet) : 0;
            av_packet_unref(m_packet);
            if (ours)
            {
                // A damaged packet is skipped; the next one may decode.
                if (sent < 0 && sent != AVERROR(EAGAIN))
                {
                    continue;
                }
                return;
            }
        }
    }

    // Grows out by the most the resampler could give, converts into the new part and cuts it back
    // to what came. A frame of 1152 samples thus adds 2304 values, and a failed conversion adds
    // none.
    void Convert(std::vector<int16_t>& out)
    {
        const int room = swr_get_out_samples(m_resampler, m_frame->nb_samples);
        if (room <= 0)
        {
            return;
        }
        const size_t before = out.size();
        out.resize(before + static_cast<size_t>(room) * CHANNELS);
        // Taken after the resize, which may move the vector's storage.
        auto* target = reinterpret_cast<uint8_t*>(out.data() + before);
        const int made =
            swr_convert(m_resampler, &target, room,
                        const_cast<const uint8_t**>(m_frame->extended_data), m_frame->nb_samples);
        out.resize(before + static_cast<size_t>(made > 0 ? made : 0) * CHANNELS);
    }

    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    SwrContext* m_resampler = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    int m_stream = -1;
    bool m_draining = false;
    bool m_ended = false;
};

// A graph that plays a whole file by itself. Filters added to it are held and listed but take no
// part in the playing.
class MusicGraph
    : public RefCounted<IGraphBuilder, IMediaControl, IMediaEvent, IMediaPosition, IBasicAudio>
{
public:
    MusicGraph() : m_eventHandle(CreateEventA(nullptr, 1, 0, nullptr)) {}
    MusicGraph(const MusicGraph&) = delete;
    MusicGraph& operator=(const MusicGraph&) = delete;
    virtual ~MusicGraph()
    {
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
        {
            // The thread must be gone before the source, the buffers and the file it works with.
            m_thread.join();
        }
        if (m_source != 0)
        {
            alSourceStop(m_source);
            // The source goes before the buffers, as OpenAL refuses to delete a buffer that is
            // still attached to a source.
            alDeleteSources(1, &m_source);
            alDeleteBuffers(static_cast<ALsizei>(m_buffers.size()), m_buffers.data());
        }
        if (m_hasDevice)
        {
            // Comes after the other OpenAL calls, which still need the device.
            openal::ReleaseDevice();
        }
        for (IBaseFilter* filter : m_filters)
        {
            filter->Release();
        }
        CloseHandle(m_eventHandle);
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
        {
            return E_POINTER;
        }
        // Only a rendered graph has a sound output whose volume can be set.
        IBasicAudio* const audio = m_source != 0 ? static_cast<IBasicAudio*>(this) : nullptr;
        // Pairs an id with the base pointer that answers it. A null answer, as for IBasicAudio
        // before RenderFile, falls through to E_NOINTERFACE.
        const std::pair<const IID*, IUnknown*> offered[] = {
            {&IID_IUnknown, static_cast<IGraphBuilder*>(this)},
            {&IID_IGraphBuilder, static_cast<IGraphBuilder*>(this)},
            {&IID_IMediaControl, static_cast<IMediaControl*>(this)},
            {&IID_IMediaEvent, static_cast<IMediaEvent*>(this)},
            {&IID_IMediaPosition, static_cast<IMediaPosition*>(this)},
            {&IID_IBasicAudio, audio}};
        for (const auto& [id, answer] : offered)
        {
            if (*id == iid && answer != nullptr)
            {
                *object = answer;
                AddRef();
                return S_OK;
            }
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT AddFilter(IBaseFilter* filter, LPCWSTR) override
    {
        if (filter == nullptr)
        {
            return E_POINTER;
        }
        // One reference per entry: a filter added twice is listed twice and released twice by the
        // destructor.
        filter->AddRef();
        m_filters.push_back(filter);
        return S_OK;
    }
    HRESULT EnumFilters(IEnumFilters** filters) override
    {
        if (filters == nullptr)
        {
            return E_POINTER;
        }
        *filters = new (std::nothrow) dshow::ItemEnumerator<IEnumFilters, IBaseFilter>(m_filters);
        return *filters != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    // This graph has no pins to join or render; RenderFile is the way to give it sound.
    HRESULT Connect(IPin*, IPin*) override { return VFW_E_CANNOT_CONNECT; }
    HRESULT Render(IPin*) override { return VFW_E_CANNOT_RENDER; }
    HRESULT AddSourceFilter(LPCWSTR, LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }

    // Opens the file before the device, so a file that cannot be decoded leaves the sound device
    // alone. A graph takes one file: once m_source is set, another call is refused.
    HRESULT RenderFile(LPCWSTR fileName, LPCWSTR) override
    {
        if (fileName == nullptr)
        {
            return E_POINTER;
        }
        if (m_source != 0)
        {
            return VFW_E_ALREADY_CONNECTED;
        }
        char path[MAX_PATH_BYTES];
        if (WideCharToMultiByte(CP_UTF8, 0, fileName, -1, path, sizeof path, nullptr, nullptr) == 0)
        {
            return VFW_E_NOT_FOUND;
        }
        const std::string resolved = crt::ResolveFileName(path);
        // Checks the resolved name, which is the one that gets opened, and not the name as it was
        // passed in.
        if (crt::IsSpecialFile(resolved))
        {
            return VFW_E_NOT_FOUND;
        }
        auto file = std::make_unique<AudioFile>();
        if (!file->Open(resolved))
        {
            return VFW_E_CANNOT_RENDER;
        }
        if (!openal::AcquireDevice())
        {
            return VFW_E_CANNOT_RENDER;
        }
        m_hasDevice = true;
        if (!MakeSource())
        {
            return VFW_E_CANNOT_RENDER;
        }
        // Needs no lock, because the thread that shares m_file starts on the next line. The state
        // is still Stopped then, so the thread just waits.
        m_file = std::move(file);
        m_thread = std::thread(&MusicGraph::Stream, this);
        return S_OK;
    }

    HRESULT Run() override
    {
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            // m_source tells whether a file was rendered; Refill uses m_file without a check of
            // its own.
            if (m_source == 0)
            {
                return VFW_E_CANNOT_RENDER;
            }
            m_state = State::Running;
            // Queues sound at once instead of leaving it to the thread's next tick. After a pause
            // the same call resumes the sound, as it finds buffers queued and the source not
            // playing.
            Refill();
        }
        m_wake.notify_all();
        return S_OK;
    }
    HRESULT Pause() override
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        // Changed under the same lock as the source; otherwise the thread's Refill could find the
        // source paused and start it again.
        m_state = State::Paused;
        if (m_source != 0)
        {
            alSourcePause(m_source);
        }
        return S_OK;
    }
    // Drops the queued sound but leaves the file where decoding had got to; put_CurrentPosition(0)
    // takes it back to the start.
    HRESULT Stop() override
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_state = State::Stopped;
        Drop();
        return S_OK;
    }
    HRESULT GetState(LONG, OAFilterState* state) override
    {
        if (state == nullptr)
        {
            return E_POINTER;
        }
        const std::lock_guard<std::mutex> hold(m_mutex);
        *state = m_state == State::Running  ? State_Running
                 : m_state == State::Paused ? State_Paused
                                            : State_Stopped;
        return S_OK;
    }

    HRESULT GetEventHandle(OAEVENT* handle) override
    {
        if (handle == nullptr)
        {
            return E_POINTER;
        }
        *handle = reinterpret_cast<OAEVENT>(m_eventHandle);
        return S_OK;
    }
    HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeout) override
    {
        if (code == nullptr || param1 == nullptr || param2 == nullptr)
        {
            return E_POINTER;
        }
        if (timeout != 0)
        {
            // A negative timeout waits without limit, and 0 skips the wait. The lock is not held
            // yet, as Notify needs it to add the event.
            WaitForSingleObject(m_eventHandle,
                                timeout < 0 ? INFINITE : static_cast<DWORD>(timeout));
        }
        const std::lock_guard<std::mutex> hold(m_eventMutex);
        if (m_events.empty())
        {
            return E_ABORT;
        }
        *code = m_events.front();
        *param1 = 0;
        *param2 = 0;
        m_events.pop_front();
        if (m_events.empty())
        {
            // Reset under the lock that Notify sets it under, so the signal of a new event is not
            // lost.
            ResetEvent(m_eventHandle);
        }
        return S_OK;
    }
    HRESULT FreeEventParams(LONG, LONG_PTR, LONG_PTR) override { return S_OK; }

    HRESULT get_Duration(REFTIME* length) override
    {
        if (length == nullptr)
        {
            return E_POINTER;
        }
        const std::lock_guard<std::mutex> hold(m_mutex);
        *length = m_file != nullptr ? m_file->Duration() : 0.0;
        return S_OK;
    }
    // Counts decoded frames, so it is ahead of what is heard by the sound still queued: four
    // buffers of 8192 frames at 44.1 kHz are 32768 / 44100, about 0.74 s.
    HRESULT get_CurrentPosition(REFTIME* time) override
    {
        if (time == nullptr)
        {
            return E_POINTER;
        }
        const std::lock_guard<std::mutex> hold(m_mutex);
        *time = m_file != nullptr ? static_cast<double>(m_passFrames) / m_file->Rate() : 0.0;
        return S_OK;
    }
    HRESULT put_CurrentPosition(REFTIME time) override
    {
        if (time != 0.0)
        {
            return E_INVALIDARG;
        }
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            if (m_file == nullptr)
            {
                return VFW_E_CANNOT_RENDER;
            }
            // Without this the queued sound of the old pass would play on before the new one.
            Drop();
            m_ended = false;
            // Lets the new pass report its own EC_COMPLETE.
            m_completeSent = false;
            m_passFrames = 0;
            m_file->Rewind();
            if (m_state == State::Running)
            {
                Refill();
            }
        }
        m_wake.notify_all();
        return S_OK;
    }

    HRESULT put_Volume(LONG volume) override
    {
        // The range is in hundredths of a decibel, from -10000 for silence to 0 for full volume.
        if (volume < -10000 || volume > 0)
        {
            return E_INVALIDARG;
        }
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_volume = volume;
        // There is a source by now, since QueryInterface gives out IBasicAudio only after one was
        // made.
        alSourcef(m_source, AL_GAIN, openal::VolumeGain(volume));
        return S_OK;
    }
    HRESULT get_Volume(LONG* volume) override
    {
        if (volume == nullptr)
        {
            return E_POINTER;
        }
        const std::lock_guard<std::mutex> hold(m_mutex);
        *volume = m_volume;
        return S_OK;
    }

private:
    enum class State
    {
        Stopped,
        Paused,
        Running
    };

    bool MakeSource()
    {
        // Clears an error left by earlier calls, which would otherwise be taken for a failure of
        // alGenBuffers.
        alGetError();
        alGenBuffers(static_cast<ALsizei>(m_buffers.size()), m_buffers.data());
        if (alGetError() != AL_NO_ERROR)
        {
            return false;
        }
        alGenSources(1, &m_source);
        if (alGetError() != AL_NO_ERROR)
        {
            // Zero marks a graph without sound; Run, QueryInterface and the destructor go by it.
            m_source = 0;
            alDeleteBuffers(static_cast<ALsizei>(m_buffers.size()), m_buffers.data());
            return false;
        }
        // Placed relative to the listener, so moving the listener does not affect the music.
        alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
        m_free.assign(m_buffers.begin(), m_buffers.end());
        return true;
    }

    // Stops the source and takes every buffer back, under m_mutex.
    void Drop()
    {
        if (m_source == 0)
        {
            return;
        }
        // The source must be stopped before buffer 0 can clear its queue. After that no buffer is
        // in use, so m_free is filled afresh whatever it held.
        alSourceStop(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
        m_free.assign(m_buffers.begin(), m_buffers.end());
    }

    // Takes back the played buffers, fills the free ones, keeps the source playing and tells of
    // the end of the file once all of it was heard; under m_mutex while running.
    void Refill()
    {
        ALint processed = 0;
        alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
        // Played buffers must leave the queue before they can be filled again.
        while (processed-- > 0)
        {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(m_source, 1, &buffer);
            m_free.push_back(buffer);
        }
        while (!m_free.empty() && !m_ended)
        {
            m_samples.clear();
            m_file->Decode(m_samples, BUFFER_FRAMES);
            // The end shows one step late: a last part of 3000 frames is still queued as a short
            // buffer, and the next call gives nothing and sets m_ended.
            if (m_samples.empty())
            {
                m_ended = true;
                break;
            }
            // Two values make a frame: 18432 samples add 9216.
            m_passFrames += static_cast<int64_t>(m_samples.size() / CHANNELS);
            const ALuint buffer = m_free.back();
            m_free.pop_back();
            alBufferData(buffer, AL_FORMAT_STEREO16, m_samples.data(),
                         static_cast<ALsizei>(m_samples.size() * sizeof(int16_t)), m_file->Rate());
            alSourceQueueBuffers(m_source, 1, &buffer);
        }
        ALint queued = 0;
        alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
        ALint state = AL_STOPPED;
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        // Covers the first start, the resume after a pause, and a source that ran dry and stopped
        // by itself.
        if (queued > 0 && state != AL_PLAYING)
        {
            alSourcePlay(m_source);
        }
        // Buffers leave the queue after they were played, so an empty queue past the end means
        // that the last sound was heard. m_completeSent keeps later ticks from reporting it again.
        if (queued == 0 && m_ended && !m_completeSent)
        {
            m_completeSent = true;
            Notify(EC_COMPLETE);
        }
    }

    // Runs with m_mutex held by Refill's caller. GetEvent takes m_eventMutex alone, so the two
    // locks cannot end up waiting for each other.
    void Notify(LONG code)
    {
        const std::lock_guard<std::mutex> hold(m_eventMutex);
        m_events.push_back(code);
        SetEvent(m_eventHandle);
    }

    // Body of the streaming thread. It holds m_mutex except during the wait, which is when Run,
    // Pause and the other calls get their turn; a wake-up without cause merely brings a refill
    // forward.
    void Stream()
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        while (!m_quit)
        {
            if (m_state == State::Running)
            {
                Refill();
            }
            m_wake.wait_for(hold, REFILL_INTERVAL);
        }
    }

    std::vector<IBaseFilter*> m_filters; // one reference each
    HANDLE m_eventHandle;                // manual reset: set while m_events holds something
    std::mutex m_eventMutex;
    std::deque<LONG> m_events;

    // Shared with the streaming thread.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_quit = false;
    State m_state = State::Stopped;
    std::unique_ptr<AudioFile> m_file;
    bool m_hasDevice = false;
    ALuint m_source = 0;
    std::array<ALuint, BUFFER_COUNT> m_buffers{};
    std::vector<ALuint> m_free;
    // Scratch space for Refill, kept between calls so that its storage is reused.
    std::vector<int16_t> m_samples;
    // Set when Decode gives nothing more, though queued buffers may still be playing.
    bool m_ended = false;
    bool m_completeSent = false;
    int64_t m_passFrames = 0; // decoded since the start or the last rewind
    LONG m_volume = 0;
};
} // namespace

const CLSID CLSID_MusicGraph =
    GUID{0x201, 0x7165, 0x6C00, {0x51, 0x45, 0x4C, 0x44, 0x53, 0x48, 0x4F, 0x57}};

namespace dshow
{
HRESULT CreateMusicGraph(REFIID iid, void** object)
{
    auto* const graph = new (std::nothrow) MusicGraph;
    if (graph == nullptr)
    {
        return E_OUTOFMEMORY;
    }
    // The query adds the caller's reference and Release drops the first one, so a refused
    // interface deletes the graph again.
    const HRESULT result = graph->QueryInterface(iid, object);
    graph->Release();
    return result;
}
} // namespace dshow
