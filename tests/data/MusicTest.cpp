// The music tracks as the media player finds them beside the program: whole MPEG-1 Layer III
// streams of a minute or more, whose first frame carries the encoder's gapless information so
// that a track loops without a pause.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Kilobits a second by bitrate index, MPEG-1 Layer III.
constexpr int BITRATES[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int SAMPLE_RATES[4] = {44100, 48000, 32000, 0};
constexpr int SAMPLES_PER_FRAME = 1152;

struct Stream
{
    std::string error; // empty when every byte belongs to a frame
    int frames = 0;
    int rate = 0;
    bool infoTag = false;
};

Stream WalkFrames(const std::string& bytes)
{
    Stream stream;
    size_t at = 0;
    while (at < bytes.size())
    {
        if (bytes.size() - at < 4)
        {
            stream.error = "a partial frame header at the end";
            return stream;
        }
        const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[at + i]); };
        // Sync, MPEG-1, Layer III.
        if (byte(0) != 0xFF || (byte(1) & 0xFE) != 0xFA)
        {
            stream.error = "no MPEG-1 Layer III frame at byte " + std::to_string(at);
            return stream;
        }
        const int bitrate = BITRATES[byte(2) >> 4];
        const int rate = SAMPLE_RATES[(byte(2) >> 2) & 3];
        if (bitrate == 0 || rate == 0 || (stream.rate != 0 && rate != stream.rate))
        {
            stream.error = "a bad frame header at byte " + std::to_string(at);
            return stream;
        }
        stream.rate = rate;
        const size_t length = 144 * bitrate * 1000 / rate + ((byte(2) >> 1) & 1);
        if (stream.frames == 0)
        {
            const std::string first = bytes.substr(at, length);
            stream.infoTag =
                first.find("Info") != std::string::npos || first.find("Xing") != std::string::npos;
        }
        ++stream.frames;
        at += length;
    }
    if (at != bytes.size())
    {
        stream.error = "the last frame runs past the end";
    }
    return stream;
}

TEST(Music, EachTrackIsAWholeStreamOfAMinuteOrMoreThatLoopsWithoutAGap)
{
    for (const char* track : {"music/menu.mp3", "music/play.mp3"})
    {
        std::ifstream file(std::string(QEL_DATA_BIN) + "/" + track, std::ios::binary);
        ASSERT_TRUE(file.is_open()) << track;
        const std::string bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
        const Stream stream = WalkFrames(bytes);
        ASSERT_EQ(stream.error, "") << track;
        EXPECT_TRUE(stream.infoTag) << track << " has no gapless information";
        const double seconds =
            static_cast<double>(stream.frames - 1) * SAMPLES_PER_FRAME / stream.rate;
        EXPECT_GE(seconds, 60.0) << track;
        EXPECT_LE(seconds, 240.0) << track;
    }
}
} // namespace
