// The renderer's fonts drawn on the OpenGL device and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Core/PFont.h"
#include "support/D3D81GLFixture.h"

namespace
{
constexpr uint32_t kTextWidth = 320;
constexpr uint32_t kTextHeight = 96;

// Where a drawing left light pixels on the black back buffer.
struct Ink
{
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    int count = 0;
};

class PD3D81FontGLTest : public D3D81GLFixture
{
protected:
    PD3D81FontGLTest() : D3D81GLFixture(kTextWidth, kTextHeight) {}
    ~PD3D81FontGLTest() override { PFontObjMgr::DefaultCharset = 0; }

    // Draws the text at (x, y) in a font made with the charset, and finds its ink.
    Ink Draw(const char* face, uint32_t size, uint32_t charset, const char* text, int32_t x,
             int32_t y, RECT& extent)
    {
        PFontObjMgr::DefaultCharset = charset;
        const std::unique_ptr<PFontObj> font(system->CreateFont(face, size, 0));
        extent = font->GetBoundingRect(text);
        system->Clear(PRGBA(0, 0, 0, 1));
        font->DrawText(text, x, y, PRGBA::WHITE, 0, 0, 0, 1.0f, 1.0f);
        Ink ink;
        const std::vector<uint32_t> pixels = backend->ReadPixels(0, 0, kTextWidth, kTextHeight);
        for (int32_t row = 0; row < static_cast<int32_t>(kTextHeight); ++row)
        {
            for (int32_t column = 0; column < static_cast<int32_t>(kTextWidth); ++column)
            {
                // Light enough to be a letter's body, not only its smoothed edge.
                if ((pixels[static_cast<size_t>(row) * kTextWidth + column] & 0xFF) < 0x80)
                {
                    continue;
                }
                ++ink.count;
                ink.left = std::min(ink.left, column);
                ink.right = std::max(ink.right, column);
                ink.top = std::min(ink.top, row);
                ink.bottom = std::max(ink.bottom, row);
            }
        }
        return ink;
    }
};

TEST_F(PD3D81FontGLTest, LineOfTextInksItsMeasuredBoxInBothSizesAndCharsets)
{
    const struct
    {
        const char* face;
        uint32_t size, charset;
        const char* text;
    } cases[] = {
        {"Arial", 12, 0, "Harbour and plantation"},
        {"Arial", 32, 0,
         "Stra\xDF"
         "e, Caf\xE9 \xC4\xD6"},
        {"Verdana", 12, 204, "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0"},
        {"Verdana", 32, 204, "\xCE\xF1\xF2\xF0\xEE\xE2 \xC6\xC8"},
    };
    for (const auto& c : cases)
    {
        RECT extent{};
        const Ink ink = Draw(c.face, c.size, c.charset, c.text, 10, 20, extent);
        SCOPED_TRACE(testing::Message() << c.face << " " << c.size << ", charset " << c.charset);
        ASSERT_GT(ink.count, 0);
        // Ink stays in the box the font measures and reaches across most of its width.
        EXPECT_GE(ink.left, 10);
        EXPECT_LE(ink.left, 10 + static_cast<int32_t>(c.size) / 3);
        EXPECT_LT(ink.right, 10 + extent.right);
        EXPECT_GT(ink.right, 10 + extent.right * 8 / 10);
        EXPECT_GE(ink.top, 20);
        EXPECT_LT(ink.bottom, 20 + extent.bottom);
        // Capital letters take more than half the line.
        EXPECT_GT(ink.bottom - ink.top, static_cast<int32_t>(c.size) / 2);
    }
}

TEST_F(PD3D81FontGLTest, CharsetChoosesTheLettersOfTheSameBytes)
{
    // 0xCF is a capital I with two dots in Windows-1252 and the capital Pe in Windows-1251: the
    // Pe has two stems and a bar, and nothing above the capitals' height.
    RECT western{};
    RECT cyrillic{};
    const Ink dotted = Draw("Verdana", 32, 0, "\xCF", 10, 20, western);
    const Ink pe = Draw("Verdana", 32, 204, "\xCF", 10, 20, cyrillic);
    ASSERT_GT(dotted.count, 0);
    ASSERT_GT(pe.count, 0);
    EXPECT_GT(pe.count, dotted.count * 3 / 2);
    EXPECT_LT(dotted.top, pe.top);
}

// Text looks the same whatever the drawing before it left set: the font sets every state its look
// depends on, on the stage it draws with, rather than trusting what the device holds.
TEST_F(PD3D81FontGLTest, TextLooksTheSameWhateverStatesTheDrawingBeforeLeft)
{
    const std::unique_ptr<PFontObj> font(system->CreateFont("Arial", 24, 0));
    const auto draw = [&]
    {
        system->Clear(PRGBA(0.1f, 0.2f, 0.3f, 1.0f));
        font->DrawText("Harbour 42", 12, 16, PRGBA(1.0f, 0.8f, 0.4f, 1.0f), 0, 0, 0, 1.0f, 1.0f);
        return backend->ReadPixels(0, 0, kTextWidth, kTextHeight);
    };
    const std::vector<uint32_t> clean = draw();

    IDirect3DDevice8* const device = system->GetDevice();
    const struct
    {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } renderStates[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},       {D3DRS_ZWRITEENABLE, 1},
        {D3DRS_ZFUNC, D3DCMP_NEVER},       {D3DRS_ALPHABLENDENABLE, 0},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},    {D3DRS_DESTBLEND, D3DBLEND_ONE},
        {D3DRS_ALPHATESTENABLE, 0},        {D3DRS_ALPHAREF, 0xFF},
        {D3DRS_ALPHAFUNC, D3DCMP_NEVER},   {D3DRS_FILLMODE, D3DFILL_WIREFRAME},
        {D3DRS_CULLMODE, D3DCULL_CW},      {D3DRS_STENCILENABLE, 1},
        {D3DRS_STENCILFUNC, D3DCMP_NEVER},
    };
    const struct
    {
        DWORD stage;
        D3DTEXTURESTAGESTATETYPE state;
        DWORD value;
    } stageStates[] = {
        {0, D3DTSS_COLOROP, D3DTOP_SELECTARG2}, {0, D3DTSS_COLORARG1, D3DTA_DIFFUSE},
        {0, D3DTSS_COLORARG2, D3DTA_TFACTOR},   {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2},
        {0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},   {0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR},
        {0, D3DTSS_TEXCOORDINDEX, 1},           {0, D3DTSS_MINFILTER, D3DTEXF_POINT},
        {0, D3DTSS_MAGFILTER, D3DTEXF_POINT},
    };
    for (const auto& set : renderStates)
    {
        device->SetRenderState(set.state, set.value);
    }
    for (const auto& set : stageStates)
    {
        device->SetTextureStageState(set.stage, set.state, set.value);
    }
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00);

    const std::vector<uint32_t> left = draw();
    size_t differing = 0;
    for (size_t i = 0; i < clean.size(); ++i)
    {
        differing += clean[i] != left[i] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u) << "pixels of the text drawn differently after other states";
    EXPECT_GT(std::count(clean.begin(), clean.end(), clean.front()),
              static_cast<std::ptrdiff_t>(clean.size() / 2))
        << "the text covers no more than part of the frame";
}
} // namespace
