// The sound effects as the program finds them in the packs: every sample a screen plays is a RIFF
// WAVE of 16-bit PCM whose chunks hold what they claim, audible, and silent at its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Core/PByteOrder.h"
#include "Core/PVFS.h"
#include "game/audio/WaveFile.h"
#include "tests/data/DataPacks.h"

namespace
{
uint32_t U32(const std::string& bytes, size_t at)
{
    // RIFF stores its numbers in little-endian order. The caller makes sure that four bytes lie at
    // this offset, as nothing here checks it.
    return PReadLE32(&bytes[at]);
}

uint16_t U16(const std::string& bytes, size_t at)
{
    return PReadLE16(&bytes[at]);
}

struct Wave
{
    std::string error; // empty when the file reads
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    // The data chunk's raw bytes, channels interleaved; Sample decodes them.
    std::string samples;
};

// Walks the chunks inside the RIFF form as the sample reader does: "fmt " and "data" in any order.
Wave ReadWave(const std::string& bytes)
{
    Wave wave;
    // The length test comes first: compare throws when its start lies past the end, and the size
    // read at 4 needs those bytes.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    {
        wave.error = "no RIFF WAVE form";
        return wave;
    }
    // The form's size leaves out its own 8-byte header, so a 1044-byte file must state 1036.
    if (U32(bytes, 4) != bytes.size() - 8)
    {
        wave.error = "RIFF size differs from the file";
        return wave;
    }
    bool format = false;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const std::string id = bytes.substr(at, 4);
        const uint32_t size = U32(bytes, at + 4);
        // Subtracting from the file's length, which the loop condition keeps from going below
        // zero, avoids the overflow that adding a huge size to the offset could cause.
        if (size > bytes.size() - at - 8)
        {
            wave.error = "chunk " + id + " runs past the end";
            return wave;
        }
        // The fields read below end 16 bytes into the chunk. A shorter one is passed over and
        // leaves format false, which ends in the error after the loop.
        if (id == "fmt " && size >= 16)
        {
            // Format tag 1 is plain PCM.
            format = U16(bytes, at + 8) == 1;
            wave.channels = U16(bytes, at + 10);
            wave.rate = U32(bytes, at + 12);
            wave.bits = U16(bytes, at + 22);
        }
        else if (id == "data")
        {
            wave.samples = bytes.substr(at + 8, size);
        }
        // Chunks start at even offsets, so an odd size is followed by a pad byte it does not
        // count: 5 bytes of data advance by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    if (!format || wave.samples.empty())
    {
        wave.error = "no PCM format or no data";
    }
    return wave;
}

int16_t Sample(const std::string& samples, size_t index)
{
    // The cast restores the sign: 0xFFFF becomes -1.
    return static_cast<int16_t>(U16(samples, index * 2));
}

TEST(Sounds, EverySampleIsAudible16BitPcmEndingInSilence)
{
    PVFSMgr vfs;
    datatest::MountPacks(vfs);
    for (const char* name :
         {"sound/plant.wav", "sound/panel.wav", "sound/mayor.wav", "sound/money.wav",
          "sound/produce.wav", "sound/load.wav", "sound/rot.wav", "sound/build.wav",
          "sound/purchase.wav", "sound/happy.wav", "sound/unhappy.wav", "sound/volume.wav",
          "sound/click.wav"})
    {
        const std::string bytes = datatest::MemberBytes(vfs, name);
        const Wave wave = ReadWave(bytes);
        ASSERT_EQ(wave.error, "") << name;
        // The program's own sample reader takes it as it stands.
        WaveFile file;
        ASSERT_EQ(file.OpenFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                      static_cast<unsigned long>(bytes.size()), nullptr,
                                      WAVEFILE_READ),
                  S_OK)
            << name;
        EXPECT_EQ(file.GetSize(), wave.samples.size()) << name;
        ASSERT_NE(file.GetFormat(), nullptr) << name;
        EXPECT_EQ(file.GetFormat()->nSamplesPerSec, wave.rate) << name;
        EXPECT_EQ(wave.bits, 16) << name;
        EXPECT_GE(wave.channels, 1) << name;
        EXPECT_LE(wave.channels, 2) << name;
        EXPECT_GE(wave.rate, 11025u) << name;
        EXPECT_LE(wave.rate, 48000u) << name;
        const size_t count = wave.samples.size() / 2;
        // Also guards count - 1 below, which would wrap around at zero.
        ASSERT_GT(count, 0u) << name;
        int peak = 0;
        for (size_t i = 0; i < count; ++i)
        {
            // Widened to int first, since the magnitude of -32768 does not fit 16 bits.
            peak = std::max(peak, std::abs(static_cast<int>(Sample(wave.samples, i))));
        }
        // About a quarter of the full scale of 32768.
        EXPECT_GT(peak, 8000) << name << " is too quiet";
        EXPECT_LT(std::abs(static_cast<int>(Sample(wave.samples, count - 1))), 64)
            << name << " ends on a click";
    }
}

} // namespace
