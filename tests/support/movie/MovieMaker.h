// Short movies made with FFmpeg's own encoders, for the movie tests, the fuzz seeds and the
// benchmark: every frame is two solid colours, the top half and the bottom half, so that a reader
// can tell both the frame and which way up it came out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace movie
{
// 0xRRGGBB.
struct FrameColours
{
    uint32_t top;
    uint32_t bottom;
};

// The peak of the sound track's tone.
constexpr double TONE_AMPLITUDE = 8000.0;

struct MoviePlan
{
    int width = 64;
    int height = 48;
    int framesPerSecond = 10;
    std::vector<FrameColours> frames;
    // A 440 Hz tone of TONE_AMPLITUDE as 16-bit PCM for as long as the video lasts.
    bool sound = true;
    // FFmpeg's names of the container and the video encoder.
    std::string container = "avi";
    std::string codec = "mpeg4";
};

// Writes the movie; the empty text on success, else what failed.
std::string WriteMovie(const std::string& path, const MoviePlan& plan);

// The file's bytes, empty when it cannot be read.
std::vector<uint8_t> ReadBytes(const std::string& path);

// Red, green and blue of 0xRRGGBB.
inline uint32_t Red(uint32_t colour)
{
    return (colour >> 16) & 0xFF;
}
inline uint32_t Green(uint32_t colour)
{
    return (colour >> 8) & 0xFF;
}
inline uint32_t Blue(uint32_t colour)
{
    return colour & 0xFF;
}
// Whether every channel of two colours differs by at most tolerance.
bool Near(uint32_t a, uint32_t b, uint32_t tolerance);
} // namespace movie
