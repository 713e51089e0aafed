/*
 * WAVE images are assembled chunk by chunk in memory and fed to WaveFile, which must either report
 * the exact format and data or refuse the image and keep nothing. Two tables carry the accepted
 * and the refused layouts, with a fresh reader for each case. The remaining tests follow one
 * reader through its states: it must be opened before Read or ResetFile work, a reset returns to
 * the first data byte, and Close makes it unusable until the next open.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/audio/WaveFile.h"
#include "support/audio/SoundMaker.h"

namespace
{
using soundmaker::Bytes;
using soundmaker::Chunk;
using soundmaker::FormatData;
using soundmaker::Riff;
using soundmaker::WaveFormat;

// The fields are tag, channels, sample rate and bits per sample. Tag 1 is PCM.
constexpr WaveFormat MONO16{1, 1, 22050, 16};
constexpr WaveFormat STEREO16{1, 2, 44100, 16};
constexpr WaveFormat MONO8{1, 1, 11025, 8};
// Any tag other than 1 is non-PCM, whose format must carry an extra-size field after the first 16
// bytes.
constexpr WaveFormat ADPCM{2, 1, 22050, 4};

// Eight different bytes, so a read that starts at the wrong place shows. They make two stereo
// 16-bit frames, four mono 16-bit ones or eight mono 8-bit ones.
const Bytes SAMPLES{1, 2, 3, 4, 5, 6, 7, 8};

// The first argument is taken by value and extended, so the caller's bytes stay as they were.
Bytes Concat(Bytes first, const Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

struct ParseCase
{
    const char* what;
    Bytes image;
    WORD tag;
    WORD channels;
    WORD bits;
    // 18 bytes plus the extra bytes of a non-PCM format.
    size_t formatSize;
    // The bytes really there to read, which can be fewer than the chunk header claims.
    unsigned long dataSize;
    // The whole format as read: its 18 bytes and the extra bytes.
    Bytes format;
};

struct RefusedCase
{
    const char* what;
    Bytes image;
};

TEST(WaveFileTest, ReadsTheFormatAndFindsTheDataOfWellFormedAndUnusualFiles)
{
    Bytes truncated = soundmaker::Wave(MONO16, SAMPLES);
    // The data chunk still announces 8 bytes, but only 8 - 3 = 5 remain.
    truncated.resize(truncated.size() - 3);
    // Tag, channels, rate, bytes a second, block alignment, bits and the extra size, written out.
    const Bytes PCM_STEREO16{1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0, 0, 0};
    // Little-endian: 0x5622 is 22050 frames a second, and at 2 bytes each that makes 0xAC44, or
    // 44100, bytes a second.
    const Bytes PCM_MONO16{1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 0, 0};
    const Bytes PCM_MONO8{1, 0, 1, 0, 0x11, 0x2B, 0, 0, 0x11, 0x2B, 0, 0, 1, 0, 8, 0, 0, 0};
    // Bytes a second and block alignment are 0 in this format and are expected back as 0, not
    // worked out from the other fields.
    const Bytes ADPCM_PLAIN{2, 0, 1, 0, 0x22, 0x56, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0};
    // The extra size of 4 is followed by its bytes 9, 8, 7, 6, giving 18 + 4 = 22 bytes in all.
    const Bytes ADPCM_EXTRA{2, 0, 1, 0, 0x22, 0x56, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 9, 8, 7, 6};
    // After the image come tag, channels, bits, format size, data size and format bytes. In the
    // PCM case with an extra size of 5, the reader must report 0 extra bytes. In the last case,
    // the search for chunks must end where the RIFF form ends, so the samples behind it are not
    // picked up.
    const ParseCase cases[] = {
        {"stereo 16-bit", soundmaker::Wave(STEREO16, SAMPLES), 1, 2, 16, 18, 8, PCM_STEREO16},
        {"mono 16-bit", soundmaker::Wave(MONO16, SAMPLES), 1, 1, 16, 18, 8, PCM_MONO16},
        {"mono 8-bit", soundmaker::Wave(MONO8, SAMPLES), 1, 1, 8, 18, 8, PCM_MONO8},
        {"non-PCM, no extra bytes",
         Riff("WAVE", {Chunk("fmt ", FormatData(ADPCM)), Chunk("data", SAMPLES)}), 2, 1, 4, 18, 8,
         ADPCM_PLAIN},
        {"non-PCM, 4 extra bytes",
         Riff("WAVE", {Chunk("fmt ", FormatData(ADPCM, {9, 8, 7, 6})), Chunk("data", SAMPLES)}), 2,
         1, 4, 22, 8, ADPCM_EXTRA},
        {"PCM with an extra-size field the reader ignores",
         Riff("WAVE", {Chunk("fmt ", Concat(FormatData(MONO16), {5, 0})), Chunk("data", SAMPLES)}),
         1, 1, 16, 18, 8, PCM_MONO16},
        {"data before fmt",
         Riff("WAVE", {Chunk("data", SAMPLES), Chunk("fmt ", FormatData(MONO16))}), 1, 1, 16, 18, 8,
         PCM_MONO16},
        {"other chunks around",
         Riff("WAVE",
              {Chunk("LIST", Bytes{'I', 'N', 'F', 'O', 1}), Chunk("fmt ", FormatData(MONO16)),
               Chunk("fact", Bytes{0, 0, 0, 0}), Chunk("data", SAMPLES)}),
         1, 1, 16, 18, 8, PCM_MONO16},
        {"data cut short: what remains", truncated, 1, 1, 16, 18, 5, PCM_MONO16},
        {"empty data ending the form",
         Riff("WAVE", {Chunk("fmt ", FormatData(MONO16)), Chunk("data", Bytes{})}), 1, 1, 16, 18, 0,
         PCM_MONO16},
        {"empty data ending the form, samples after it",
         Concat(Riff("WAVE", {Chunk("fmt ", FormatData(MONO16)), Chunk("data", Bytes{})}),
                Chunk("data", SAMPLES)),
         1, 1, 16, 18, 0, PCM_MONO16},
    };
    for (const ParseCase& test : cases)
    {
        WaveFile reader;
        ASSERT_EQ(reader.OpenFromMemory(test.image.data(),
                                        static_cast<unsigned long>(test.image.size()), nullptr,
                                        WAVEFILE_READ),
                  S_OK)
            << test.what;
        const WAVEFORMATEX* const format = reader.GetFormat();
        ASSERT_NE(format, nullptr) << test.what;
        EXPECT_EQ(format->wFormatTag, test.tag) << test.what;
        EXPECT_EQ(format->nChannels, test.channels) << test.what;
        EXPECT_EQ(format->wBitsPerSample, test.bits) << test.what;
        // The format size includes the extra bytes, so for 22 bytes cbSize must be 22 - 18 = 4.
        EXPECT_EQ(format->cbSize, test.formatSize - WaveFile::WAVE_FORMAT_BYTES) << test.what;
        EXPECT_EQ(reader.GetFormatSize(), test.formatSize) << test.what;
        EXPECT_EQ(reader.GetSize(), test.dataSize) << test.what;
        const auto* const formatBytes = reinterpret_cast<const uint8_t*>(format);
        // The extra bytes lie directly behind the structure, so the whole format can be compared
        // as one run of bytes.
        EXPECT_EQ(Bytes(formatBytes, formatBytes + reader.GetFormatSize()), test.format)
            << test.what;
        // Four bytes more than there is data: a read past the end must succeed with a short count.
        Bytes read(test.dataSize + 4);
        unsigned long count = 0;
        ASSERT_EQ(reader.Read(read.data(), static_cast<unsigned long>(read.size()), &count), S_OK)
            << test.what;
        EXPECT_EQ(count, test.dataSize) << test.what;
        EXPECT_TRUE(std::equal(read.begin(), read.begin() + count, SAMPLES.begin())) << test.what;
    }
}

TEST(WaveFileTest, RefusesFilesWhoseHeaderOrChunksAreMissingOrCutShort)
{
    const Bytes good = soundmaker::Wave(MONO16, SAMPLES);
    Bytes cutInFormat = good;
    // The RIFF header takes 12 bytes and the fmt chunk header 8, so 30 bytes end 10 bytes into the
    // 16 bytes of format.
    cutInFormat.resize(30);
    const Bytes adpcm = FormatData(ADPCM);
    // The first 16 bytes are all a PCM format needs, but a non-PCM one lacks its extra size then.
    const Bytes noExtraSize(adpcm.begin(), adpcm.begin() + 16);
    Bytes extraPastChunk = adpcm;
    // Byte 16 is the low byte of the extra size. It now promises 40 bytes although the chunk ends
    // right after the field.
    extraPastChunk[16] = 40;
    // The last two cases hold both chunks, but one lies behind the end of the RIFF form and must
    // not count as found.
    const RefusedCase cases[] = {
        {"not RIFF", Chunk("LIST", Bytes{'W', 'A', 'V', 'E'})},
        {"not WAVE", Riff("AVI ", {Chunk("fmt ", FormatData(MONO16)), Chunk("data", SAMPLES)})},
        {"no fmt", Riff("WAVE", {Chunk("data", SAMPLES)})},
        {"fmt below 16 bytes", Riff("WAVE", {Chunk("fmt ", Bytes(14)), Chunk("data", SAMPLES)})},
        {"non-PCM without its extra-size field",
         Riff("WAVE", {Chunk("fmt ", noExtraSize), Chunk("data", SAMPLES)})},
        {"non-PCM with its extra-size field cut in half",
         Riff("WAVE", {Chunk("fmt ", Concat(noExtraSize, {0})), Chunk("data", SAMPLES)})},
        {"extra bytes past the fmt chunk",
         Riff("WAVE", {Chunk("fmt ", extraPastChunk), Chunk("data", SAMPLES)})},
        {"no data", Riff("WAVE", {Chunk("fmt ", FormatData(MONO16))})},
        {"cut inside the format", cutInFormat},
        {"header only", Bytes{'R', 'I', 'F', 'F'}},
        {"data only after the form",
         Concat(Riff("WAVE", {Chunk("fmt ", FormatData(MONO16))}), Chunk("data", SAMPLES))},
        {"fmt only after the form",
         Concat(Riff("WAVE", {Chunk("data", SAMPLES)}), Chunk("fmt ", FormatData(MONO16)))},
    };
    for (const RefusedCase& test : cases)
    {
        WaveFile reader;
        EXPECT_EQ(reader.OpenFromMemory(test.image.data(),
                                        static_cast<unsigned long>(test.image.size()), nullptr,
                                        WAVEFILE_READ),
                  E_FAIL)
            << test.what;
        // A refused file leaves nothing of what was read before the fault was found.
        EXPECT_EQ(reader.GetFormat(), nullptr) << test.what;
        EXPECT_EQ(reader.GetFormatSize(), 0u) << test.what;
        EXPECT_EQ(reader.GetSize(), 0u) << test.what;
    }
}

TEST(WaveFileTest, ReadsInPiecesAndStartsOverAfterAReset)
{
    const Bytes image = soundmaker::Wave(MONO16, SAMPLES);
    WaveFile reader;
    ASSERT_EQ(reader.OpenFromMemory(image.data(), static_cast<unsigned long>(image.size()), nullptr,
                                    WAVEFILE_READ),
              S_OK);
    uint8_t piece[5];
    unsigned long count = 0;
    // Eight bytes fetched five at a time give counts of 5, 3 and 0, and the second piece starts
    // with the sixth byte.
    ASSERT_EQ(reader.Read(piece, 5, &count), S_OK);
    EXPECT_EQ(count, 5u);
    ASSERT_EQ(reader.Read(piece, 5, &count), S_OK);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(piece[0], 6);
    // At the end of the data a read still succeeds; only the count of 0 tells the caller.
    ASSERT_EQ(reader.Read(piece, 5, &count), S_OK);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(reader.ResetFile(), S_OK);
    ASSERT_EQ(reader.Read(piece, 5, &count), S_OK);
    EXPECT_EQ(piece[0], 1);
}

TEST(WaveFileTest, ReadsAFileFromTheDiskWhateverTheCaseOfItsName)
{
    const std::string folder = soundmaker::ScratchPath("wavefile_disk");
    std::filesystem::create_directories(folder);
    Bytes samples(30000);
    for (size_t index = 0; index < samples.size(); ++index)
    {
        // A period of 251 does not divide the usual power-of-two buffer sizes, so a block that is
        // repeated, skipped or swapped changes the bytes.
        samples[index] = static_cast<uint8_t>(index % 251);
    }
    soundmaker::WriteFile(folder + "/Click.wav", soundmaker::Wave(STEREO16, samples));
    WaveFile reader;
    // The name differs from the one written only in case, and must be found on a case-sensitive
    // file system too.
    ASSERT_EQ(reader.Open((folder + "/CLICK.WAV").c_str(), nullptr, WAVEFILE_READ), S_OK);
    ASSERT_EQ(reader.GetSize(), samples.size());
    Bytes read(samples.size());
    unsigned long count = 0;
    ASSERT_EQ(reader.Read(read.data(), static_cast<unsigned long>(read.size()), &count), S_OK);
    EXPECT_EQ(read, samples);
    // The reader is still open on the first file here; a missing second one must fail all the
    // same.
    EXPECT_EQ(reader.Open((folder + "/missing.wav").c_str(), nullptr, WAVEFILE_READ), E_FAIL);
}

TEST(WaveFileTest, ArgumentsAndStateAreChecked)
{
    const Bytes image = soundmaker::Wave(MONO16, SAMPLES);
    WaveFile reader;
    uint8_t byte = 0;
    unsigned long count = 0;
    // Nothing has been opened yet, so even valid arguments are refused.
    EXPECT_EQ(reader.Read(&byte, 1, &count), CO_E_NOTINITIALIZED);
    EXPECT_EQ(reader.ResetFile(), CO_E_NOTINITIALIZED);
    EXPECT_EQ(reader.OpenFromMemory(nullptr, 10, nullptr, WAVEFILE_READ), E_INVALIDARG);
    EXPECT_EQ(reader.OpenFromMemory(image.data(), 0, nullptr, WAVEFILE_READ), E_INVALIDARG);
    // The image is valid, so the refusal can only come from the flag.
    EXPECT_EQ(
        reader.OpenFromMemory(image.data(), static_cast<unsigned long>(image.size()), nullptr, 2),
        E_FAIL);
    EXPECT_EQ(reader.Open("any.wav", nullptr, 2), E_FAIL) << "only reading is offered";
    EXPECT_EQ(reader.Open(nullptr, nullptr, WAVEFILE_READ), E_INVALIDARG);
    // The refused calls above must not keep the same reader from opening a good image.
    ASSERT_EQ(reader.OpenFromMemory(image.data(), static_cast<unsigned long>(image.size()), nullptr,
                                    WAVEFILE_READ),
              S_OK);
    EXPECT_EQ(reader.Read(nullptr, 1, &count), E_INVALIDARG);
    EXPECT_EQ(reader.Read(&byte, 1, nullptr), E_INVALIDARG);
    // Close puts the reader back into the state it had before the first open.
    reader.Close();
    EXPECT_EQ(reader.Read(&byte, 1, &count), CO_E_NOTINITIALIZED);
}
} // namespace
