#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <vector>

#include "dshow/DShowDecoder.h"
#include "support/StoredText.h"
#include "support/movie/TestMovies.h"

namespace
{
using dshow::MovieDecoder;
using dshow::VideoFormat;

// The colour at (x, y), counted from the top, of a converted RGB32 frame (bottom row first).
uint32_t Rgb32At(const std::vector<uint8_t>& frame, uint32_t width, uint32_t height, uint32_t x,
                 uint32_t y)
{
    const uint8_t* const pixel = &frame[((height - 1 - y) * width + x) * 4];
    return static_cast<uint32_t>(pixel[2]) << 16 | static_cast<uint32_t>(pixel[1]) << 8 | pixel[0];
}

// Which of the four frames' colours each frame read up to the end shows, as their numbers, of a
// 64 x 48 movie set to RGB32.
std::string FramesSeen(MovieDecoder& decoder)
{
    const std::vector<movie::FrameColours>& colours = movie::FourFrameColours();
    std::vector<uint8_t> frame(decoder.FrameBytes());
    std::string seen;
    REFERENCE_TIME time = 0;
    while (decoder.ReadFrame(frame.data(), time))
    {
        for (size_t i = 0; i < colours.size(); ++i)
        {
            if (movie::Near(Rgb32At(frame, 64, 48, 32, 6), colours[i].top, 16) &&
                movie::Near(Rgb32At(frame, 64, 48, 32, 40), colours[i].bottom, 16))
            {
                seen += std::to_string(i);
            }
        }
    }
    return seen;
}

// A buffer whose last byte is followed by an unreadable page: a write past its end faults at once.
class GuardedBuffer
{
public:
    explicit GuardedBuffer(size_t size) : m_size(size)
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t pages = (size + page - 1) / page;
        m_mapped = (pages + 1) * page;
        void* const map =
            mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED)
        {
            m_mapped = 0;
            return;
        }
        m_base = static_cast<uint8_t*>(map);
        mprotect(m_base + pages * page, page, PROT_NONE);
        m_data = m_base + pages * page - size;
    }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;
    ~GuardedBuffer()
    {
        if (m_base != nullptr)
        {
            munmap(m_base, m_mapped);
        }
    }
    uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    uint8_t* m_base = nullptr;
    uint8_t* m_data = nullptr;
    size_t m_size;
    size_t m_mapped = 0;
};

TEST(DShowDecoder, RowBytesPadRgbRowsToFourBytes)
{
    const struct
    {
        VideoFormat format;
        uint32_t width;
        uint32_t bytes;
    } cases[] = {{VideoFormat::RGB565, 321, 644},
                 {VideoFormat::RGB555, 320, 640},
                 {VideoFormat::RGB565, 1, 4},
                 {VideoFormat::RGB32, 320, 1280},
                 {VideoFormat::YUY2, 320, 640}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(dshow::RowBytes(c.format, c.width), c.bytes) << c.width;
    }
}

TEST(DShowDecoder, ReadsEveryFrameUprightAndInOrder)
{
    const std::string path = movie::MadeMovie("decoder.avi", movie::FourFrames());
    MovieDecoder decoder;
    ASSERT_TRUE(decoder.OpenFile(path));
    EXPECT_EQ(decoder.Width(), 64u);
    EXPECT_EQ(decoder.Height(), 48u);
    EXPECT_EQ(decoder.AvgTimePerFrame(), 1000000);
    EXPECT_EQ(decoder.Duration(), 4000000);
    EXPECT_TRUE(decoder.HasAudioStream());
    ASSERT_TRUE(decoder.SetOutput(VideoFormat::RGB32));
    ASSERT_EQ(decoder.FrameBytes(), 64u * 48u * 4u);

    std::vector<uint8_t> frame(decoder.FrameBytes());
    const auto& expected = movie::FourFrameColours();
    for (size_t i = 0; i < expected.size(); ++i)
    {
        REFERENCE_TIME time = -1;
        ASSERT_TRUE(decoder.ReadFrame(frame.data(), time)) << i;
        EXPECT_EQ(time, static_cast<REFERENCE_TIME>(i) * 1000000);
        EXPECT_TRUE(movie::Near(Rgb32At(frame, 64, 48, 32, 6), expected[i].top, 16)) << i;
        EXPECT_TRUE(movie::Near(Rgb32At(frame, 64, 48, 32, 40), expected[i].bottom, 16)) << i;
    }
    REFERENCE_TIME time = 0;
    EXPECT_FALSE(decoder.ReadFrame(frame.data(), time));

    ASSERT_TRUE(decoder.Rewind());
    ASSERT_TRUE(decoder.ReadFrame(frame.data(), time));
    EXPECT_EQ(time, 0);
    EXPECT_TRUE(movie::Near(Rgb32At(frame, 64, 48, 32, 6), expected[0].top, 16));
}

TEST(DShowDecoder, NarrowFramesAreWrittenWithinAFrameSizedBuffer)
{
    // Narrower than the converter's vector width: it must not spill its rows past the frame.
    movie::MoviePlan narrow = movie::FourFrames();
    narrow.width = 8;
    narrow.height = 16;
    narrow.sound = false;
    const std::string path = movie::MadeMovie("narrow.avi", narrow);
    const VideoFormat formats[] = {VideoFormat::RGB565, VideoFormat::RGB555, VideoFormat::RGB32,
                                   VideoFormat::YUY2};
    for (const VideoFormat format : formats)
    {
        SCOPED_TRACE(static_cast<int>(format));
        MovieDecoder decoder;
        ASSERT_TRUE(decoder.OpenFile(path));
        ASSERT_TRUE(decoder.SetOutput(format));
        ASSERT_EQ(decoder.FrameBytes(), dshow::RowBytes(format, 8) * 16u);
        const GuardedBuffer frame(decoder.FrameBytes());
        ASSERT_NE(frame.Data(), nullptr);
        int count = 0;
        REFERENCE_TIME time = 0;
        while (decoder.ReadFrame(frame.Data(), time))
        {
            ++count;
        }
        EXPECT_EQ(count, 4);
    }
    // The rows still come out whole and upright.
    MovieDecoder decoder;
    ASSERT_TRUE(decoder.OpenFile(path));
    ASSERT_TRUE(decoder.SetOutput(VideoFormat::RGB32));
    const GuardedBuffer frame(decoder.FrameBytes());
    REFERENCE_TIME time = 0;
    ASSERT_TRUE(decoder.ReadFrame(frame.Data(), time));
    const std::vector<uint8_t> copy(frame.Data(), frame.Data() + frame.Size());
    const movie::FrameColours& first = movie::FourFrameColours()[0];
    for (const uint32_t x : {0u, 7u})
    {
        EXPECT_TRUE(movie::Near(Rgb32At(copy, 8, 16, x, 1), first.top, 16)) << x;
        EXPECT_TRUE(movie::Near(Rgb32At(copy, 8, 16, x, 14), first.bottom, 16)) << x;
    }
}

TEST(DShowDecoder, SoundTrackReachesTheSink)
{
    const std::string path = movie::MadeMovie("decoder.avi", movie::FourFrames());
    MovieDecoder decoder;
    ASSERT_TRUE(decoder.OpenFile(path));
    int64_t frames = 0;
    ASSERT_TRUE(
        decoder.OpenAudio(22050, [&frames](const int16_t*, int count) { frames += count; }));
    ASSERT_TRUE(decoder.SetOutput(VideoFormat::RGB565));
    std::vector<uint8_t> frame(decoder.FrameBytes());
    REFERENCE_TIME time = 0;
    while (decoder.ReadFrame(frame.data(), time))
    {
    }
    // The maker writes whole blocks of 1024 frames at 44100 Hz: 18 of them for four tenths of a
    // second, 9216 frames at half the rate, less the resampler's delay.
    EXPECT_NEAR(static_cast<double>(frames), 9216.0, 64.0);
}

// The movie with the sound rate its AVI header gives the sound track replaced.
std::vector<uint8_t> WithSoundRate(std::vector<uint8_t> bytes, uint32_t rate)
{
    // The second stream format is the sound track's: tag, channels, then the rate.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const size_t video = text.find("strf");
    const size_t sound = text.find("strf", video + 4);
    if (video == std::string_view::npos || sound == std::string_view::npos)
    {
        ADD_FAILURE() << "no sound format in the movie";
        return bytes;
    }
    for (size_t i = 0; i < 4; ++i)
    {
        bytes[sound + 12 + i] = static_cast<uint8_t>(rate >> (8 * i));
    }
    return bytes;
}

TEST(DShowDecoder, SoundTracksOfImpossibleRatesPlaySilent)
{
    // Resampling from a rate in the millions builds a filter of millions of taps for seconds.
    const std::vector<uint8_t> movie =
        movie::ReadBytes(movie::MadeMovie("decoder.avi", movie::FourFrames()));
    const struct
    {
        uint32_t rate;
        bool decodes;
    } cases[] = {{117484612, false}, {400000, false}, {1000, false}, {8000, true}, {48000, true}};
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> bytes = WithSoundRate(movie, c.rate);
        MovieDecoder decoder;
        ASSERT_TRUE(decoder.OpenMemory(bytes.data(), bytes.size())) << c.rate;
        EXPECT_EQ(decoder.OpenAudio(44100, [](const int16_t*, int) {}), c.decodes) << c.rate;
    }
}

// The movie with every MPEG-4 picture size field that gives width x height (a marker bit, 13 bits
// of width, a marker bit, 13 bits of height, a marker bit) made to give the new size; how many
// fields were changed goes to changed.
std::vector<uint8_t> WithPictureSize(std::vector<uint8_t> bytes, uint32_t width, uint32_t height,
                                     uint32_t newWidth, uint32_t newHeight, int& changed)
{
    constexpr int FIELD_BITS = 29;
    const auto field = [](uint32_t w, uint32_t h)
    { return uint32_t{1} << 28 | w << 15 | uint32_t{1} << 14 | h << 1 | 1; };
    const uint32_t wanted = field(width, height);
    const uint32_t replacement = field(newWidth, newHeight);
    const auto bit = [&bytes](size_t at) { return (bytes[at / 8] >> (7 - at % 8)) & 1; };
    changed = 0;
    for (size_t at = 0; at + FIELD_BITS <= bytes.size() * 8; ++at)
    {
        uint32_t value = 0;
        for (int i = 0; i < FIELD_BITS; ++i)
        {
            value = value << 1 | bit(at + i);
        }
        if (value != wanted)
        {
            continue;
        }
        for (int i = 0; i < FIELD_BITS; ++i)
        {
            const size_t b = at + i;
            const auto mask = static_cast<uint8_t>(0x80 >> (b % 8));
            const bool set = (replacement >> (FIELD_BITS - 1 - i)) & 1;
            bytes[b / 8] = static_cast<uint8_t>(set ? bytes[b / 8] | mask : bytes[b / 8] & ~mask);
        }
        ++changed;
    }
    return bytes;
}

// Pages this thread has been given since it started: a first touch of fresh memory is one each.
long FreshPages()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

TEST(DShowDecoder, PictureHeadersNamingHugeFramesAreRefusedBeforeTheDecoderAllocates)
{
    // An MPEG-4 decoder builds its tables for the size the stream's first picture header names and
    // checks the size only afterwards: 8000 x 8000 would cost it some 60 MB.
    movie::MoviePlan plan = movie::FourFrames();
    plan.sound = false;
    const std::vector<uint8_t> movie = movie::ReadBytes(movie::MadeMovie("silent.avi", plan));
    int changed = 0;
    const std::vector<uint8_t> huge = WithPictureSize(movie, 64, 48, 8000, 8000, changed);
    ASSERT_GT(changed, 0);
    const long before = FreshPages();
    MovieDecoder decoder;
    EXPECT_FALSE(decoder.OpenMemory(huge.data(), huge.size()));
    // Far less than the tables would take (4 KiB pages): the few the demuxer and decoder need.
    EXPECT_LT(FreshPages() - before, 2048);
}

TEST(DShowDecoder, DamagedOrForeignBytesAreRefused)
{
    const std::vector<uint8_t> whole =
        movie::ReadBytes(movie::MadeMovie("decoder.avi", movie::FourFrames()));
    ASSERT_GT(whole.size(), 1000u);
    std::vector<uint8_t> scrambled = whole;
    for (size_t i = 12; i < scrambled.size(); i += 7)
    {
        scrambled[i] ^= 0x5A;
    }
    // Whole, sound movies in containers that are not played.
    movie::MoviePlan flash = movie::FourFrames();
    flash.container = "flv";
    flash.codec = "flv";
    flash.sound = false;
    movie::MoviePlan transport = movie::FourFrames();
    transport.container = "mpegts";
    transport.sound = false;
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        {'R', 'I', 'F', 'F'},
        std::vector<uint8_t>(whole.begin(), whole.begin() + 200),
        std::vector<uint8_t>(4096, 0xFF),
        scrambled,
        movie::ReadBytes(movie::MadeMovie("container.flv", flash)),
        movie::ReadBytes(movie::MadeMovie("container.ts", transport)),
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        MovieDecoder decoder;
        EXPECT_FALSE(decoder.OpenMemory(cases[i].data(), cases[i].size())) << "case " << i;
    }
    MovieDecoder missing;
    EXPECT_FALSE(missing.OpenFile(testing::TempDir() + "no_such_movie.avi"));
}

TEST(DShowDecoder, EveryContainerWePlayOpensFromMemoryAndFromTheFile)
{
    const struct
    {
        const char* container;
        const char* codec;
        const char* name;
    } cases[] = {{"avi", "mpeg4", "container.avi"},
                 {"mov", "mpeg4", "container.mov"},
                 {"mp4", "mpeg4", "container.mp4"},
                 {"matroska", "mpeg4", "container.mkv"},
                 {"mpeg", "mpeg4", "container.mpg"},
                 {"asf", "msmpeg4", "container.asf"},
                 {"mpeg1video", "mpeg1video", "container.m1v"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.container);
        movie::MoviePlan plan = movie::FourFrames();
        plan.container = c.container;
        plan.codec = c.codec;
        plan.sound = false;
        // A rate the MPEG-1 encoder has in its table.
        plan.framesPerSecond = 25;
        const std::string path = movie::MadeMovie(c.name, plan);
        const std::vector<uint8_t> bytes = movie::ReadBytes(path);
        MovieDecoder fromFile;
        MovieDecoder fromMemory;
        ASSERT_TRUE(fromFile.OpenFile(path));
        ASSERT_TRUE(fromMemory.OpenMemory(bytes.data(), bytes.size()));
        for (MovieDecoder* decoder : {&fromFile, &fromMemory})
        {
            EXPECT_EQ(decoder->Width(), 64u);
            EXPECT_EQ(decoder->Height(), 48u);
            ASSERT_TRUE(decoder->SetOutput(VideoFormat::RGB32));
            // The whole film, then once more after a rewind.
            for (int pass = 0; pass < 2; ++pass)
            {
                SCOPED_TRACE(pass);
                EXPECT_EQ(FramesSeen(*decoder), "0123");
                ASSERT_TRUE(decoder->Rewind());
            }
        }
    }
}

// A film whose sides are within the limit opens and gives every frame, one with a side past it
// does not open; a side at the limit is within it, whichever side it is.
TEST(DShowDecoder, FramesPastTheSideLimitAreRefused)
{
    const std::string wide = movie::MadeMovie("decoder.avi", movie::FourFrames());
    movie::MoviePlan tallPlan = movie::FourFrames();
    tallPlan.width = 16;
    tallPlan.height = 48;
    const std::string tall = movie::MadeMovie("tall.avi", tallPlan);
    const struct
    {
        const std::string& path;
        uint32_t limit;
        bool opens;
    } cases[] = {{wide, 32, false}, {wide, 63, false},
                 {wide, 64, true},  {wide, dshow::MAX_FRAME_SIDE, true},
                 {tall, 47, false}, {tall, 48, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.path << ", limit " << c.limit);
        MovieDecoder decoder(c.limit);
        ASSERT_EQ(decoder.OpenFile(c.path), c.opens);
        if (!c.opens)
        {
            continue;
        }
        ASSERT_TRUE(decoder.SetOutput(VideoFormat::RGB32));
        std::vector<uint8_t> frame(decoder.FrameBytes());
        REFERENCE_TIME time = 0;
        int frames = 0;
        while (decoder.ReadFrame(frame.data(), time))
        {
            ++frames;
        }
        EXPECT_EQ(frames, 4);
    }
}

TEST(DShowDecoder, OneDecoderReadsMovieAfterMovieWhateverEachConvertsTo)
{
    // The converter and resampler of one movie are reused or replaced for the next: each movie
    // still comes out at its own size, in its own format, with all of its sound.
    movie::MoviePlan narrow = movie::FourFrames();
    narrow.width = 8;
    narrow.height = 16;
    const std::string wide = movie::MadeMovie("decoder.avi", movie::FourFrames());
    const std::string small = movie::MadeMovie("narrow_sound.avi", narrow);
    const struct
    {
        const std::string& path;
        uint32_t width;
        uint32_t height;
        VideoFormat format;
        int rate;
    } cases[] = {{wide, 64, 48, VideoFormat::RGB32, 22050},
                 {wide, 64, 48, VideoFormat::RGB32, 22050},
                 {small, 8, 16, VideoFormat::YUY2, 44100},
                 {wide, 64, 48, VideoFormat::RGB565, 22050},
                 {wide, 64, 48, VideoFormat::RGB32, 44100}};
    MovieDecoder decoder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path + " " + std::to_string(static_cast<int>(c.format)) + " " +
                     std::to_string(c.rate));
        ASSERT_TRUE(decoder.OpenFile(c.path));
        EXPECT_EQ(decoder.Width(), c.width);
        EXPECT_EQ(decoder.Height(), c.height);
        int64_t sound = 0;
        ASSERT_TRUE(
            decoder.OpenAudio(c.rate, [&sound](const int16_t*, int count) { sound += count; }));
        ASSERT_TRUE(decoder.SetOutput(c.format));
        std::vector<uint8_t> frame(decoder.FrameBytes());
        REFERENCE_TIME time = 0;
        ASSERT_TRUE(decoder.ReadFrame(frame.data(), time));
        if (c.format == VideoFormat::RGB32)
        {
            EXPECT_TRUE(movie::Near(Rgb32At(frame, c.width, c.height, c.width / 2, 1),
                                    movie::FourFrameColours()[0].top, 16));
        }
        int frames = 1;
        while (decoder.ReadFrame(frame.data(), time))
        {
            ++frames;
        }
        EXPECT_EQ(frames, 4);
        // 18 blocks of 1024 frames at 44100 Hz (see SoundTrackReachesTheSink).
        EXPECT_NEAR(static_cast<double>(sound), 18432.0 * c.rate / 44100, 64.0);
        // Closed, it describes no movie at all.
        decoder.Close();
        EXPECT_EQ(decoder.Width(), 0u);
        EXPECT_EQ(decoder.Height(), 0u);
        EXPECT_FALSE(decoder.HasAudioStream());
        EXPECT_EQ(decoder.Duration(), 0);
        EXPECT_EQ(decoder.FrameBytes(), 0u);
        EXPECT_FALSE(decoder.ReadFrame(frame.data(), time));
    }
}

TEST(DShowDecoder, OpensFromMemoryAsFromTheFile)
{
    const std::vector<uint8_t> bytes =
        movie::ReadBytes(movie::MadeMovie("decoder.avi", movie::FourFrames()));
    // A movie in memory has no file to close: the program's standard input stays open.
    if (fcntl(STDIN_FILENO, F_GETFD) == -1)
    {
        ASSERT_EQ(open("/dev/null", O_RDONLY), STDIN_FILENO);
    }
    {
        MovieDecoder decoder;
        ASSERT_TRUE(decoder.OpenMemory(bytes.data(), bytes.size()));
        ASSERT_TRUE(decoder.SetOutput(VideoFormat::RGB32));
        std::vector<uint8_t> frame(decoder.FrameBytes());
        int count = 0;
        REFERENCE_TIME time = 0;
        while (decoder.ReadFrame(frame.data(), time))
        {
            ++count;
        }
        EXPECT_EQ(count, 4);
    }
    EXPECT_NE(fcntl(STDIN_FILENO, F_GETFD), -1);
}
} // namespace

namespace
{
TEST(DShowDecoder, AFileIsNeverReadAsAPlaylistOfOtherFiles)
{
    const std::string movie = movie::MadeMovie("decoder.avi", movie::FourFrames());
    const std::string playlist = testing::TempDir() + "qel_playlist_" + std::to_string(getpid());
    // Beside the movie, naming it as a safe relative name.
    const std::string name = movie.substr(movie.find_last_of('/') + 1);
    std::ofstream(playlist) << "ffconcat version 1.0\nfile '" << name << "'\n";
    MovieDecoder decoder;
    EXPECT_FALSE(decoder.OpenFile(playlist));
    std::remove(playlist.c_str());
}
} // namespace

namespace
{
// FNV-1a over bytes, as sixteen hexadecimal digits.
std::string Digest(const uint8_t* bytes, size_t size)
{
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i)
    {
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The bytes of the pixel at (x, y), counted from the top, of a delivered frame in hexadecimal:
// RGB rows bottom row first, YUY2 rows top row first and its pixels in pairs of four bytes.
std::string PixelBytes(const std::vector<uint8_t>& frame, VideoFormat format, uint32_t width,
                       uint32_t height, uint32_t x, uint32_t y)
{
    const uint32_t row = format == VideoFormat::YUY2 ? y : height - 1 - y;
    size_t at = static_cast<size_t>(row) * dshow::RowBytes(format, width);
    size_t count = 2;
    if (format == VideoFormat::RGB32)
    {
        at += 4 * size_t{x};
        count = 4;
    }
    else if (format == VideoFormat::YUY2)
    {
        at += 4 * size_t{x / 2};
        count = 4;
    }
    else
    {
        at += 2 * size_t{x};
    }
    std::string text;
    for (size_t i = 0; i < count; ++i)
    {
        char byte[3];
        std::snprintf(byte, sizeof byte, "%02x", frame[at + i]);
        text += byte;
    }
    return text;
}

// Bytes of the rows' padding (after the pixels of each row) that are not cleared.
size_t SetPaddingBytes(const std::vector<uint8_t>& frame, VideoFormat format, uint32_t width)
{
    const size_t rowBytes = dshow::RowBytes(format, width);
    const size_t pixelBytes = format == VideoFormat::RGB32 ? 4 * size_t{width} : 2 * size_t{width};
    size_t set = 0;
    for (size_t row = 0; row < frame.size(); row += rowBytes)
    {
        set += static_cast<size_t>(std::count_if(frame.begin() + row + pixelBytes,
                                                 frame.begin() + row + rowBytes,
                                                 [](uint8_t byte) { return byte != 0; }));
    }
    return set;
}

// Every frame the decoder delivers up to the end, one a line: its time, a digest of all its bytes
// and the bytes of one pixel in the top and one in the bottom half; and every block of sound the
// reading hands on, where it comes. The pixels of a film of odd width vary from run to run in the
// converter's output, so of such frames only their time and their rows' padding are told.
std::string EveryFrame(MovieDecoder& decoder, VideoFormat format, std::string& sound)
{
    std::vector<uint8_t> frame(decoder.FrameBytes());
    std::string text;
    REFERENCE_TIME time = 0;
    const uint32_t width = decoder.Width();
    const uint32_t height = decoder.Height();
    // Every byte of the buffer is written, the rows' padding too, whatever it held before.
    for (;;)
    {
        std::fill(frame.begin(), frame.end(), 0xA5);
        if (!decoder.ReadFrame(frame.data(), time))
        {
            break;
        }
        text += sound;
        sound.clear();
        text += "  " + std::to_string(time);
        if (width % 2 != 0)
        {
            text += " padding set " + std::to_string(SetPaddingBytes(frame, format, width)) + "\n";
            continue;
        }
        text += " " + Digest(frame.data(), frame.size()) + " " +
                PixelBytes(frame, format, width, height, width / 2, height / 4) + " " +
                PixelBytes(frame, format, width, height, width / 2, height * 3 / 4) + "\n";
    }
    text += sound + "  end\n";
    sound.clear();
    return text;
}

// Every frame of every test film, in each format a renderer is offered, read from the start after
// a rewind each time; the sound track resampled block by block alongside. The films' containers,
// codecs, sizes (an odd width pads the 16-bit rows) and rates each take their own way through the
// demuxer, the decoder, the converter and the time stamps, and every byte of every frame and every
// sample counts.
TEST(DShowDecoder, EveryFrameAndSoundBlockOfEveryTestFilmIsAsKept)
{
    movie::MoviePlan odd = movie::FourFrames();
    odd.width = 21;
    odd.height = 14;
    odd.sound = false;
    movie::MoviePlan longer;
    longer.framesPerSecond = 5;
    longer.container = "mov";
    for (int i = 0; i < 9; ++i)
    {
        const uint32_t step = static_cast<uint32_t>(i) * 28;
        longer.frames.push_back({step << 16 | (255 - step), (255 - step) << 8 | step});
    }
    movie::MoviePlan jpeg = movie::FourFrames();
    jpeg.codec = "mjpeg";
    const struct
    {
        const char* name;
        const char* container;
        const char* codec;
    } others[] = {{"container.mov", "mov", "mpeg4"},
                  {"container.mkv", "matroska", "mpeg4"},
                  {"container.mpg", "mpeg", "mpeg4"},
                  {"container.asf", "asf", "msmpeg4"},
                  {"container.m1v", "mpeg1video", "mpeg1video"}};
    std::vector<std::pair<std::string, movie::MoviePlan>> films = {
        {"decoder.avi", movie::FourFrames()},
        {"odd.avi", odd},
        {"longer.mov", longer},
        {"jpeg.avi", jpeg}};
    for (const auto& other : others)
    {
        // As EveryContainerWePlayOpensFromMemoryAndFromTheFile makes them.
        movie::MoviePlan plan = movie::FourFrames();
        plan.container = other.container;
        plan.codec = other.codec;
        plan.sound = false;
        plan.framesPerSecond = 25;
        films.emplace_back(other.name, plan);
    }
    const std::pair<VideoFormat, const char*> formats[] = {{VideoFormat::RGB565, "RGB565"},
                                                           {VideoFormat::RGB555, "RGB555"},
                                                           {VideoFormat::RGB32, "RGB32"},
                                                           {VideoFormat::YUY2, "YUY2"}};
    std::string text;
    for (const auto& [name, plan] : films)
    {
        MovieDecoder decoder;
        ASSERT_TRUE(decoder.OpenFile(movie::MadeMovie(name, plan))) << name;
        text += name + " " + std::to_string(decoder.Width()) + "x" +
                std::to_string(decoder.Height()) + " frame time " +
                std::to_string(decoder.AvgTimePerFrame()) + " duration " +
                std::to_string(decoder.Duration()) +
                (decoder.HasAudioStream() ? " sound\n" : " silent\n");
        std::string sound;
        if (decoder.HasAudioStream())
        {
            const bool opened =
                decoder.OpenAudio(22050,
                                  [&sound](const int16_t* samples, int frames)
                                  {
                                      sound += "  sound " + std::to_string(frames) + " " +
                                               Digest(reinterpret_cast<const uint8_t*>(samples),
                                                      4 * static_cast<size_t>(frames)) +
                                               "\n";
                                  });
            EXPECT_TRUE(opened) << name;
        }
        for (const auto& [format, formatName] : formats)
        {
            EXPECT_TRUE(decoder.SetOutput(format)) << name << " " << formatName;
            text += " " + std::string(formatName) + " " + std::to_string(decoder.FrameBytes()) +
                    " bytes\n" + EveryFrame(decoder, format, sound);
            EXPECT_TRUE(decoder.Rewind()) << name << " " << formatName;
        }
    }
    ExpectStoredText("decoded_films", text);
}
} // namespace
