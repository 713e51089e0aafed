// The renderer's 2D primitives and a cut viewport drawn on the OpenGL device and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Core/PIMRenderer.h"
#include "support/D3D81GLFixture.h"

namespace
{
class PD3D81PrimitivesGLTest : public D3D81GLFixture
{
protected:
    PD3D81PrimitivesGLTest() : D3D81GLFixture(kWidth, kHeight) {}

    // The red pixels of the back buffer as rows of '#' and '.'.
    std::vector<std::string> RedRows()
    {
        const std::vector<uint32_t> pixels = backend->ReadPixels(0, 0, kWidth, kHeight);
        std::vector<std::string> rows(kHeight, std::string(kWidth, '.'));
        for (uint32_t i = 0; i < pixels.size(); ++i)
        {
            if ((pixels[i] & 0xFFFFFF) == kRed)
            {
                rows[i / kWidth][i % kWidth] = '#';
            }
        }
        return rows;
    }

    // Rows of '.' with the pixels [left, right) x [top, bottom) marked, cut to the back buffer.
    static std::vector<std::string> Marked(int left, int top, int right, int bottom,
                                           bool outline = false)
    {
        std::vector<std::string> rows(kHeight, std::string(kWidth, '.'));
        for (int y = std::max(top, 0); y < std::min<int>(bottom, kHeight); ++y)
        {
            for (int x = std::max(left, 0); x < std::min<int>(right, kWidth); ++x)
            {
                if (!outline || x == left || x == right - 1 || y == top || y == bottom - 1)
                {
                    rows[size_t(y)][size_t(x)] = '#';
                }
            }
        }
        return rows;
    }
};

TEST_F(PD3D81PrimitivesGLTest, RectanglesAndTrianglesCoverTheirPixelsFromTheirTopRow)
{
    const PRGBA red(1, 0, 0, 1);
    const struct
    {
        const char* name;
        RECT rect;
        bool outline;
        std::vector<std::string> expected;
    } cases[] = {
        {"filled", {10, 20, 13, 27}, false, Marked(10, 20, 13, 27)},
        {"filled over the corner", {-5, -5, 3, 2}, false, Marked(0, 0, 3, 2)},
        {"outline", {10, 20, 13, 27}, true, Marked(10, 20, 14, 28, true)},
        {"outline of the screen", {0, 0, 63, 47}, true, Marked(0, 0, 64, 48, true)},
    };
    for (const auto& c : cases)
    {
        system->Clear(PRGBA(0, 0, 0, 1));
        if (c.outline)
        {
            system->DrawRect(c.rect, red);
        }
        else
        {
            system->FillRect(c.rect, red);
        }
        EXPECT_EQ(c.expected, RedRows()) << c.name;
    }
    // A triangle with a level top edge starts on that edge's row.
    system->Clear(PRGBA(0, 0, 0, 1));
    system->DrawTriangle(PVector2(5, 10), PVector2(25, 10), PVector2(5, 30), red, red, red);
    const std::vector<std::string> rows = RedRows();
    EXPECT_EQ(std::string(5, '.') + std::string(20, '#'), rows[10].substr(0, 25));
    EXPECT_EQ(std::string(kWidth, '.'), rows[9]);
    EXPECT_EQ(std::string(kWidth, '.'), rows[30]);
}

TEST_F(PD3D81PrimitivesGLTest, ViewportOffTheScreenShowsTheSamePictureCut)
{
    // A projected triangle in a 32 x 32 viewport, drawn on the screen and again hanging 12 pixels
    // off its left edge: the visible columns are those of the whole picture moved left.
    system->CreateIMRenderer();
    PIMRenderer* const renderer = system->GetIMRenderer();
    const auto picture = [&](float left)
    {
        system->SetViewport(PRect(0, 0, kWidth, kHeight), 0);
        system->Clear(PRGBA(0, 0, 0, 1));
        system->SetViewport(PRect(left, 8, left + 32, 40), 0);
        system->SetTransform(PRS_PROJECTION, PMatrix4::IDENTITY);
        // Its corners run counter-clockwise on the screen, which the device culls by default.
        system->SetRenderFlag(PRS_CULLING, 0);
        renderer->SetVertexFormat(1 | 4);
        renderer->Begin(3);
        for (const PVector3& corner : {PVector3(-0.8f, -0.7f, 0.5f), PVector3(0.9f, -0.3f, 0.5f),
                                       PVector3(-0.1f, 0.9f, 0.5f)})
        {
            renderer->Color(PRGBA(1, 0, 0, 1));
            renderer->Vertex(corner);
        }
        renderer->End();
        return RedRows();
    };
    const std::vector<std::string> whole = picture(20);
    const std::vector<std::string> cut = picture(-12);
    size_t red = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
    {
        // Whole columns 32..51 are cut columns 0..19; nothing lies right of them.
        EXPECT_EQ(whole[y].substr(32, 20), cut[y].substr(0, 20)) << "row " << y;
        EXPECT_EQ(std::string(kWidth - 20, '.'), cut[y].substr(20)) << "row " << y;
        red += size_t(std::count(cut[y].begin(), cut[y].end(), '#'));
    }
    EXPECT_GT(red, 100u);
}
} // namespace
