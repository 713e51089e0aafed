#include "Plugins/Direct3Dv81/PD3D81Font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/PColor.h"
#include "Core/PException.h"
#include "Core/PVertexBuffer.h"
#include "gdi/Gdi.h"

namespace
{
// Sheet sizes by the cell height: above 40 pixels the large sheet, above 20 the middle one.
constexpr uint32_t SMALL_SHEET = 256;
constexpr uint32_t MIDDLE_SHEET = 512;
constexpr uint32_t LARGE_SHEET = 1024;
constexpr uint32_t MIDDLE_ABOVE = 20;
constexpr uint32_t LARGE_ABOVE = 40;
// Room between glyphs: a glyph must leave one texel before the right edge, the next glyph starts
// two texels on, the next row one texel below.
constexpr int EDGE_ROOM = 1;
constexpr int GLYPH_STEP_GAP = 2;
constexpr int ROW_GAP = 1;
// Each time the glyphs do not fit the largest sheet they are drawn about this much smaller.
constexpr float SHRINK_STEP = 0.9f;

constexpr int GDI_NORMAL_WEIGHT = FW_NORMAL;
constexpr int GDI_BOLD_WEIGHT = FW_BOLD;

// A texel of the sheet is white, its alpha the top four bits of the glyph's coverage.
constexpr uint16_t WHITE_RGB_4444 = 0x0FFF;
constexpr int ALPHA_SHIFT_4444 = 12;
constexpr int COVERAGE_TO_4BITS = 4;

constexpr DWORD LETTER_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr float LETTER_Z = 0.9f;
constexpr float LETTER_RHW = 1.0f;
// Direct3D samples texels at their centres; moving the quads half a pixel maps texels to pixels.
constexpr float HALF_TEXEL = 0.5f;
constexpr DWORD TEXT_ALPHA_REF = 8;
constexpr uint32_t VERTICES_PER_LETTER = 6;
constexpr uint32_t TRIANGLES_PER_LETTER = 2;
// The letters buffer is drawn once it holds no room for another letter.
constexpr uint32_t FULL_BUFFER_VERTICES = PD3D81FontObj::LETTER_VERTICES - VERTICES_PER_LETTER;

constexpr DWORD STATE_OFF = 0;
constexpr DWORD STATE_ON = 1;

constexpr uint8_t LINE_FEED = 10;
constexpr uint8_t SPACE = 32;

struct LetterVertex
{
    float x;
    float y;
    float z;
    float rhw;
    uint32_t colour;
    float u;
    float v;
};
static_assert(sizeof(LetterVertex) == PD3D81FontObj::LETTER_STRIDE);

// The glyph layer's objects for one sheet: a memory context with the font selected and, once
// attached, a top-down 32-bit section of the sheet's size. Everything is selected out and deleted
// when it goes, on every path.
class GlyphCanvas
{
public:
    GlyphCanvas(const char* face, int height, uint32_t flags)
    {
        m_dc = CreateCompatibleDC(nullptr);
        m_font = CreateFontA(
            height, 0, 0, 0, (flags & PFONT_BOLD) != 0 ? GDI_BOLD_WEIGHT : GDI_NORMAL_WEIGHT,
            (flags & PFONT_ITALIC) != 0 ? 1 : 0, 0, 0, PFontObjMgr::DefaultCharset,
            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, face);
        if (m_dc == nullptr || m_font == nullptr)
        {
            return;
        }
        SetMapMode(m_dc, MM_TEXT);
        m_oldFont = SelectObject(m_dc, m_font);
        SetTextColor(m_dc, RGB(255, 255, 255));
        SetBkColor(m_dc, RGB(0, 0, 0));
        SetTextAlign(m_dc, TA_TOP | TA_LEFT);
    }

    ~GlyphCanvas()
    {
        if (m_oldBitmap != nullptr)
        {
            SelectObject(m_dc, m_oldBitmap);
        }
        if (m_oldFont != nullptr)
        {
            SelectObject(m_dc, m_oldFont);
        }
        if (m_dc != nullptr)
        {
            DeleteDC(m_dc);
        }
        if (m_bitmap != nullptr)
        {
            DeleteObject(m_bitmap);
        }
        if (m_font != nullptr)
        {
            DeleteObject(m_font);
        }
    }

    GlyphCanvas(const GlyphCanvas&) = delete;
    GlyphCanvas& operator=(const GlyphCanvas&) = delete;

    bool HasFont() const { return m_oldFont != nullptr; }

    SIZE Measure(uint8_t c) const
    {
        const char text[1] = {static_cast<char>(c)};
        SIZE size{0, 0};
        GetTextExtentPointA(m_dc, text, 1, &size);
        return size;
    }

    bool Attach(uint32_t side)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = static_cast<LONG>(side);
        info.bmiHeader.biHeight = -static_cast<LONG>(side);
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (m_bitmap == nullptr)
        {
            return false;
        }
        m_pixels = static_cast<const uint8_t*>(bits);
        m_oldBitmap = SelectObject(m_dc, m_bitmap);
        return m_oldBitmap != nullptr;
    }

    void Draw(uint8_t c, int x, int y) const
    {
        const char text[1] = {static_cast<char>(c)};
        ExtTextOutA(m_dc, x, y, ETO_OPAQUE, nullptr, text, 1, nullptr);
    }

    // The section's pixels, blue first, rows of side × 4 bytes.
    const uint8_t* Pixels() const { return m_pixels; }

private:
    HDC m_dc = nullptr;
    HFONT m_font = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldFont = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    const uint8_t* m_pixels = nullptr;
};

struct Cell
{
    int x;
    int y;
    int width;
    int height;
};

// Places the glyphs in rows across a square sheet of that side; false when they do not all fit.
// A glyph is never placed over another or past the sheet's edges.
bool LayOut(const SIZE (&extents)[PD3D81FontObj::GLYPH_COUNT], uint32_t side,
            Cell (&cells)[PD3D81FontObj::GLYPH_COUNT])
{
    const auto limit = static_cast<int>(side);
    int x = 0;
    int y = 0;
    for (uint32_t i = 0; i < PD3D81FontObj::GLYPH_COUNT; ++i)
    {
        const int width = extents[i].cx;
        const int height = extents[i].cy;
        if (x + width + EDGE_ROOM > limit && x > 0)
        {
            x = 0;
            y += height + ROW_GAP;
        }
        if (x + width + EDGE_ROOM > limit || y + height > limit)
        {
            return false;
        }
        cells[i] = Cell{x, y, width, height};
        x += width + GLYPH_STEP_GAP;
    }
    return true;
}

uint32_t PlannedSheet(uint32_t size)
{
    if (size > LARGE_ABOVE)
    {
        return LARGE_SHEET;
    }
    return size > MIDDLE_ABOVE ? MIDDLE_SHEET : SMALL_SHEET;
}

void SetTextState(IDirect3DDevice8* device, IDirect3DTexture8* texture,
                  IDirect3DVertexBuffer8* letters)
{
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, STATE_OFF);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, STATE_ON);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, STATE_ON);
    device->SetRenderState(D3DRS_ALPHAREF, TEXT_ALPHA_REF);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_STENCILENABLE, STATE_OFF);
    device->SetRenderState(D3DRS_CLIPPING, STATE_ON);
    device->SetRenderState(D3DRS_EDGEANTIALIAS, STATE_OFF);
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetVertexShader(LETTER_FVF);
    device->SetPixelShader(0);
    device->SetStreamSource(0, letters, PD3D81FontObj::LETTER_STRIDE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
}

// A pen position truncated toward zero. The pen stays within a text's width of the 32-bit range,
// far inside 64 bits.
int64_t Truncated(float value)
{
    return static_cast<int64_t>(value);
}

void EndTextState(IDirect3DDevice8* device)
{
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, STATE_OFF);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, STATE_OFF);
}
} // namespace

PD3D81FontObj::PD3D81FontObj(const char* face, uint32_t size, uint32_t flags,
                             IDirect3DDevice8* device)
    : PFontObj(face, size, flags), m_device(device)
{
    try
    {
        BuildGlyphSheet();
    }
    catch (...)
    {
        // The destructor does not run for an object that was never made.
        if (m_texture != nullptr)
        {
            m_texture->Release();
        }
        throw;
    }
}

PD3D81FontObj::~PD3D81FontObj()
{
    if (m_texture != nullptr)
    {
        m_texture->Release();
    }
    if (m_letters != nullptr)
    {
        m_letters->Release();
    }
}

void PD3D81FontObj::BuildGlyphSheet()
{
    // A font asked for before the device exists has nowhere to keep its sheet.
    if (m_device == nullptr)
    {
        PTHROW("Couldn't create font texture");
    }
    const uint32_t size = GetHeight();
    const uint32_t planned = PlannedSheet(size);
    D3DCAPS8 caps{};
    const bool knownLimit = m_device->GetDeviceCaps(&caps) == D3D_OK && caps.MaxTextureWidth > 0;
    const uint32_t largest = knownLimit ? caps.MaxTextureWidth : planned;
    uint32_t side = planned;
    m_glyphScale = 1.0f;
    if (largest < planned)
    {
        m_glyphScale = static_cast<float>(largest) / static_cast<float>(planned);
        side = largest;
    }

    // The glyphs are drawn at the cell height times the glyph scale. When they do not fit, the
    // sheet grows up to the largest the device allows, and past that they are drawn smaller.
    const PString face = GetName();
    int height =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * m_glyphScale)));
    Cell cells[GLYPH_COUNT];
    for (;;)
    {
        GlyphCanvas canvas(face, height, GetFlags());
        if (!canvas.HasFont())
        {
            PTHROW("CreateFont() error");
        }
        SIZE extents[GLYPH_COUNT];
        for (uint32_t i = 0; i < GLYPH_COUNT; ++i)
        {
            extents[i] = canvas.Measure(static_cast<uint8_t>(FIRST_CHAR + i));
        }
        bool fits = LayOut(extents, side, cells);
        while (!fits && side < largest)
        {
            side = std::min(side * 2, largest);
            fits = LayOut(extents, side, cells);
        }
        if (!fits)
        {
            if (height <= 1)
            {
                PTHROW("Couldn't create font texture");
            }
            height =
                std::min(height - 1, static_cast<int>(static_cast<float>(height) * SHRINK_STEP));
            m_glyphScale = static_cast<float>(height) / static_cast<float>(size);
            continue;
        }

        if (m_device->CreateTexture(side, side, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED,
                                    &m_texture) != D3D_OK)
        {
            m_texture = nullptr;
            PTHROW("Couldn't create font texture");
        }
        m_textureWidth = side;
        m_textureHeight = side;
        if (!canvas.Attach(side))
        {
            PTHROW("Couldn't create font texture");
        }
        const float texels = static_cast<float>(side);
        for (uint32_t i = 0; i < GLYPH_COUNT; ++i)
        {
            const Cell& cell = cells[i];
            canvas.Draw(static_cast<uint8_t>(FIRST_CHAR + i), cell.x, cell.y);
            m_glyphs[i] =
                Glyph{static_cast<float>(cell.x) / texels, static_cast<float>(cell.y) / texels,
                      static_cast<float>(cell.x + cell.width) / texels,
                      static_cast<float>(cell.y + cell.height) / texels};
        }
        CopyCoverage(canvas.Pixels());
        return;
    }
}

void PD3D81FontObj::CopyCoverage(const uint8_t* pixels)
{
    D3DLOCKED_RECT locked{};
    if (m_texture->LockRect(0, &locked, nullptr, 0) != D3D_OK)
    {
        PTHROW("Couldn't create font texture");
    }
    for (uint32_t row = 0; row < m_textureHeight; ++row)
    {
        const uint8_t* const source = pixels + static_cast<size_t>(row) * m_textureWidth * 4;
        auto* const target = static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch;
        for (uint32_t texel = 0; texel < m_textureWidth; ++texel)
        {
            // The section is white on black: blue carries the coverage.
            const uint16_t value = SheetTexel(source[texel * 4]);
            std::memcpy(target + texel * sizeof value, &value, sizeof value);
        }
    }
    m_texture->UnlockRect(0);
}

uint16_t PD3D81FontObj::SheetTexel(uint8_t coverage)
{
    const auto alpha = static_cast<uint16_t>(coverage >> COVERAGE_TO_4BITS);
    return alpha > 0 ? static_cast<uint16_t>(alpha << ALPHA_SHIFT_4444 | WHITE_RGB_4444) : 0;
}

// Sizes divided by a glyph scale below 1 are whole numbers only up to rounding error, so whole
// pixels are taken by rounding; at scale 1 they are exact.
float PD3D81FontObj::LineHeight() const
{
    const Glyph& space = GetGlyph(SPACE);
    return (space.bottom - space.top) * static_cast<float>(m_textureHeight) / m_glyphScale;
}

RECT PD3D81FontObj::GetBoundingRect(const char* text)
{
    const float lineHeight = LineHeight();
    float height = lineHeight;
    float width = 0.0f;
    float lineWidth = 0.0f;
    for (const char* at = text != nullptr ? text : ""; *at != '\0'; ++at)
    {
        const auto c = static_cast<uint8_t>(*at);
        if (c == LINE_FEED)
        {
            lineWidth = 0.0f;
            height += lineHeight;
            continue;
        }
        if (c < FIRST_CHAR)
        {
            continue;
        }
        const Glyph& glyph = GetGlyph(c);
        lineWidth += (glyph.right - glyph.left) * static_cast<float>(m_textureWidth) / m_glyphScale;
        width = std::max(width, lineWidth);
    }
    return RECT{0, 0, static_cast<LONG>(std::lround(width)),
                static_cast<LONG>(std::lround(height))};
}

void PD3D81FontObj::DrawText(const char* text, int32_t x, int32_t y, const PRGBA& colour,
                             uint32_t /*reserved*/, uint32_t horizontalAlign,
                             uint32_t verticalAlign, float scaleX, float scaleY)
{
    SetTextState(m_device, m_texture, m_letters);
    const RECT extent = GetBoundingRect(text);
    const auto width = static_cast<float>(extent.right);
    const auto height = static_cast<float>(extent.bottom);
    // The pen moves in 64 bits: text placed near the end of the 32-bit range passes it.
    int64_t penX = x;
    int64_t penY = y;
    if (horizontalAlign == PFONT_HALIGN_RIGHT)
    {
        penX = Truncated(static_cast<float>(penX) - width);
    }
    else if (horizontalAlign == PFONT_HALIGN_CENTER)
    {
        penX = Truncated(static_cast<float>(penX) - width / 2.0f);
    }
    if (verticalAlign == PFONT_VALIGN_BOTTOM)
    {
        penY = Truncated(static_cast<float>(penY) - height);
    }
    else if (verticalAlign == PFONT_VALIGN_MIDDLE)
    {
        penY = Truncated(static_cast<float>(penY) - height / 2.0f);
    }
    const int64_t lineStart = penX;

    BYTE* data = nullptr;
    // Without the letters buffer (a reset that could not restore it) nothing can be drawn.
    if (m_letters == nullptr || m_letters->Lock(0, 0, &data, D3DLOCK_DISCARD) != D3D_OK)
    {
        EndTextState(m_device);
        return;
    }
    const uint32_t packed = PRSPackColor(colour);
    const float texelsWide = static_cast<float>(m_textureWidth) / m_glyphScale;
    const float texelsHigh = static_cast<float>(m_textureHeight) / m_glyphScale;
    uint32_t vertices = 0;
    for (const char* at = text != nullptr ? text : ""; *at != '\0'; ++at)
    {
        const auto c = static_cast<uint8_t>(*at);
        if (c == LINE_FEED)
        {
            penX = lineStart;
            penY += std::lround(LineHeight());
            continue;
        }
        if (c < FIRST_CHAR)
        {
            continue;
        }
        const Glyph& glyph = GetGlyph(c);
        const float w = (glyph.right - glyph.left) * scaleX * texelsWide;
        const float h = (glyph.bottom - glyph.top) * scaleY * texelsHigh;
        if (c != SPACE)
        {
            const float left = static_cast<float>(penX) - HALF_TEXEL;
            const float top = static_cast<float>(penY) - HALF_TEXEL;
            const LetterVertex quad[VERTICES_PER_LETTER] = {
                {left, top + h, LETTER_Z, LETTER_RHW, packed, glyph.left, glyph.bottom},
                {left, top, LETTER_Z, LETTER_RHW, packed, glyph.left, glyph.top},
                {left + w, top + h, LETTER_Z, LETTER_RHW, packed, glyph.right, glyph.bottom},
                {left + w, top, LETTER_Z, LETTER_RHW, packed, glyph.right, glyph.top},
                {left + w, top + h, LETTER_Z, LETTER_RHW, packed, glyph.right, glyph.bottom},
                {left, top, LETTER_Z, LETTER_RHW, packed, glyph.left, glyph.top},
            };
            std::memcpy(data + vertices * LETTER_STRIDE, quad, sizeof quad);
            vertices += VERTICES_PER_LETTER;
            if (vertices > FULL_BUFFER_VERTICES)
            {
                m_letters->Unlock();
                m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0,
                                        vertices / VERTICES_PER_LETTER * TRIANGLES_PER_LETTER);
                vertices = 0;
                if (m_letters->Lock(0, 0, &data, D3DLOCK_DISCARD) != D3D_OK)
                {
                    EndTextState(m_device);
                    return;
                }
            }
        }
        penX = Truncated(static_cast<float>(penX) + w);
    }
    m_letters->Unlock();
    if (vertices > 0)
    {
        m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0,
                                vertices / VERTICES_PER_LETTER * TRIANGLES_PER_LETTER);
    }
    EndTextState(m_device);
}

void PD3D81FontObj::Invalidate()
{
    if (m_letters == nullptr)
    {
        return;
    }
    // While the buffer is the stream source the device holds it, and a device reset refuses to
    // run while a default-pool buffer lives.
    IDirect3DVertexBuffer8* bound = nullptr;
    UINT stride = 0;
    if (m_device->GetStreamSource(0, &bound, &stride) == D3D_OK && bound != nullptr)
    {
        if (bound == m_letters)
        {
            m_device->SetStreamSource(0, nullptr, 0);
        }
        bound->Release();
    }
    m_letters->Release();
    m_letters = nullptr;
}

void PD3D81FontObj::Restore()
{
    Invalidate();
    if (m_device->CreateVertexBuffer(LETTER_BUFFER_BYTES, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0,
                                     D3DPOOL_DEFAULT, &m_letters) != D3D_OK)
    {
        m_letters = nullptr;
        PTHROW("Couldn't create vertex buffer for the letters");
    }
}
