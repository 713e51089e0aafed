/*
 * Starts the renderer on an OpenGL backend in a window of its own, draws a fixed test screen and
 * saves the back buffer as a PNG. HeadlessRenderer registers a backend factory, makes the window
 * and starts the plug-in; Stop undoes this for the destructor and for a failed start.
 * DrawTestScreen goes through shapes, sprites, text and the 3D scene on that one render system, so
 * the helpers switch off blending, fog and lighting again for what follows. Read then copies the
 * pixels from the backend the factory made, and WritePng encodes and stores them.
 */
#include "RenderShot.h"

#include <cmath>
#include <cstdio>

#include "Core/PCore.h"
#include "Core/PException.h"
#include "Core/PFont.h"
#include "Core/PLight.h"
#include "Core/PMaterial.h"
#include "Core/PRenderSystem.h"
#include "Core/PSkyBox.h"
#include "Core/PTexture.h"
#include "Core/PVertexBuffer.h"
#include "PngEncode.h"
#include "d3d8/D3D8GLBackend.h"

// The renderer plug-in's entry points, linked in rather than loaded.
extern "C" void PStartPlugin();
extern "C" void PStopPlugin();

namespace rendershot
{
namespace
{
constexpr const char* kWindowClass = "QelRenderShot";
constexpr uint32_t kTextureSize = 64;
// Half an edge, so the cubes are 24 units wide and centred on their own origin.
constexpr float kCubeHalf = 12.0f;

// Turns a layout box from virtual units into pixels, cutting fractions off. At a scale of 1.5 in
// both directions, kFilled {40, 70, 240, 170} becomes {60, 105, 360, 255}.
RECT Scaled(PRenderSystem& system, const int32_t (&box)[4])
{
    const PVector2 scale = system.GetScale();
    return {static_cast<LONG>(box[0] * scale.x), static_cast<LONG>(box[1] * scale.y),
            static_cast<LONG>(box[2] * scale.x), static_cast<LONG>(box[3] * scale.y)};
}

// dx and dy are added after scaling, so they are pixels and the shift stays the same at every
// picture size.
RECT Moved(const RECT& rect, LONG dx, LONG dy)
{
    return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

} // namespace

PTexture* MakeSpriteTexture(PRenderSystem& system)
{
    PTexture* const texture =
        system.GetTextureMgr()->CreateTexture(kTextureSize, kTextureSize, PRS_FMT_A8R8G8B8, 1);
    if (texture == nullptr || texture->Lock(nullptr) == 0)
    {
        PTHROW("rendershot: Couldn't make the sprite texture");
    }
    uint8_t* const bits = static_cast<uint8_t*>(texture->GetData());
    // 31.5, midway between texels 31 and 32, which makes the circle symmetrical in an even-sized
    // texture.
    const float centre = (kTextureSize - 1) / 2.0f;
    for (uint32_t y = 0; y < kTextureSize; ++y)
    {
        // Rows are found by the pitch, which may be larger than the 64 * 4 = 256 bytes of pixels
        // in a row.
        uint32_t* const row = reinterpret_cast<uint32_t*>(bits + y * texture->GetPitch());
        for (uint32_t x = 0; x < kTextureSize; ++x)
        {
            const bool frame = x < 2 || y < 2 || x >= kTextureSize - 2 || y >= kTextureSize - 2;
            // Squares of 8 texels: at (8, 0) the sum is 1 and the texel teal, at (8, 8) it is 2
            // and the texel orange.
            const bool even = ((x / 8) + (y / 8)) % 2 == 0;
            const float distance = std::hypot(x - centre, y - centre);
            // Opaque in the frame and within 31.5 texels of the centre; the corners left over get
            // alpha 0x30, 48 of 255, so blending shows there.
            const uint32_t alpha = frame || distance < centre ? 0xFF000000 : 0x30000000;
            row[x] = frame ? 0xFFFFFFFF : alpha | (even ? 0xFF9020 : 0x20B0A0);
        }
    }
    texture->Unlock();
    return texture;
}

namespace
{
// A cube of 36 corners with face normals, as a static vertex buffer.
PVertexBuffer* MakeCube(PRenderSystem& system)
{
    // The caller owns the buffer; DrawScene deletes it after the last cube.
    PVertexBuffer* const cube = system.CreateVertexBuffer();
    cube->Create(36, PRS_VF_XYZ | PRS_VF_NORMAL, 0);
    cube->Lock();
    const PVector3 axes[3] = {PVector3(1, 0, 0), PVector3(0, 1, 0), PVector3(0, 0, 1)};
    for (int axis = 0; axis < 3; ++axis)
    {
        for (const float side : {-1.0f, 1.0f})
        {
            const PVector3 normal = axes[axis] * side;
            // The next two axes in cyclic order span the face. They don't flip with side, so
            // opposite faces wind in opposite directions relative to their normals; DrawScene sets
            // PRS_CULLING to 0, and with culling on one of each pair would disappear.
            const PVector3 u = axes[(axis + 1) % 3] * kCubeHalf;
            const PVector3 v = axes[(axis + 2) % 3] * kCubeHalf;
            const PVector3 centre = normal * kCubeHalf;
            const PVector3 corners[4] = {centre - u - v, centre + u - v, centre + u + v,
                                         centre - u + v};
            // Two triangles, 0-1-2 and 0-2-3, share the diagonal of the face. 3 axes * 2 sides * 6
            // corners make the 36 that Create was given.
            for (const int i : {0, 1, 2, 0, 2, 3})
            {
                // Each corner is repeated for every face it touches with that face's own normal,
                // so the cube is lit with hard edges.
                cube->Normal(normal);
                cube->Vertex(corners[i]);
            }
        }
    }
    cube->Unlock();
    return cube;
}

// Draws in overlapping order: the half-transparent blue must come after the red it covers, and the
// blended triangle after the opaque one.
void DrawShapes(PRenderSystem& system)
{
    system.FillRect(Scaled(system, layout::kFilled), PRGBA(0.85f, 0.15f, 0.15f, 1.0f));
    system.FillRect(Scaled(system, layout::kBlended), PRGBA(0.2f, 0.4f, 1.0f, 0.5f));
    system.DrawRect(Scaled(system, layout::kOutline), PRGBA::WHITE);
    system.DrawRect(Moved(Scaled(system, layout::kOutline), 4, 4), PRGBA(1.0f, 0.85f, 0.2f, 1.0f));
    const PVector2 scale = system.GetScale();
    // Triangle corners need the same scaling as the boxes, but stay floats and so aren't cut to
    // whole pixels.
    const auto at = [&](float x, float y) { return PVector2(x * scale.x, y * scale.y); };
    system.DrawTriangle(at(400, 70), at(620, 70), at(510, 230), PRGBA(1, 0, 0, 1),
                        PRGBA(0, 1, 0, 1), PRGBA(0, 0, 1, 1));
    system.SetRenderFlag(PRS_ALPHABLEND, 1);
    // Source times its alpha plus destination times the rest: white at alpha 0.5 over pure red
    // gives (1, 0.5, 0.5).
    system.SetBlendMode(PRS_BLENDOP_ADD, PRS_BLEND_SRCALPHA, PRS_BLEND_INVSRCALPHA);
    system.DrawTriangle(at(450, 130), at(660, 130), at(555, 250), PRGBA(1, 1, 1, 0.5f),
                        PRGBA(1, 1, 0, 0.5f), PRGBA(1, 1, 1, 0.1f));
    system.SetRenderFlag(PRS_ALPHABLEND, 0);
}

// Places the sprites relative to the first one, in pixels. At scale 1 that one covers 700 to 764
// across and 70 to 134 down, size is 64, and the enlarged one beside it spans 780 to 908 by 70 to
// 198.
void DrawSprites(PRenderSystem& system, PTexture* texture)
{
    system.GetTextureMgr()->SetTexture(texture);
    system.SetRenderFlag(PRS_ALPHABLEND, 1);
    system.SetBlendMode(PRS_BLENDOP_ADD, PRS_BLEND_SRCALPHA, PRS_BLEND_INVSRCALPHA);
    const RECT oneToOne = Scaled(system, layout::kSprite);
    const LONG size = oneToOne.right - oneToOne.left;
    system.DrawSprite(oneToOne, 0, 0, 1, 1, PRGBA::WHITE, 0);
    // Twice as large, filtered.
    system.DrawSprite({oneToOne.right + 16, oneToOne.top, oneToOne.right + 16 + 2 * size,
                       oneToOne.top + 2 * size},
                      0, 0, 1, 1, PRGBA::WHITE, 1);
    // Tinted green and half transparent, then only its top-left quarter, stretched.
    system.DrawSprite(Moved(oneToOne, 0, size + 16), 0, 0, 1, 1, PRGBA(0.5f, 1.0f, 0.5f, 0.5f), 0);
    // Texture coordinates up to 0.5 take the top-left quarter. At scale 1 the target is 700 to 844
    // by 294 to 358, so 32 x 32 texels are stretched to 144 x 64.
    system.DrawSprite({oneToOne.left, oneToOne.bottom + 2 * size + 32, oneToOne.right + size + 16,
                       oneToOne.bottom + 3 * size + 32},
                      0, 0, 0.5f, 0.5f, PRGBA::WHITE, 0);
    system.SetRenderFlag(PRS_ALPHABLEND, 0);
    // Unbound so that later drawing doesn't pick up the sprite texture.
    system.GetTextureMgr()->SetTexture(nullptr);
}

// Writes the lines downwards from kSmallText, moving y by hand after each: 290, 318, 366, 396,
// 440. The positions are passed in virtual units, without Scaled. A new line of text needs its own
// step in y and the right DefaultCharset before its SetFont.
void DrawText(PFontObjMgr& fonts)
{
    const PRGBA white = PRGBA::WHITE;
    const PRGBA gold(1.0f, 0.85f, 0.3f, 1.0f);
    const int32_t x = layout::kSmallText[0];
    int32_t y = layout::kSmallText[1];
    // Western fonts (the glyphs read as Windows-1252), then Cyrillic ones (Windows-1251): the
    // character set is taken when a font is made.
    PFontObjMgr::DefaultCharset = 0;
    fonts.SetFont("Arial", 16, 0);
    fonts.DrawTextA("Small text, 16: The quick brown fox jumps over the lazy dog 0123456789", x, y,
                    white, 0, 0, 0, 1.0f, 1.0f);
    y += 28;
    fonts.SetFont("Tahoma", 32, 1);
    // The literal is split after \xDF because a hex escape takes in every hex digit that follows,
    // and the next letter is an e.
    fonts.DrawTextA("Large bold, 32: Stra\xDF"
                    "e, Caf\xE9, \xC4\xD6\xDC \xE4\xF6\xFC",
                    x, y, gold, 0, 0, 0, 1.0f, 1.0f);
    y += 48;
    PFontObjMgr::DefaultCharset = 204;
    fonts.SetFont("Verdana", 18, 0);
    fonts.DrawTextA("Cyrillic, 18: \xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! "
                    "\xCE\xF1\xF2\xF0\xEE\xE2 \xE8 \xEA\xEE\xF0\xE0\xE1\xEB\xFC",
                    x, y, white, 0, 0, 0, 1.0f, 1.0f);
    y += 30;
    fonts.SetFont("Verdana", 30, 1);
    fonts.DrawTextA("\xC1\xEE\xEB\xFC\xF8\xEE\xE9 \xF8\xF0\xE8\xF4\xF2, 30", x, y, gold, 0, 0, 0,
                    1.0f, 1.0f);
    y += 44;
    // DefaultCharset is static and outlives this call, so it goes back to 0 for the last line and
    // for fonts made later.
    PFontObjMgr::DefaultCharset = 0;
    fonts.SetFont("Arial", 16, 0);
    fonts.DrawTextA("Two lines\nand centred text", 300, y, white, 0, 2, 0, 1.0f, 1.0f);
}

// Draws the lit, fogged cubes in their own viewport and then puts back the world transform, the
// full viewport and the fog, lighting and depth test flags. It runs last in the test screen, since
// it changes far more state than the 2D helpers.
void DrawScene(PRenderSystem& system)
{
    const int32_t(&box)[4] = layout::kScene;
    system.SetViewport(PRect(static_cast<float>(box[0]), static_cast<float>(box[1]),
                             static_cast<float>(box[2]), static_cast<float>(box[3])),
                       1);
    // Clearing reaches only the viewport: the scene's own sky.
    system.Clear(layout::kSky);
    system.SetDefaultProjection();
    PMatrix4 view;
    view.SetMatrixView(PVector3(0, 35, -90), PVector3(0, 0, 60), PVector3(0, 1, 0));
    system.SetTransform(PRS_VIEW, view);

    PLight sun("sun");
    sun.SetType(PLT_DIRECTIONAL);
    sun.SetDir(PVector3(0.5f, -0.6f, 0.62f));
    sun.SetDiffuse(PRGBA(1.0f, 0.95f, 0.85f, 1.0f));
    sun.SetAmbient(PRGBA(0.25f, 0.25f, 0.3f, 1.0f));
    sun.SetIntensity(1.0f);
    sun.SetEnable(1);
    // sun is a local whose address the system receives, so RemoveLight has to run before this
    // function returns.
    system.AddLight(&sun);
    PMaterial material(PRGBA(0.9f, 0.6f, 0.3f, 1.0f), PRGBA(0.9f, 0.6f, 0.3f, 1.0f),
                       PRGBA(0, 0, 0, 1), PRGBA(0.05f, 0.05f, 0.05f, 1.0f), 0.0f);
    system.SetMaterial(&material);
    // The fog has the same colour the viewport was cleared to, so distant cubes fade into the sky
    // instead of standing out against it.
    system.SetFog(PFogDesc(60.0f, 260.0f, 1.0f, layout::kSky));
    system.SetRenderFlag(PRS_FOG, 1);
    system.SetRenderFlag(PRS_LIGHTING, 1);
    system.SetRenderFlag(PRS_NORMALIZE, 1);
    system.SetRenderFlag(PRS_DEPTHTEST, 1);
    system.SetRenderFlag(PRS_DEPTHWRITE, 1);
    system.SetRenderFlag(PRS_CULLING, 0);

    PVertexBuffer* const cube = MakeCube(system);
    // Cubes further and further away, each turned a little more.
    for (int i = 0; i < 5; ++i)
    {
        PMatrix4 world;
        world.SetMatrixRotateY(0.5f + 0.3f * i);
        PMatrix4 tilt;
        tilt.SetMatrixRotateX(0.35f);
        PMatrix4 place;
        // Cube 0 stands at x -20, z 0 with a turn of 0.5 radians, cube 4 at x 68, z 200 with 1.7.
        // The translation is multiplied in last, after turn and tilt, so that each cube turns
        // about its own centre.
        place.SetMatrixTranslate(PVector3(-20.0f + 22.0f * i, 0.0f, 50.0f * i));
        world *= tilt;
        world *= place;
        system.SetTransform(PRS_WORLD, world);
        // 12 triangles use up the 36 corners MakeCube wrote.
        system.DrawPrimitive(PRS_TRIANGLELIST, cube, 0, 12);
    }
    delete cube;

    system.RemoveLight(&sun);
    system.SetTransform(PRS_WORLD, PMatrix4::IDENTITY);
    system.SetRenderFlag(PRS_FOG, 0);
    system.SetRenderFlag(PRS_LIGHTING, 0);
    system.SetRenderFlag(PRS_DEPTHTEST, 0);
    system.SetViewport(PRect(0, 0, VIRTUAL_SCREEN_WIDTH, VIRTUAL_SCREEN_HEIGHT), 1);
}
} // namespace

HeadlessRenderer::HeadlessRenderer(uint32_t width, uint32_t height)
{
    // Registered before the plug-in starts, so that the device made during start-up gets this
    // backend. The lambda keeps a shared reference in m_backend for Read, and it captures this,
    // which is why Stop must clear the factory.
    d3d8::SetBackendFactory(
        [this]
        {
            m_backend = std::make_shared<d3d8gl::Backend>();
            return m_backend;
        });
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass);
    m_window =
        CreateWindowExA(0, kWindowClass, "rendershot", WS_POPUP, 0, 0, static_cast<int>(width),
                        static_cast<int>(height), nullptr, nullptr, nullptr, nullptr);
    if (m_window == nullptr)
    {
        Stop();
        PTHROW("rendershot: Couldn't create the window");
    }
    PStartPlugin();
    PCore& core = PCore::GetInstance();
    m_system = core.GetRenderSystem();
    // A constructor that throws never has its destructor run, so what has been started is stopped
    // by hand before the exception goes on.
    try
    {
        m_system->EnableScaling(1);
        core.SetRenderWindow(m_system->Init(m_window, width, height, 32, 1, 0, 0));
        m_system->SetViewport(PRect(0, 0, VIRTUAL_SCREEN_WIDTH, VIRTUAL_SCREEN_HEIGHT), 1);
        m_system->CreateTextureMgr();
        m_system->CreateIMRenderer();
    }
    catch (...)
    {
        Stop();
        throw;
    }
}

HeadlessRenderer::~HeadlessRenderer()
{
    Stop();
}

// Ends in an order that matters: the device goes before the window it draws to, and the factory is
// cleared before the object it captured is gone.
void HeadlessRenderer::Stop()
{
    // As the engine ends: the core (fonts, the device) first, then the plug-in's object.
    PCore::Shutdown();
    PStopPlugin();
    m_system = nullptr;
    if (m_window != nullptr)
    {
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    // Comes after DestroyWindow, as a window class can't be unregistered while one of its windows
    // exists. It frees the name for the next HeadlessRenderer.
    UnregisterClassA(kWindowClass, nullptr);
    d3d8::SetBackendFactory({});
    m_backend.reset();
}

PFontObjMgr& HeadlessRenderer::Fonts() const
{
    return *PCore::GetInstance().GetFontObjMgr();
}

// Takes the size from the backend rather than from the constructor's arguments, so pixels and
// dimensions agree. Call it once drawing has ended.
Picture HeadlessRenderer::Read() const
{
    Picture picture;
    picture.width = m_backend->BackBufferWidth();
    picture.height = m_backend->BackBufferHeight();
    picture.pixels = m_backend->ReadPixels(0, 0, picture.width, picture.height);
    return picture;
}

// Each call makes a new sprite texture, which the texture manager owns. The clear relies on the
// full viewport that the constructor sets and DrawScene restores.
void DrawTestScreen(HeadlessRenderer& renderer)
{
    PRenderSystem& system = renderer.System();
    system.Clear(layout::kBackground);
    system.BeginScene();
    DrawShapes(system);
    DrawSprites(system, MakeSpriteTexture(system));
    DrawText(renderer.Fonts());
    DrawScene(system);
    system.EndScene();
}

namespace
{
// The PNG bytes of the picture; false when libpng fails.
bool Encode(const Picture& picture, std::string& out)
{
    std::vector<uint8_t> rgb;
    rgb.reserve(picture.pixels.size() * 3);
    for (const uint32_t pixel : picture.pixels)
    {
        // Drops alpha and orders the bytes red, green, blue: 0x80FF9020 becomes FF 90 20.
        rgb.push_back(static_cast<uint8_t>(pixel >> 16));
        rgb.push_back(static_cast<uint8_t>(pixel >> 8));
        rgb.push_back(static_cast<uint8_t>(pixel));
    }
    return pngencode::Encode(pngencode::Format(picture.width, picture.height), rgb, out);
}
} // namespace

bool WritePng(const Picture& picture, const std::string& path, std::string& error)
{
    // The product is taken in size_t, so large dimensions don't wrap in 32 bits and match a short
    // pixel vector by accident.
    if (picture.width == 0 || picture.height == 0 ||
        picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height)
    {
        error = "the picture is empty";
        return false;
    }
    std::string bytes;
    if (!Encode(picture, bytes))
    {
        error = "the picture cannot be encoded";
        return false;
    }
    // Written beside the target and renamed over it, so a failed run leaves no half file.
    const std::string temporary = path + ".tmp";
    std::FILE* const file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
    {
        error = "cannot open \"" + temporary + "\" for writing";
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered data may reach the disk only on closing, so a full disk can show up here after
    // fwrite succeeded. The file is closed even when the write failed.
    const bool closed = std::fclose(file) == 0;
    // The rename is tried only after a complete write and close; whichever step fails, the
    // temporary file is removed and a previous picture stays.
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        error = "cannot write \"" + path + "\"";
        return false;
    }
    return true;
}
} // namespace rendershot
