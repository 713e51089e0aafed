// The intro movies beside the program open through the movie layer's decoder, at their sizes, and
// play a few seconds.
#include <gtest/gtest.h>

#include <vector>

#include "data/ArtPacks.h"
#include "dshow/DShowDecoder.h"

TEST(MoviesTest, IntroMoviesDecodeAtTheirSizesForAFewSeconds)
{
    struct Case
    {
        const char* file;
        uint32_t width;
        uint32_t height;
        int frames;
    };
    const Case cases[] = {
        {"media/marlstow_trailer.avi", 320, 240, 100},
        {"media/logo_halvorn.avi", 1024, 768, 75},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        dshow::MovieDecoder movie;
        ASSERT_TRUE(movie.OpenFile(artpacks::BinFolder() + "/" + c.file));
        EXPECT_EQ(movie.Width(), c.width);
        EXPECT_EQ(movie.Height(), c.height);
        ASSERT_TRUE(movie.SetOutput(dshow::VideoFormat::RGB32));
        std::vector<uint8_t> frame(movie.FrameBytes());
        REFERENCE_TIME time = 0;
        int frames = 0;
        while (movie.ReadFrame(frame.data(), time))
            ++frames;
        EXPECT_EQ(frames, c.frames);
    }
}
