#include "dshow/DShowDecoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "crt/PFileName.h"

namespace dshow
{
namespace
{
constexpr AVRational UNIT_BASE{1, UNITS_PER_SECOND};
// Assumed when the file gives no frame rate.
constexpr REFERENCE_TIME DEFAULT_FRAME_TIME = UNITS_PER_SECOND / 25;
// A time stamp further than this past the previous frame is taken as damaged: the frame follows
// its predecessor at the frame rate instead of stalling the movie.
constexpr REFERENCE_TIME MAX_FRAME_GAP = 10 * UNITS_PER_SECOND;
constexpr int IO_BUFFER_SIZE = 4096;
// FFmpeg's names of the demuxers a movie may come in. Flash video and MPEG transport streams are
// not among them: no movie of ours comes in them, the first demuxer clears 2 MB for every file it
// opens and the second 200 KB for every stream a file names, so that a damaged file of a few
// kilobytes took twenty times as long to refuse as a damaged AVI.
constexpr const char* CONTAINERS = "avi,mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,mpeg,mpegvideo,"
                                   "asf,ogg";
// The decoders hold their padded working buffers to the pixel limit of the frames as well, so the
// limit they are given never drops below what a small frame needs of them.
constexpr int64_t MIN_DECODER_PIXELS = 256 * 256;
// The sound rates a track may have, in samples per second.
constexpr int MIN_SOUND_RATE = 4000;
constexpr int MAX_SOUND_RATE = 384000;
// The most sound frames one decoded block may make; more is a damaged block and is dropped.
constexpr int MAX_AUDIO_BLOCK = 1 << 18;

} // namespace

// The bytes of a movie, read through FFmpeg's custom input: a span in memory or an open file.
struct MovieReader
{
    const uint8_t* data = nullptr; // the span, or null for the file
    int file = -1;
    int64_t size = 0;
    int64_t at = 0;
};

namespace
{

int ReadInput(void* opaque, uint8_t* buffer, int wanted)
{
    auto* const reader = static_cast<MovieReader*>(opaque);
    const int64_t left = reader->size - reader->at;
    if (left <= 0 || wanted <= 0)
    {
        return AVERROR_EOF;
    }
    const auto count = static_cast<size_t>(std::min<int64_t>(left, wanted));
    if (reader->data != nullptr)
    {
        std::memcpy(buffer, reader->data + reader->at, count);
        reader->at += static_cast<int64_t>(count);
        return static_cast<int>(count);
    }
    const ssize_t got = pread(reader->file, buffer, count, reader->at);
    if (got <= 0)
    {
        return got == 0 ? AVERROR_EOF : AVERROR(errno);
    }
    reader->at += got;
    return static_cast<int>(got);
}

int64_t SeekInput(void* opaque, int64_t offset, int whence)
{
    auto* const reader = static_cast<MovieReader*>(opaque);
    int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE)
    {
    case AVSEEK_SIZE:
        return reader->size;
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = reader->at;
        break;
    case SEEK_END:
        base = reader->size;
        break;
    default:
        return -1;
    }
    if ((offset > 0 && base > reader->size - offset) || offset < -base)
    {
        return -1;
    }
    reader->at = base + offset;
    return reader->at;
}

// How many first bytes of a file tell its container.
constexpr size_t SIGNATURE_BYTES = 512;

// FFmpeg's demuxer for the movie container whose signature starts head; null for anything else.
// Only these demuxers ever see a file, and FFmpeg's probing of its hundreds of other formats
// (playlists, image sequences, raw streams) never runs.
const AVInputFormat* ContainerOf(const uint8_t* head, size_t size)
{
    const auto at = [head, size](size_t offset, std::string_view bytes)
    {
        return size >= offset + bytes.size() &&
               std::memcmp(head + offset, bytes.data(), bytes.size()) == 0;
    };
    const char* name = nullptr;
    if (at(0, "RIFF") && (at(8, "AVI ") || at(8, "AVIX")))
    {
        name = "avi";
    }
    else if (at(4, "ftyp") || at(4, "moov") || at(4, "mdat") || at(4, "free") || at(4, "skip") ||
             at(4, "wide"))
    {
        name = "mov";
    }
    else if (at(0, "\x1A\x45\xDF\xA3"))
    {
        name = "matroska";
    }
    else if (at(0, std::string_view("\0\0\1\xBA", 4)))
    {
        name = "mpeg";
    }
    else if (at(0, std::string_view("\0\0\1\xB3", 4)))
    {
        name = "mpegvideo";
    }
    else if (at(0, std::string_view(
                       "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16)))
    {
        name = "asf";
    }
    else if (at(0, "OggS"))
    {
        name = "ogg";
    }
    return name == nullptr ? nullptr : av_find_input_format(name);
}

AVPixelFormat PixelFormat(VideoFormat format)
{
    switch (format)
    {
    case VideoFormat::RGB565:
        return AV_PIX_FMT_RGB565LE;
    case VideoFormat::RGB555:
        return AV_PIX_FMT_RGB555LE;
    case VideoFormat::RGB32:
        return AV_PIX_FMT_BGR0;
    case VideoFormat::YUY2:
        break;
    }
    return AV_PIX_FMT_YUYV422;
}

AVCodecContext* OpenCodec(const AVStream* stream, int64_t maxPixels)
{
    const AVCodec* const codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr)
    {
        return nullptr;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (context == nullptr)
    {
        return nullptr;
    }
    // One thread: the graph already decodes on a thread of its own.
    context->thread_count = 1;
    context->max_pixels = maxPixels;
    if (avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
        avcodec_open2(context, codec, nullptr) < 0)
    {
        avcodec_free_context(&context);
    }
    return context;
}

// FFmpeg's own messages go where the rest of the movie code writes its errors.
void LogToDebugOutput(void* context, int level, const char* format, va_list arguments)
{
    if (level > av_log_get_level())
    {
        return;
    }
    char line[512];
    int prefix = 1;
    av_log_format_line2(context, level, format, arguments, line, sizeof line, &prefix);
    OutputDebugStringA(line);
}

void RouteLog()
{
    static std::once_flag routed;
    std::call_once(routed, [] { av_log_set_callback(&LogToDebugOutput); });
}
// Copies a converted frame into a delivered one: RGB rows bottom row first as device-independent
// bitmaps keep them, YUY2 rows top row first; the padding at the end of a row is cleared.
void CopyRows(const AVFrame& converted, VideoFormat format, uint32_t width, uint32_t height,
              uint8_t* buffer)
{
    const size_t rowBytes = RowBytes(format, width);
    const size_t pixelBytes = format == VideoFormat::RGB32 ? 4 * size_t{width} : 2 * size_t{width};
    for (uint32_t y = 0; y < height; ++y)
    {
        const uint32_t row = format == VideoFormat::YUY2 ? y : height - 1 - y;
        uint8_t* const target = buffer + row * rowBytes;
        std::memcpy(target, converted.data[0] + static_cast<size_t>(y) * converted.linesize[0],
                    pixelBytes);
        std::memset(target + pixelBytes, 0, rowBytes - pixelBytes);
    }
}
} // namespace

uint32_t RowBytes(VideoFormat format, uint32_t width)
{
    switch (format)
    {
    case VideoFormat::RGB565:
    case VideoFormat::RGB555:
        return (2 * width + 3) & ~3u;
    case VideoFormat::RGB32:
        return 4 * width;
    case VideoFormat::YUY2:
        break;
    }
    return 2 * width;
}

struct MovieDecoder::State
{
    ~State()
    {
        av_parser_close(sizeParser);
        avcodec_free_context(&sizeContext);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        av_frame_free(&frame);
        av_frame_free(&audioFrame);
        av_frame_free(&converted);
        av_packet_free(&packet);
        avformat_close_input(&format);
        if (io != nullptr)
        {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (input.file >= 0)
        {
            close(input.file);
        }
    }

    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    MovieReader input;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    // For MPEG-4 video: reads the picture size each packet's headers name (see PictureFits).
    AVCodecParserContext* sizeParser = nullptr;
    AVCodecContext* sizeContext = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVFrame* audioFrame = av_frame_alloc();
    AVFrame* converted = av_frame_alloc(); // the converter's output, with FFmpeg's padding
    AVPacket* packet = av_packet_alloc();
    bool frameWaiting = false; // frame holds a decoded frame not yet handed out
    bool demuxEnded = false;
    bool outputSet = false;
    VideoFormat output = VideoFormat::RGB32;
    AudioSink sink;
    int audioRate = 0;
    std::vector<int16_t> audioBuffer;
    REFERENCE_TIME lastTime = -1;
};

// The frame converter and the sound resampler outlive the movie they were made for: the next
// movie read with the same decoder reuses them when it needs the same conversion, rather than
// building them again.
struct MovieDecoder::Converters
{
    Converters() = default;
    Converters(const Converters&) = delete;
    Converters& operator=(const Converters&) = delete;
    ~Converters()
    {
        sws_freeContext(scaler);
        swr_free(&resampler);
    }

    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
};

MovieDecoder::MovieDecoder(uint32_t maxFrameSide)
    : m_converters(std::make_unique<Converters>()), m_maxSide(maxFrameSide)
{
}
MovieDecoder::~MovieDecoder() = default;

void MovieDecoder::Close()
{
    m_state.reset();
    m_path.clear();
    m_data = nullptr;
    m_size = 0;
    m_width = 0;
    m_height = 0;
    m_videoStream = -1;
    m_audioStream = -1;
}

bool MovieDecoder::OpenFile(const std::string& path)
{
    m_path = path;
    m_data = nullptr;
    m_size = 0;
    m_state = std::make_unique<State>();
    MovieReader& input = m_state->input;
    // Opening a pipe waits for a writer that may never come: special files are refused by name,
    // and one put in place between the test and the open still does not hold the open up.
    if (crt::IsSpecialFile(path))
    {
        return false;
    }
    input.file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat status
    {
    };
    if (input.file < 0 || fstat(input.file, &status) != 0 || !S_ISREG(status.st_mode))
    {
        return false;
    }
    input.size = status.st_size;
    return Open();
}

bool MovieDecoder::OpenMemory(const uint8_t* data, size_t size)
{
    m_path.clear();
    m_data = data;
    m_size = size;
    m_state = std::make_unique<State>();
    m_state->input.data = data;
    m_state->input.size = data == nullptr ? 0 : static_cast<int64_t>(size);
    return Open();
}

bool MovieDecoder::Open()
{
    RouteLog();
    State& s = *m_state;
    if (s.frame == nullptr || s.audioFrame == nullptr || s.converted == nullptr ||
        s.packet == nullptr)
    {
        return false;
    }
    uint8_t head[SIGNATURE_BYTES];
    const int headBytes = ReadInput(&s.input, head, sizeof head);
    s.input.at = 0;
    const AVInputFormat* const container =
        headBytes > 0 ? ContainerOf(head, static_cast<size_t>(headBytes)) : nullptr;
    if (container == nullptr)
    {
        return false;
    }
    auto* const buffer = static_cast<uint8_t*>(av_malloc(IO_BUFFER_SIZE));
    if (buffer == nullptr)
    {
        return false;
    }
    s.io = avio_alloc_context(buffer, IO_BUFFER_SIZE, 0, &s.input, &ReadInput, nullptr, &SeekInput);
    s.format = s.io == nullptr ? nullptr : avformat_alloc_context();
    if (s.format == nullptr)
    {
        if (s.io == nullptr)
        {
            av_free(buffer);
        }
        return false;
    }
    s.format->pb = s.io;
    s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // A demuxer never reaches for further files (references, playlists, segments).
    s.format->format_whitelist = av_strdup(CONTAINERS);
    s.format->protocol_whitelist = av_strdup("file");
    if (avformat_open_input(&s.format, nullptr, container, nullptr) < 0)
    {
        return false;
    }
    if (!HeaderDescribesStreams(container) && !FindStreamInfo())
    {
        return false;
    }
    m_videoStream = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_videoStream < 0)
    {
        return false;
    }
    AVStream* const stream = s.format->streams[m_videoStream];
    s.video = OpenCodec(stream, MaxPixels());
    if (s.video == nullptr || !WatchPictureSize(*stream->codecpar))
    {
        return false;
    }
    m_audioStream =
        av_find_best_stream(s.format, AVMEDIA_TYPE_AUDIO, -1, m_videoStream, nullptr, 0);
    if (m_audioStream < 0)
    {
        m_audioStream = -1;
    }
    AVRational rate = av_guess_frame_rate(s.format, stream, nullptr);
    if (rate.num <= 0 || rate.den <= 0)
    {
        rate = stream->avg_frame_rate;
    }
    m_frameTime = DEFAULT_FRAME_TIME;
    if (rate.num > 0 && rate.den > 0)
    {
        m_frameTime = std::max<REFERENCE_TIME>(1, av_rescale(UNITS_PER_SECOND, rate.den, rate.num));
    }
    // The first frame tells the size and proves that the video can be decoded.
    if (!DecodeVideo())
    {
        return false;
    }
    const int width = s.frame->width;
    const int height = s.frame->height;
    if (width <= 0 || height <= 0 || width > static_cast<int>(m_maxSide) ||
        height > static_cast<int>(m_maxSide))
    {
        return false;
    }
    m_width = static_cast<uint32_t>(width);
    m_height = static_cast<uint32_t>(height);
    s.frameWaiting = true;
    return true;
}

int64_t MovieDecoder::MaxPixels() const
{
    return std::max(static_cast<int64_t>(m_maxSide) * m_maxSide, MIN_DECODER_PIXELS);
}

bool MovieDecoder::FindStreamInfo()
{
    AVFormatContext& format = *m_state->format;
    // The decoders that look into the streams refuse frames past the limit as ours do, rather
    // than allocating for whatever size a damaged header names; one thread each, as ours.
    std::vector<AVDictionary*> options(format.nb_streams, nullptr);
    const std::string pixels = std::to_string(MaxPixels());
    for (AVDictionary*& streamOptions : options)
    {
        av_dict_set(&streamOptions, "max_pixels", pixels.c_str(), 0);
        av_dict_set(&streamOptions, "threads", "1", 0);
    }
    const bool found = avformat_find_stream_info(&format, options.data()) >= 0;
    for (AVDictionary*& streamOptions : options)
    {
        av_dict_free(&streamOptions);
    }
    return found;
}

bool MovieDecoder::WatchPictureSize(const AVCodecParameters& video)
{
    // An MPEG-4 decoder builds its tables for the size the first picture header names and checks
    // that size against the pixel limit only afterwards: a damaged header naming 8000 x 8000 costs
    // some 60 MB before the frame is refused. Other decoders check first.
    if (video.codec_id != AV_CODEC_ID_MPEG4)
    {
        return true;
    }
    State& s = *m_state;
    s.sizeParser = av_parser_init(AV_CODEC_ID_MPEG4);
    s.sizeContext = avcodec_alloc_context3(nullptr);
    if (s.sizeParser == nullptr || s.sizeContext == nullptr ||
        avcodec_parameters_to_context(s.sizeContext, &video) < 0)
    {
        return false;
    }
    // Each packet is a whole picture, as the demuxer hands it to the decoder.
    s.sizeParser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    return true;
}

bool MovieDecoder::PictureFits()
{
    State& s = *m_state;
    if (s.sizeParser == nullptr)
    {
        return true;
    }
    // The parser reads the headers as the decoder will and keeps the last size they named; it
    // reports that size into a context that has none.
    AVCodecContext& sizes = *s.sizeContext;
    sizes.width = 0;
    sizes.height = 0;
    sizes.coded_width = 0;
    sizes.coded_height = 0;
    uint8_t* picture = nullptr;
    int pictureBytes = 0;
    av_parser_parse2(s.sizeParser, &sizes, &picture, &pictureBytes, s.packet->data, s.packet->size,
                     AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    return sizes.coded_width <= static_cast<int>(m_maxSide) &&
           sizes.coded_height <= static_cast<int>(m_maxSide);
}

bool MovieDecoder::HeaderDescribesStreams(const AVInputFormat* container) const
{
    // An AVI header names the codec, the frame size and the frame rate of each video stream and
    // the codec, rate and channels of each sound stream. Other containers may leave them to be
    // found in the streams, which takes a decoder of its own for every stream.
    if (container != av_find_input_format("avi"))
    {
        return false;
    }
    const AVFormatContext& format = *m_state->format;
    for (unsigned i = 0; i < format.nb_streams; ++i)
    {
        const AVStream& stream = *format.streams[i];
        const AVCodecParameters& codec = *stream.codecpar;
        const bool described = codec.codec_type == AVMEDIA_TYPE_VIDEO
                                   ? codec.codec_id != AV_CODEC_ID_NONE && codec.width > 0 &&
                                         codec.height > 0 && stream.avg_frame_rate.num > 0 &&
                                         stream.avg_frame_rate.den > 0
                                   : codec.codec_type != AVMEDIA_TYPE_AUDIO ||
                                         (codec.codec_id != AV_CODEC_ID_NONE &&
                                          codec.sample_rate > 0 && codec.ch_layout.nb_channels > 0);
        if (!described)
        {
            return false;
        }
    }
    return true;
}

REFERENCE_TIME MovieDecoder::Duration() const
{
    if (m_state == nullptr || m_state->format == nullptr)
    {
        return 0;
    }
    const AVFormatContext& format = *m_state->format;
    if (format.duration != AV_NOPTS_VALUE && format.duration >= 0)
    {
        return av_rescale_q(format.duration, AV_TIME_BASE_Q, UNIT_BASE);
    }
    // Without a look into the streams only their headers tell: the longest of them.
    REFERENCE_TIME longest = 0;
    for (unsigned i = 0; i < format.nb_streams; ++i)
    {
        const AVStream& stream = *format.streams[i];
        if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        {
            longest = std::max(longest, av_rescale_q(stream.duration, stream.time_base, UNIT_BASE));
        }
    }
    return longest;
}

bool MovieDecoder::SetOutput(VideoFormat format)
{
    if (m_state == nullptr || m_width == 0)
    {
        return false;
    }
    State& s = *m_state;
    av_frame_unref(s.converted);
    s.converted->format = PixelFormat(format);
    s.converted->width = static_cast<int>(m_width);
    s.converted->height = static_cast<int>(m_height);
    if (av_frame_get_buffer(s.converted, 0) < 0)
    {
        s.outputSet = false;
        return false;
    }
    s.output = format;
    s.outputSet = true;
    return true;
}

size_t MovieDecoder::FrameBytes() const
{
    if (m_state == nullptr)
    {
        return 0;
    }
    return static_cast<size_t>(RowBytes(m_state->output, m_width)) * m_height;
}

bool MovieDecoder::DecodeVideo()
{
    State& s = *m_state;
    for (;;)
    {
        const int received = avcodec_receive_frame(s.video, s.frame);
        if (received == 0)
        {
            return true;
        }
        if (received != AVERROR(EAGAIN) || s.demuxEnded)
        {
            return false;
        }
        if (av_read_frame(s.format, s.packet) < 0)
        {
            // Drain what the decoder still holds.
            s.demuxEnded = true;
            avcodec_send_packet(s.video, nullptr);
            continue;
        }
        if (s.packet->stream_index == m_videoStream && PictureFits())
        {
            // A damaged packet is skipped; the next one may decode.
            avcodec_send_packet(s.video, s.packet);
        }
        else if (s.packet->stream_index == m_audioStream)
        {
            DecodeAudio(s.packet);
        }
        av_packet_unref(s.packet);
    }
}

bool MovieDecoder::ReadFrame(uint8_t* buffer, REFERENCE_TIME& time)
{
    if (m_state == nullptr || !m_state->outputSet)
    {
        return false;
    }
    State& s = *m_state;
    for (;;)
    {
        if (!s.frameWaiting && !DecodeVideo())
        {
            return false;
        }
        s.frameWaiting = false;
        const AVFrame& frame = *s.frame;
        const bool usable = frame.width > 0 && frame.height > 0 &&
                            frame.width <= static_cast<int>(m_maxSide) &&
                            frame.height <= static_cast<int>(m_maxSide);
        if (!usable)
        {
            av_frame_unref(s.frame);
            continue;
        }
        SwsContext*& scaler = m_converters->scaler;
        // A frame whose size changed is scaled to the size the renderer was given; when the
        // converter cannot take it, the stream ends there.
        scaler = sws_getCachedContext(
            scaler, frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
            static_cast<int>(m_width), static_cast<int>(m_height), PixelFormat(s.output),
            SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (scaler == nullptr)
        {
            av_frame_unref(s.frame);
            return false;
        }
        if (s.output == VideoFormat::YUY2)
        {
            // The renderer takes the luminance as it stands, so YUY2 is delivered full range. A
            // converter made anew often takes the place the one it replaced had: only its own
            // range tells whether it was set.
            int* inverse = nullptr;
            int* table = nullptr;
            int sourceRange = 0;
            int targetRange = 0;
            int brightness = 0;
            int contrast = 0;
            int saturation = 0;
            if (sws_getColorspaceDetails(scaler, &inverse, &sourceRange, &table, &targetRange,
                                         &brightness, &contrast, &saturation) >= 0 &&
                targetRange != 1)
            {
                sws_setColorspaceDetails(scaler, inverse, sourceRange, table, 1, brightness,
                                         contrast, saturation);
            }
        }
        // The converter writes whole vectors and may run past the end of a row, so it fills a
        // padded frame of its own and the rows are copied out from there.
        sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, s.converted->data,
                  s.converted->linesize);
        CopyRows(*s.converted, s.output, m_width, m_height, buffer);

        const AVStream* const stream = s.format->streams[m_videoStream];
        const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        const int64_t stamp = frame.best_effort_timestamp;
        const REFERENCE_TIME next = s.lastTime < 0 ? 0 : s.lastTime + m_frameTime;
        int64_t offset = 0;
        time = next;
        if (stamp != AV_NOPTS_VALUE && !__builtin_sub_overflow(stamp, start, &offset))
        {
            const REFERENCE_TIME stamped = av_rescale_q(offset, stream->time_base, UNIT_BASE);
            const REFERENCE_TIME latest = std::max<REFERENCE_TIME>(s.lastTime, 0);
            if (stamped >= 0 && stamped - latest <= MAX_FRAME_GAP)
            {
                time = stamped;
            }
        }
        s.lastTime = time;
        av_frame_unref(s.frame);
        return true;
    }
}

bool MovieDecoder::OpenAudio(int rate, AudioSink sink)
{
    if (m_state == nullptr || m_audioStream < 0 || rate <= 0)
    {
        return false;
    }
    State& s = *m_state;
    SwrContext*& resampler = m_converters->resampler;
    avcodec_free_context(&s.audio);
    s.audio = OpenCodec(s.format->streams[m_audioStream], MaxPixels());
    // A rate far outside what sound is recorded at is damage: resampling from it would build a
    // filter sized by the rate, for seconds.
    if (s.audio == nullptr || s.audio->sample_rate < MIN_SOUND_RATE ||
        s.audio->sample_rate > MAX_SOUND_RATE || s.audio->ch_layout.nb_channels <= 0)
    {
        avcodec_free_context(&s.audio);
        return false;
    }
    AVChannelLayout input{};
    if (s.audio->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    {
        av_channel_layout_default(&input, s.audio->ch_layout.nb_channels);
    }
    else if (av_channel_layout_copy(&input, &s.audio->ch_layout) < 0)
    {
        avcodec_free_context(&s.audio);
        return false;
    }
    AVChannelLayout stereo{};
    av_channel_layout_default(&stereo, 2);
    // A resampler made before is set up again: it keeps its filter when the rates are the same.
    const int made = swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, rate, &input,
                                         s.audio->sample_fmt, s.audio->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&input);
    av_channel_layout_uninit(&stereo);
    if (made < 0 || swr_init(resampler) < 0)
    {
        swr_free(&resampler);
        avcodec_free_context(&s.audio);
        return false;
    }
    s.audioRate = rate;
    s.sink = std::move(sink);
    return true;
}

void MovieDecoder::DecodeAudio(const void* packetData)
{
    State& s = *m_state;
    SwrContext* const resampler = m_converters->resampler;
    if (s.audio == nullptr || resampler == nullptr)
    {
        return;
    }
    if (avcodec_send_packet(s.audio, static_cast<const AVPacket*>(packetData)) < 0)
    {
        return;
    }
    while (avcodec_receive_frame(s.audio, s.audioFrame) == 0)
    {
        AVFrame& block = *s.audioFrame;
        // The resampler reads as many channels, of the format, as it was made for.
        const bool matches = block.nb_samples > 0 && block.nb_samples <= MAX_AUDIO_BLOCK &&
                             block.format == s.audio->sample_fmt &&
                             block.sample_rate == s.audio->sample_rate &&
                             block.ch_layout.nb_channels == s.audio->ch_layout.nb_channels;
        const int room = matches ? swr_get_out_samples(resampler, block.nb_samples) : 0;
        if (room > 0 && room <= MAX_AUDIO_BLOCK)
        {
            s.audioBuffer.resize(static_cast<size_t>(room) * 2);
            auto* out = reinterpret_cast<uint8_t*>(s.audioBuffer.data());
            const int frames =
                swr_convert(resampler, &out, room, const_cast<const uint8_t**>(block.extended_data),
                            block.nb_samples);
            if (frames > 0 && s.sink)
            {
                s.sink(s.audioBuffer.data(), frames);
            }
        }
        av_frame_unref(s.audioFrame);
    }
}

bool MovieDecoder::Rewind()
{
    if (m_state == nullptr || m_state->format == nullptr)
    {
        return false;
    }
    State& s = *m_state;
    const AVStream* const stream = s.format->streams[m_videoStream];
    const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    if (av_seek_frame(s.format, m_videoStream, start, AVSEEK_FLAG_BACKWARD) >= 0)
    {
        avcodec_flush_buffers(s.video);
        if (s.audio != nullptr)
        {
            avcodec_flush_buffers(s.audio);
        }
        s.frameWaiting = false;
        s.demuxEnded = false;
        s.lastTime = -1;
        return true;
    }
    // A movie whose container cannot seek is read again from its start.
    const bool outputSet = s.outputSet;
    const VideoFormat output = s.output;
    const int audioRate = s.audioRate;
    AudioSink sink = s.sink;
    const bool hadAudio = s.audio != nullptr;
    if (!(m_path.empty() ? OpenMemory(m_data, m_size) : OpenFile(m_path)))
    {
        return false;
    }
    if (outputSet && !SetOutput(output))
    {
        return false;
    }
    if (hadAudio)
    {
        OpenAudio(audioRate, std::move(sink));
    }
    return true;
}
} // namespace dshow
