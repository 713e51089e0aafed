/*
 * Builds test sounds in two independent ways. A WAV image grows in memory from the inside out:
 * format and sample bytes are wrapped as chunks, the chunks are joined behind a form type, and
 * that body becomes the data of one outer chunk, so each size is known when it is written. An mp3
 * goes through FFmpeg instead: a sine is generated frame by frame, encoded, and muxed straight
 * into a file.
 */
#include "support/audio/SoundMaker.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>

#include <unistd.h>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "Core/PByteOrder.h"

namespace soundmaker
{
namespace
{
// Copies exactly four bytes without a terminator, so a short id needs its padding space, as in
// "fmt ".
void PutId(Bytes& out, const char* id)
{
    out.insert(out.end(), id, id + 4);
}

constexpr double TONE_HZ = 440.0;
} // namespace

Bytes Chunk(const char* id, const Bytes& data)
{
    return Chunk(id, static_cast<uint32_t>(data.size()), data);
}

// The size field is written as given, while the padding follows the real data: three bytes with a
// sizeField of 100 give a chunk that claims 100 and holds three bytes and a zero. The pad byte is
// not counted in the size.
Bytes Chunk(const char* id, uint32_t sizeField, const Bytes& data)
{
    Bytes out;
    PutId(out, id);
    PAppendLE32(out, sizeField);
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2 != 0)
    {
        out.push_back(0);
    }
    return out;
}

// The form type counts towards the RIFF size: a PCM wave with 4 data bytes has 4 + 24 + 12 = 40
// there, and 48 bytes in all.
Bytes Riff(const char* form, const std::vector<Bytes>& chunks)
{
    Bytes body;
    PutId(body, form);
    for (const Bytes& chunk : chunks)
    {
        body.insert(body.end(), chunk.begin(), chunk.end());
    }
    return Chunk("RIFF", body);
}

Bytes FormatData(const WaveFormat& format, const Bytes& extra)
{
    Bytes out;
    // Bytes per frame over all channels: 16-bit stereo gives 2 * 16 / 8 = 4, and at 22050 Hz a
    // byte rate of 88200.
    const uint16_t align = static_cast<uint16_t>(format.channels * format.bits / 8);
    PAppendLE16(out, format.tag);
    PAppendLE16(out, format.channels);
    PAppendLE32(out, format.rate);
    PAppendLE32(out, format.rate * align);
    PAppendLE16(out, align);
    PAppendLE16(out, format.bits);
    // Tag 1 ends after 16 bytes and drops any extras; other tags get the size field even when it
    // is 0.
    if (format.tag != 1)
    {
        PAppendLE16(out, static_cast<uint16_t>(extra.size()));
        out.insert(out.end(), extra.begin(), extra.end());
    }
    return out;
}

Bytes Pcm16(const std::vector<int16_t>& samples)
{
    Bytes out;
    for (const int16_t sample : samples)
    {
        PAppendLE16(out, static_cast<uint16_t>(sample));
    }
    return out;
}

Bytes Wave(const WaveFormat& format, const Bytes& data)
{
    return Riff("WAVE", {Chunk("fmt ", FormatData(format)), Chunk("data", data)});
}

Bytes Constant16(int frames, int channels, int16_t value)
{
    return Pcm16(std::vector<int16_t>(static_cast<size_t>(frames * channels), value));
}

std::string ScratchPath(const std::string& name)
{
    const std::string prefix = "qel_audio_" + std::to_string(::getpid()) + "_";
    return (std::filesystem::temp_directory_path() / (prefix + name)).string();
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Once the muxer exists, errors are noted in failure rather than returned, so that every later
// path reaches the releases at the end.
std::string WriteMp3(const std::string& path, double seconds, int rate, double amplitude)
{
    const AVCodec* const codec = avcodec_find_encoder(AV_CODEC_ID_MP3);
    if (codec == nullptr)
    {
        return "no mp3 encoder";
    }
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mp3", path.c_str()) < 0)
    {
        return "no mp3 muxer";
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVStream* const stream = avformat_new_stream(format, nullptr);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    std::string failure;
    context->sample_rate = rate;
    // Only data[0] is filled below, which suits planar and packed formats alike because the sound
    // is mono.
    context->sample_fmt =
        codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16P;
    av_channel_layout_default(&context->ch_layout, 1);
    context->bit_rate = 64000;
    // The order matters: the stream's parameters come from the opened encoder, and the header
    // needs both them and the open file. The first failure skips the rest.
    if (avcodec_open2(context, codec, nullptr) < 0 ||
        avcodec_parameters_from_context(stream->codecpar, context) < 0 ||
        avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(format, nullptr) < 0)
    {
        failure = "cannot start the mp3 file";
    }
    // A frame may yield no packet or several, so this takes packets until the encoder has none
    // ready.
    const auto drain = [&]
    {
        while (avcodec_receive_packet(context, packet) == 0)
        {
            av_packet_rescale_ts(packet, context->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(format, packet);
        }
    };
    // Whole frames are encoded, so the length rounds up: one second at 44100 Hz with frames of
    // 1152 takes 39 frames, or 44928 samples.
    const int total = static_cast<int>(seconds * rate);
    const int frameSize = context->frame_size > 0 ? context->frame_size : 1152;
    for (int done = 0; failure.empty() && done < total; done += frameSize)
    {
        // These fields are set for each frame because av_frame_unref resets them below.
        frame->nb_samples = frameSize;
        frame->format = context->sample_fmt;
        frame->sample_rate = rate;
        av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
        if (av_frame_get_buffer(frame, 0) < 0)
        {
            failure = "no frame";
            break;
        }
        for (int index = 0; index < frameSize; ++index)
        {
            // The phase counts from the start of the sound, so the tone runs on without a jump
            // between frames.
            const double value =
                amplitude * std::sin(2.0 * std::numbers::pi * TONE_HZ * (done + index) / rate);
            if (context->sample_fmt == AV_SAMPLE_FMT_FLTP ||
                context->sample_fmt == AV_SAMPLE_FMT_FLT)
            {
                reinterpret_cast<float*>(frame->data[0])[index] = static_cast<float>(value);
            }
            else if (context->sample_fmt == AV_SAMPLE_FMT_S32P ||
                     context->sample_fmt == AV_SAMPLE_FMT_S32)
            {
                reinterpret_cast<int32_t*>(frame->data[0])[index] =
                    static_cast<int32_t>(value * 2147483647.0);
            }
            else
            {
                reinterpret_cast<int16_t*>(frame->data[0])[index] =
                    static_cast<int16_t>(value * 32767.0);
            }
        }
        frame->pts = done;
        avcodec_send_frame(context, frame);
        av_frame_unref(frame);
        drain();
    }
    if (failure.empty())
    {
        // A null frame tells the encoder to flush the packets it still holds; they must be written
        // before the trailer.
        avcodec_send_frame(context, nullptr);
        drain();
        av_write_trailer(format);
    }
    // Freeing the format context does not close its file, so that is done first; pb is null if the
    // file was never opened.
    if (format->pb != nullptr)
    {
        avio_closep(&format->pb);
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    avformat_free_context(format);
    return failure;
}
} // namespace soundmaker
