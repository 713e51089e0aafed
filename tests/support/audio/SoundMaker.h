// Sounds made by the tests: RIFF WAVE images assembled chunk by chunk (so that a test can build a
// broken or unusual one as easily as a good one), and short mp3 files encoded with FFmpeg.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundmaker
{
using Bytes = std::vector<uint8_t>;

// A chunk: its four-character id, the size field (the data's size unless given) and the data,
// padded to an even length.
Bytes Chunk(const char* id, const Bytes& data);
Bytes Chunk(const char* id, uint32_t sizeField, const Bytes& data);
// A "RIFF" chunk of the form type around the chunks, in the order given.
Bytes Riff(const char* form, const std::vector<Bytes>& chunks);

struct WaveFormat
{
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
};
// The "fmt " chunk's data: 16 bytes, then for a non-PCM tag the extra-size field and the extras.
Bytes FormatData(const WaveFormat& format, const Bytes& extra = {});
// Samples as little-endian 16-bit bytes.
Bytes Pcm16(const std::vector<int16_t>& samples);
// A whole WAV file: "fmt " then "data".
Bytes Wave(const WaveFormat& format, const Bytes& data);
// frames frames of one constant 16-bit value on every channel.
Bytes Constant16(int frames, int channels, int16_t value);

// A path in the test's scratch folder that no other test process uses (the sanitizer pass runs
// shards of one program side by side).
std::string ScratchPath(const std::string& name);
void WriteFile(const std::string& path, const Bytes& bytes);
// Encodes seconds of a constant-amplitude 440 Hz tone, mono at rate, as an mp3 file; the empty
// text on success, else what failed.
std::string WriteMp3(const std::string& path, double seconds, int rate, double amplitude);
} // namespace soundmaker
