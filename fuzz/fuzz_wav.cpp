// The WAV reader over any bytes in memory: the header parse, the chunk search and reading all the
// sample data in uneven pieces, then again after a reset.
#include <cstdint>
#include <vector>

#include "game/audio/WaveFile.h"

namespace
{
constexpr unsigned long PIECE_BYTES = 1000;

void ReadAll(WaveFile& reader)
{
    std::vector<uint8_t> piece(PIECE_BYTES);
    unsigned long total = 0;
    unsigned long read = 0;
    while (SUCCEEDED(reader.Read(piece.data(), PIECE_BYTES - total % 7, &read)) && read > 0)
    {
        total += read;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WaveFile reader;
    if (FAILED(
            reader.OpenFromMemory(data, static_cast<unsigned long>(size), nullptr, WAVEFILE_READ)))
    {
        return 0;
    }
    const WAVEFORMATEX* const format = reader.GetFormat();
    if (format == nullptr || reader.GetFormatSize() < WaveFile::WAVE_FORMAT_BYTES ||
        reader.GetSize() > size)
    {
        __builtin_trap();
    }
    ReadAll(reader);
    if (SUCCEEDED(reader.ResetFile()))
    {
        ReadAll(reader);
    }
    return 0;
}
