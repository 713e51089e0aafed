/*
 * Encodes a planned movie through the FFmpeg libraries, and reads files back and compares colours
 * for checks on the result. WriteMovie fills one Writer step by step: container, video encoder,
 * optional sound encoder, then the header, the pictures, the tone and the trailer. Pictures and
 * sound blocks alike pass through Encode, which moves finished packets from an encoder into the
 * container. The steps that build the movie report failure as a text, empty on success, while the
 * per-frame steps answer true or false.
 */
#include "support/movie/MovieMaker.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

// The FFmpeg headers are plain C without guards of their own; without this block their functions
// would get C++ linkage names and fail to link.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

namespace movie
{
namespace
{
constexpr int SOUND_RATE = 44100;
// Samples per channel in one sound frame. The PCM encoder takes frames of varying size, so this
// need not match a codec's frame size.
constexpr int SOUND_BLOCK = 1024;

// Owns what one movie needs, so that each early return in WriteMovie releases it. The two streams
// belong to the format context and are not freed separately.
struct Writer
{
    ~Writer()
    {
        sws_freeContext(scaler);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        av_frame_free(&frame);
        av_frame_free(&sound);
        av_packet_free(&packet);
        if (format != nullptr)
        {
            // avformat_free_context does not close the output, so it is closed first; pb is still
            // null when the failure came before avio_open.
            if (format->pb != nullptr)
            {
                avio_closep(&format->pb);
            }
            avformat_free_context(format);
        }
    }

    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVFrame* sound = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
};

// Sends a frame (null: the end) and writes every packet the encoder gives back.
bool Encode(Writer& w, AVCodecContext* codec, AVStream* stream, AVFrame* frame)
{
    // Each call drains the encoder until it asks for more, so the next frame is not refused for a
    // full output queue.
    if (avcodec_send_frame(codec, frame) < 0)
    {
        return false;
    }
    for (;;)
    {
        const int got = avcodec_receive_packet(codec, w.packet);
        // EAGAIN means the encoder wants another frame first; EOF comes once it has been flushed
        // with null.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
        {
            return true;
        }
        if (got < 0)
        {
            return false;
        }
        // Containers that cut a track at its duration would drop a last frame of none.
        if (codec == w.video && w.packet->duration == 0)
        {
            w.packet->duration = 1;
        }
        // Encoder ticks become container ticks: with 25 frames a second and a stream base of
        // 1/12800, frame 3 moves from 3 to 1536. The duration set above is one frame only because
        // it precedes this.
        av_packet_rescale_ts(w.packet, codec->time_base, stream->time_base);
        w.packet->stream_index = stream->index;
        if (av_interleaved_write_frame(w.format, w.packet) < 0)
        {
            return false;
        }
    }
}

std::string OpenVideo(Writer& w, const MoviePlan& plan)
{
    const AVCodec* const codec = avcodec_find_encoder_by_name(plan.codec.c_str());
    if (codec == nullptr)
    {
        return "no encoder " + plan.codec;
    }
    w.videoStream = avformat_new_stream(w.format, nullptr);
    w.video = avcodec_alloc_context3(codec);
    if (w.videoStream == nullptr || w.video == nullptr)
    {
        return "no video stream";
    }
    AVCodecContext& c = *w.video;
    c.width = plan.width;
    c.height = plan.height;
    c.time_base = AVRational{1, plan.framesPerSecond};
    c.framerate = AVRational{plan.framesPerSecond, 1};
    c.gop_size = 4;
    c.pix_fmt = plan.codec == "mjpeg" ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    // A fine fixed quantiser keeps the solid colours close to what was drawn.
    c.flags |= AV_CODEC_FLAG_QSCALE;
    c.global_quality = FF_QP2LAMBDA * 2;
    // Such containers keep the codec's headers once, up front, so the flag must be set before the
    // encoder is opened and its parameters are copied to the stream.
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER)
    {
        c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (avcodec_open2(w.video, codec, nullptr) < 0 ||
        avcodec_parameters_from_context(w.videoStream->codecpar, w.video) < 0)
    {
        return "cannot open encoder " + plan.codec;
    }
    // Only a wish: avformat_write_header may choose another base, which is why Encode reads the
    // stream's own value for each packet.
    w.videoStream->time_base = c.time_base;
    w.frame->format = c.pix_fmt;
    w.frame->width = c.width;
    w.frame->height = c.height;
    if (av_frame_get_buffer(w.frame, 0) < 0)
    {
        return "no frame buffer";
    }
    // Source and target sizes are equal, so this changes only the pixel format.
    w.scaler = sws_getContext(c.width, c.height, AV_PIX_FMT_RGB24, c.width, c.height, c.pix_fmt,
                              SWS_POINT, nullptr, nullptr, nullptr);
    return w.scaler == nullptr ? "no converter" : "";
}

std::string OpenSound(Writer& w)
{
    const AVCodec* const codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    w.audioStream = avformat_new_stream(w.format, nullptr);
    w.audio = codec == nullptr ? nullptr : avcodec_alloc_context3(codec);
    if (w.audioStream == nullptr || w.audio == nullptr)
    {
        return "no sound stream";
    }
    AVCodecContext& c = *w.audio;
    c.sample_fmt = AV_SAMPLE_FMT_S16;
    c.sample_rate = SOUND_RATE;
    c.time_base = AVRational{1, SOUND_RATE};
    av_channel_layout_default(&c.ch_layout, 2);
    if (avcodec_open2(w.audio, codec, nullptr) < 0 ||
        avcodec_parameters_from_context(w.audioStream->codecpar, w.audio) < 0)
    {
        return "cannot open the sound encoder";
    }
    w.audioStream->time_base = c.time_base;
    w.sound->format = c.sample_fmt;
    w.sound->sample_rate = SOUND_RATE;
    w.sound->nb_samples = SOUND_BLOCK;
    av_channel_layout_default(&w.sound->ch_layout, 2);
    return av_frame_get_buffer(w.sound, 0) < 0 ? "no sound buffer" : "";
}

bool WriteVideoFrame(Writer& w, const MoviePlan& plan, int index)
{
    const FrameColours& colours = plan.frames[static_cast<size_t>(index)];
    std::vector<uint8_t> rgb(static_cast<size_t>(plan.width) * plan.height * 3);
    for (int y = 0; y < plan.height; ++y)
    {
        // With an odd height the spare row goes to the bottom colour: of 5 rows, 0 and 1 are top,
        // 2 to 4 bottom.
        const uint32_t colour = y < plan.height / 2 ? colours.top : colours.bottom;
        for (int x = 0; x < plan.width; ++x)
        {
            uint8_t* const pixel = &rgb[(static_cast<size_t>(y) * plan.width + x) * 3];
            pixel[0] = static_cast<uint8_t>(Red(colour));
            pixel[1] = static_cast<uint8_t>(Green(colour));
            pixel[2] = static_cast<uint8_t>(Blue(colour));
        }
    }
    // The encoder may still hold a reference to the previous picture's buffer; this gives the
    // frame a fresh one in that case instead of overwriting it.
    if (av_frame_make_writable(w.frame) < 0)
    {
        return false;
    }
    const uint8_t* const planes[1] = {rgb.data()};
    const int strides[1] = {plan.width * 3};
    sws_scale(w.scaler, planes, strides, 0, plan.height, w.frame->data, w.frame->linesize);
    w.frame->pts = index;
    return Encode(w, w.video, w.videoStream, w.frame);
}

bool WriteSound(Writer& w, int64_t totalSamples)
{
    // Blocks are written whole, so the sound can run past the total by less than one block: 17640
    // samples take 18 blocks, 18432 samples.
    for (int64_t at = 0; at < totalSamples; at += SOUND_BLOCK)
    {
        if (av_frame_make_writable(w.sound) < 0)
        {
            return false;
        }
        auto* const samples = reinterpret_cast<int16_t*>(w.sound->data[0]);
        for (int i = 0; i < SOUND_BLOCK; ++i)
        {
            // Time counts from the start of the movie, not of the block, so the wave joins
            // smoothly from one block to the next.
            const double t = static_cast<double>(at + i) / SOUND_RATE;
            const auto value =
                static_cast<int16_t>(TONE_AMPLITUDE * std::sin(2.0 * M_PI * 440.0 * t));
            // The format is packed stereo: left and right alternate, both with the same value.
            samples[2 * i] = value;
            samples[2 * i + 1] = value;
        }
        w.sound->pts = at;
        if (!Encode(w, w.audio, w.audioStream, w.sound))
        {
            return false;
        }
    }
    return true;
}
} // namespace

std::string WriteMovie(const std::string& path, const MoviePlan& plan)
{
    Writer w;
    if (w.frame == nullptr || w.sound == nullptr || w.packet == nullptr)
    {
        return "out of memory";
    }
    if (avformat_alloc_output_context2(&w.format, nullptr, plan.container.c_str(), path.c_str()) <
        0)
    {
        return "no container " + plan.container;
    }
    std::string failure = OpenVideo(w, plan);
    if (failure.empty() && plan.sound)
    {
        failure = OpenSound(w);
    }
    if (!failure.empty())
    {
        return failure;
    }
    // The streams must exist by now, since the header describes them. A failure from here on
    // leaves a partial file at the path.
    if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(w.format, nullptr) < 0)
    {
        return "cannot write " + path;
    }
    for (int i = 0; i < static_cast<int>(plan.frames.size()); ++i)
    {
        if (!WriteVideoFrame(w, plan, i))
        {
            return "cannot encode frame " + std::to_string(i);
        }
    }
    // The sound lasts as long as the pictures: 10 frames at 25 a second give 10 * 44100 / 25 =
    // 17640 samples.
    const int64_t samples =
        static_cast<int64_t>(plan.frames.size()) * SOUND_RATE / plan.framesPerSecond;
    const bool sound =
        !plan.sound || (WriteSound(w, samples) && Encode(w, w.audio, w.audioStream, nullptr));
    // The null frame draws out pictures the encoder still holds back; both encoders must be
    // flushed before the trailer closes the file.
    if (!Encode(w, w.video, w.videoStream, nullptr) || !sound || av_write_trailer(w.format) < 0)
    {
        return "cannot finish " + path;
    }
    return "";
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool Near(uint32_t a, uint32_t b, uint32_t tolerance)
{
    // Subtracts the smaller from the larger, since an unsigned difference would wrap: 3 against
    // 250 is 247. A difference equal to the tolerance still passes.
    const auto close = [tolerance](uint32_t x, uint32_t y)
    { return (x > y ? x - y : y - x) <= tolerance; };
    return close(Red(a), Red(b)) && close(Green(a), Green(b)) && close(Blue(a), Blue(b));
}
} // namespace movie
