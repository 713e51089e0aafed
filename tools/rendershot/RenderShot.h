// The renderer plug-in started headless on the OpenGL device, the test screen it draws, and the
// PNG writer of the rendershot command. The benchmarks draw through the same start-up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/PColor.h"

class PFontObjMgr;
class PRenderSystem;
class PTexture;
class PVertexBuffer;
struct PlatWindow;

namespace d3d8gl
{
class Backend;
}

namespace rendershot
{
// A back buffer read back: 0xAARRGGBB values, rows from the top.
struct Picture
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The renderer plug-in's render system on an OpenGL device in a hidden window of width x height,
// started through the plug-in's entry as the engine starts it (scaling on, texture manager and
// immediate-mode renderer made). Throws PException when the device cannot be made. One at a time.
class HeadlessRenderer
{
public:
    HeadlessRenderer(uint32_t width, uint32_t height);
    ~HeadlessRenderer();
    HeadlessRenderer(const HeadlessRenderer&) = delete;
    HeadlessRenderer& operator=(const HeadlessRenderer&) = delete;

    PRenderSystem& System() const { return *m_system; }
    PFontObjMgr& Fonts() const;
    Picture Read() const;

private:
    void Stop();

    PlatWindow* m_window = nullptr;
    PRenderSystem* m_system = nullptr; // the plug-in's; it deletes it
    std::shared_ptr<d3d8gl::Backend> m_backend;
};

// Where the test screen puts things, in virtual units (1024 x 768), for checks.
namespace layout
{
constexpr int32_t kFilled[4] = {40, 70, 240, 170};    // opaque red
constexpr int32_t kBlended[4] = {140, 120, 340, 220}; // half-transparent blue over kFilled
constexpr int32_t kOutline[4] = {30, 60, 350, 230};   // white outline
constexpr int32_t kSprite[4] = {700, 70, 764, 134};   // the generated texture at 1:1
constexpr int32_t kScene[4] = {620, 380, 1000, 760};  // the 3D viewport, square
constexpr int32_t kSmallText[2] = {40, 290};
constexpr PRGBA kBackground(0.12f, 0.13f, 0.16f, 1.0f);
constexpr PRGBA kSky(0.55f, 0.65f, 0.80f, 1.0f);
} // namespace layout

// A 64 x 64 dynamic texture: a checkerboard of orange and teal in a white frame, faint outside a
// circle. The texture manager owns it.
PTexture* MakeSpriteTexture(PRenderSystem& system);

// The test screen: filled, blended and outlined rectangles, shaded and blended triangles, sprites
// of a generated texture at 1:1, enlarged, tinted and cut, text in two sizes in both character
// sets, and lit cubes fading into fog in a viewport of their own.
void DrawTestScreen(HeadlessRenderer& renderer);

// Writes the picture as an 8-bit RGB PNG. False, with the reason, when it cannot.
bool WritePng(const Picture& picture, const std::string& path, std::string& error);
} // namespace rendershot
