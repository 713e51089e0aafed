// Whole pictures a test compares with a PNG kept beside it in the source tree, channel by channel
// within a tolerance (drawing in floating point may move a channel by a step or two). A developer
// who changed such a picture on purpose runs the test with QEL_WRITE_STORED_TEXTS=1, which writes
// the new picture over the kept one, and looks at it before committing it. Each test program
// names the folder of its kept results in QEL_STORED_TEXTS.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// pixels: rows top first, each pixel 0x..RRGGBB (the top byte is not kept).
inline void ExpectStoredPicture(const std::string& name, uint32_t width, uint32_t height,
                                const std::vector<uint32_t>& pixels, int tolerance = 2)
{
    ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * height) << name;
    const std::string path = std::string(QEL_STORED_TEXTS) + "/" + name + ".png";
    std::vector<png_byte> now;
    now.reserve(pixels.size() * 3);
    for (const uint32_t pixel : pixels)
    {
        now.push_back(static_cast<png_byte>(pixel >> 16));
        now.push_back(static_cast<png_byte>(pixel >> 8));
        now.push_back(static_cast<png_byte>(pixel));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (std::getenv("QEL_WRITE_STORED_TEXTS") != nullptr)
    {
        image.width = width;
        image.height = height;
        image.format = PNG_FORMAT_RGB;
        ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, now.data(), 0, nullptr), 0)
            << path << ": " << image.message;
        return;
    }
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0)
        << path << " is missing: " << image.message;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> kept(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, kept.data(), 0, nullptr), 0)
        << path << ": " << image.message;
    ASSERT_EQ(image.width, width) << name;
    ASSERT_EQ(image.height, height) << name;
    size_t differing = 0;
    std::string first;
    for (size_t i = 0; i < kept.size(); i += 3)
    {
        bool near = true;
        for (size_t c = 0; c < 3; ++c)
        {
            near = near && std::abs(static_cast<int>(kept[i + c]) - now[i + c]) <= tolerance;
        }
        if (near)
        {
            continue;
        }
        if (differing++ == 0)
        {
            char text[96];
            const size_t pixel = i / 3;
            std::snprintf(text, sizeof text, "at %zu, %zu kept %02X%02X%02X, now %02X%02X%02X",
                          pixel % width, pixel / width, kept[i], kept[i + 1], kept[i + 2], now[i],
                          now[i + 1], now[i + 2]);
            first = text;
        }
    }
    EXPECT_EQ(differing, 0u) << name << ": pixels beyond +/- " << tolerance
                             << " per channel, the first " << first;
}
