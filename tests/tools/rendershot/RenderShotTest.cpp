/*
 * Renders the test screen once without a window and checks the picture, then the PNG written from
 * it. The suite set-up draws and reads back the frame into a static Picture that both tests share
 * and only read. The first test probes single pixels and counts inked areas; the second writes the
 * picture, decodes the file with libpng and compares chosen pixels, then tries writes that must
 * fail.
 */
#include "RenderShot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>

#include "support/D3D8GLFixture.h"

namespace
{
using d3d8gltest::PixelNear;

// The colour a render-system colour becomes on the device (each channel truncated).
uint32_t Device(const PRGBA& colour)
{
    // The cast cuts off the fraction, so 0.5 gives 127 (from 127.5), not 128. Alpha is left out;
    // the result is 0xRRGGBB.
    return static_cast<uint32_t>(colour.r * 255) << 16 |
           static_cast<uint32_t>(colour.g * 255) << 8 | static_cast<uint32_t>(colour.b * 255);
}

// Pixels of a rectangle whose blue channel is at least the threshold.
int CountBright(const rendershot::Picture& picture, uint32_t left, uint32_t top, uint32_t right,
                uint32_t bottom, uint32_t threshold)
{
    int count = 0;
    for (uint32_t y = top; y < bottom; ++y)
    {
        for (uint32_t x = left; x < right; ++x)
        {
            count += (picture.At(x, y) & 0xFF) >= threshold ? 1 : 0;
        }
    }
    return count;
}

class RenderShotTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The renderer lives only in this function; the tests work on the picture read from it.
        rendershot::HeadlessRenderer renderer(1024, 768);
        rendershot::DrawTestScreen(renderer);
        shot = renderer.Read();
    }
    static rendershot::Picture shot;
};
rendershot::Picture RenderShotTest::shot;

TEST_F(RenderShotTest, TestScreenShowsEachPartWhereItsLayoutPutsIt)
{
    // Checked with ASSERT because the probes below read fixed positions that assume this size.
    ASSERT_EQ(shot.width, 1024u);
    ASSERT_EQ(shot.height, 768u);
    namespace layout = rendershot::layout;
    const uint32_t background = Device(layout::kBackground);
    const uint32_t sky = Device(layout::kSky);
    // Opaque parts must match exactly, while blended ones may differ by 3 for rounding. The last
    // two probes lie on either side of the scene's left edge, x 615 and 625, so a clear that
    // ignored the viewport would fail the last one.
    const struct
    {
        const char* what;
        uint32_t x, y;
        uint32_t expected;
        int tolerance;
    } probes[] = {
        {"background", 10, 10, background, 0},
        {"filled rectangle", 60, 90, 0xD82626, 0},
        {"blue blended over red", 200, 150, 0x864592, 3},
        {"blue blended over the background", 300, 200, 0x284493, 3},
        {"outline", 100, 60, 0xFFFFFF, 0},
        {"sprite frame at 1:1", 700, 70, 0xFFFFFF, 0},
        {"sprite checker at 1:1", 731, 101, 0xFF9020, 0},
        {"sky cleared in the scene's viewport only", 625, 385, sky, 0},
        {"beside the scene", 615, 700, background, 0},
    };
    for (const auto& probe : probes)
    {
        EXPECT_TRUE(PixelNear(shot.At(probe.x, probe.y), probe.expected, probe.tolerance))
            << probe.what;
    }
    // Text leaves light ink on its lines, and the cubes cover part of the sky.
    EXPECT_GT(CountBright(shot, 40, 290, 500, 308, 0xC0), 300);
    // Counts are lower bounds, not exact values, so small changes in glyph edges do not fail the
    // test.
    EXPECT_GT(CountBright(shot, 40, 395, 400, 430, 0x20), 300);
    int cube = 0;
    for (uint32_t y = 400; y < 740; ++y)
    {
        for (uint32_t x = 640; x < 980; ++x)
        {
            cube += PixelNear(shot.At(x, y), sky, 4) ? 0 : 1;
        }
    }
    EXPECT_GT(cube, 5000);
}

TEST_F(RenderShotTest, PngHoldsThePictureAndAFailedWriteLeavesNoFile)
{
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("rendershot_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "shot.png").string();
    std::string error;
    ASSERT_TRUE(rendershot::WritePng(shot, path, error)) << error;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0);
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
    EXPECT_EQ(image.width, shot.width);
    EXPECT_EQ(image.height, shot.height);
    // Index is y * 1024 + x: the first pixel, the filled rectangle at (60, 90), the sprite checker
    // at (731, 101) and the last pixel. The middle two have unequal red and blue, so swapped
    // channels would show.
    for (const uint32_t index : {0u, 90u * 1024 + 60, 101u * 1024 + 731, 767u * 1024 + 1023})
    {
        const uint32_t stored = static_cast<uint32_t>(rgb[index * 3]) << 16 |
                                static_cast<uint32_t>(rgb[index * 3 + 1]) << 8 | rgb[index * 3 + 2];
        EXPECT_TRUE(PixelNear(stored, shot.pixels[index], 0)) << "pixel " << index;
    }

    const std::string missing = (folder / "no such folder" / "shot.png").string();
    EXPECT_FALSE(rendershot::WritePng(shot, missing, error));
    EXPECT_NE(error.find("no such folder"), std::string::npos);
    EXPECT_FALSE(rendershot::WritePng(rendershot::Picture{}, path + "2", error));
    EXPECT_FALSE(std::filesystem::exists(path + "2"));
    std::filesystem::remove_all(folder);
}
} // namespace
