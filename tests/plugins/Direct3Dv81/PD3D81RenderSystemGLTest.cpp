// The renderer on the OpenGL device: mode changes with what the screens leave bound, and the depth
// test a new device starts with.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "Core/PFont.h"
#include "Core/PIMRenderer.h"
#include "Core/PRenderSystem.h"
#include "support/D3D81GLFixture.h"

namespace
{
class PD3D81RenderSystemGLTest : public D3D81GLFixture
{
protected:
    PD3D81RenderSystemGLTest() : D3D81GLFixture(kWidth, kHeight) { system->CreateIMRenderer(); }

    // A whole frame whose last drawing is the given one.
    void Frame(const std::function<void()>& last)
    {
        system->BeginScene();
        system->Clear(PRGBA(0, 0, 0, 1));
        last();
        system->EndScene();
        system->Present();
    }

    // The red pixels of a back buffer of that size.
    size_t RedPixels(uint32_t width, uint32_t height)
    {
        const std::vector<uint32_t> pixels = backend->ReadPixels(0, 0, width, height);
        return static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(),
                                                 [](uint32_t pixel)
                                                 { return (pixel & 0xFFFFFF) == kRed; }));
    }

    // A triangle through the immediate-mode renderer, as the cursor trail draws after the windows,
    // at the one depth of screen positions.
    void Triangle(const PRGBA& colour)
    {
        PIMRenderer* const im = system->GetIMRenderer();
        im->SetVertexFormat(PRS_VF_DIFFUSE | PRS_VF_XYZRHW);
        im->Begin(PRS_TRIANGLELIST);
        for (const PVector2& corner : {PVector2(2, 2), PVector2(12, 2), PVector2(2, 12)})
        {
            im->Color(colour);
            im->Vertex2D(corner);
        }
        im->End();
    }

    std::unique_ptr<PFontObj> font{system->CreateFont("Tahoma", 12, 0)};
};

// The options switch to a new mode and, when the player does not keep it, back again, whatever
// the last frame drew with: each reset must find no buffer of the old surface held by the device.
TEST_F(PD3D81RenderSystemGLTest, TheModeChangesAndComesBackWhateverTheLastFrameDrew)
{
    const RECT square = {2, 2, 6, 6};
    const struct
    {
        const char* name;
        std::function<void()> draw;
    } cases[] = {
        {"rectangle", [&] { system->FillRect(square, PRGBA(1, 0, 0, 1)); }},
        {"outline", [&] { system->DrawRect(square, PRGBA(1, 0, 0, 1)); }},
        {"immediate", [&] { Triangle(PRGBA(1, 0, 0, 1)); }},
        {"text", [&] { font->DrawText("Keep?", 2, 2, PRGBA::WHITE, 0, 0, 0, 1.0f, 1.0f); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Frame(c.draw);
        ASSERT_NO_THROW(system->ChangeMode(nullptr, 2 * kWidth, 2 * kHeight, 1));
        Frame(c.draw);
        ASSERT_NO_THROW(system->ChangeMode(nullptr, kWidth, kHeight, 1));

        system->Clear(PRGBA(0, 0, 0, 1));
        system->FillRect(square, PRGBA(1, 0, 0, 1));
        EXPECT_EQ(RedPixels(kWidth, kHeight), 16u);
    }
}

// A highlight is drawn over its mesh at the mesh's own depth, with the depth test on as the scene
// leaves it: a new device must let a drawing through where it ties with the depth already there.
TEST_F(PD3D81RenderSystemGLTest, ADrawingAtTheDepthAlreadyThereShowsOverIt)
{
    system->SetRenderFlag(PRS_DEPTHTEST, 1);
    system->SetRenderFlag(PRS_DEPTHWRITE, 1);
    system->Clear(PRGBA(0, 0, 0, 1));
    Triangle(PRGBA(0, 1, 0, 1));
    Triangle(PRGBA(1, 0, 0, 1));
    EXPECT_EQ(backend->ReadPixels(4, 4, 1, 1)[0] & 0xFFFFFF, kRed);
}
} // namespace
