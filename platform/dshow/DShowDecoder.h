// A movie file read and decoded with FFmpeg: video frames converted into one of the renderer
// formats, sound resampled to 16-bit stereo. It does no timing; the graph paces what it reads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dshow/DShow.h"

struct AVCodecParameters;
struct AVInputFormat;

namespace dshow
{
// Movie times count 100-nanosecond units.
constexpr REFERENCE_TIME UNITS_PER_SECOND = 10000000;

// The frame formats a renderer is offered, in the order they are offered.
enum class VideoFormat
{
    RGB565,
    RGB555,
    RGB32,
    YUY2
};

// Bytes per delivered row: device-independent bitmap rows padded to 4 bytes for the RGB forms,
// two bytes per pixel for YUY2.
uint32_t RowBytes(VideoFormat format, uint32_t width);

// The largest frame side accepted from a file; larger frames are refused as damaged.
constexpr uint32_t MAX_FRAME_SIDE = 4096;

class MovieDecoder
{
public:
    // Frames with a side longer than maxFrameSide are refused, before the decoder allocates for
    // them.
    explicit MovieDecoder(uint32_t maxFrameSide = MAX_FRAME_SIDE);
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;
    ~MovieDecoder();

    // Opens a movie and decodes its first video frame; false when there is no decodable video.
    bool OpenFile(const std::string& path);
    // The same over bytes in memory, which must outlive the decoder. Both read the movie
    // through one input of ours, and only the movie containers' own demuxers look at it.
    bool OpenMemory(const uint8_t* data, size_t size);

    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    // 100-nanosecond units; a 25-frames-per-second guess when the file gives no rate.
    REFERENCE_TIME AvgTimePerFrame() const { return m_frameTime; }
    // 100-nanosecond units; 0 when unknown.
    REFERENCE_TIME Duration() const;
    bool HasAudioStream() const { return m_audioStream >= 0; }

    // Every later frame is converted into this format; false when the converter cannot be made.
    bool SetOutput(VideoFormat format);
    // Bytes of one converted frame.
    size_t FrameBytes() const;

    // Converts the next video frame into buffer (FrameBytes() long): RGB bottom row first, YUY2
    // top row first. False at the end of the stream or when the rest cannot be read.
    bool ReadFrame(uint8_t* buffer, REFERENCE_TIME& time);

    // Decodes the sound track from now on, resampled to interleaved 16-bit stereo at rate and
    // handed to sink as it is read; false when the track cannot be decoded.
    using AudioSink = std::function<void(const int16_t* samples, int frames)>;
    bool OpenAudio(int rate, AudioSink sink);

    // Back to the first frame; false when the file cannot be rewound.
    bool Rewind();

    // Lets go of the movie. The frame converter and the sound resampler stay for the next movie
    // this decoder opens, which reuses them where it converts alike.
    void Close();

private:
    struct State;
    struct Converters;
    bool Open();
    bool HeaderDescribesStreams(const AVInputFormat* container) const;
    bool FindStreamInfo();
    bool WatchPictureSize(const AVCodecParameters& video);
    // False when the video packet read last names pictures larger than the side limit.
    bool PictureFits();
    int64_t MaxPixels() const;
    bool DecodeVideo();
    void DecodeAudio(const void* packet);

    std::unique_ptr<State> m_state;
    std::unique_ptr<Converters> m_converters;
    uint32_t m_maxSide;
    std::string m_path;              // the file, empty for a movie in memory
    const uint8_t* m_data = nullptr; // the movie in memory
    size_t m_size = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    REFERENCE_TIME m_frameTime = 0;
    int m_videoStream = -1;
    int m_audioStream = -1;
};
} // namespace dshow
