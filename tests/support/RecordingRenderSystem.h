// A render system for tests that records every call with its arguments, keeps the state it was
// given and draws nothing. The texture manager, the immediate-mode renderer, the vertex buffers
// and the font objects it makes record into the same call log.
//
// The log holds one text per call, in order, written as Name(arguments): integers in decimal,
// floats in the shortest "%g" form, colours as (r, g, b, a), rectangles as (left, top, right,
// bottom), texts in double quotes, textures by name, matrices left out (read the state):
//   "SetBlendMode(1, 5, 6)", "DrawSprite((7, 15, 57, 40), 0, 0, 1, 1, (1, 1, 1, 1), 0)".
// The immediate-mode renderer logs SetVertexFormat, Begin, End and one "IM.Draw(type, vertices)"
// per flushed batch; its vertices go to the typed list `imDraws`, not to the log. Beside the log,
// typed records of sprites, texts and batches give the exact values.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Core/PColor.h"
#include "Core/PFont.h"
#include "Core/PIMRenderer.h"
#include "Core/PMatrix.h"
#include "Core/PRenderSystem.h"
#include "Core/PSkyBox.h"
#include "Core/PVector.h"
#include "Core/PVertexBuffer.h"

class PTexture;
class RecordingTextureMgr;

// The shared call log.
class RecordingLog
{
public:
    void Add(std::string call) { calls.push_back(std::move(call)); }
    // The calls whose name (the text before the parenthesis) is name, in order.
    std::vector<std::string> Named(const std::string& name) const;
    size_t Count(const std::string& name) const { return Named(name).size(); }
    void Clear() { calls.clear(); }

    std::vector<std::string> calls;
};

// Argument formatting of the log.
namespace rec
{
std::string Num(double value);
std::string Colour(const PRGBA& colour);
std::string Rect(const RECT& rect);
std::string Rect(const PRect& rect);
std::string Text(const char* text);
} // namespace rec

class RecordingRenderWindow : public PRenderWindow
{
public:
    void Setup(uint32_t width, uint32_t height, uint32_t bpp, int32_t windowed, uint32_t extra1,
               uint32_t extra2) override
    {
        StoreSetup(width, height, bpp, windowed, extra1, extra2);
    }
    HWND window = nullptr;
};

// One vertex as the immediate-mode renderer received it.
struct RecordedVertex
{
    PVector3 position;
    float rhw = 0.0f; // screen vertices only
    PVector3 normal;
    uint32_t colour = 0; // packed device colour
    float u = 0.0f;
    float v = 0.0f;
};

// One draw of the immediate-mode renderer (a batch or a part of one that was flushed).
struct RecordedBatch
{
    uint32_t type = 0;
    uint32_t format = 0;
    std::vector<RecordedVertex> vertices;
    uint32_t PrimitiveCount() const;
};

class RecordingIMRenderer : public PIMRenderer
{
public:
    RecordingIMRenderer(RecordingLog& log, std::vector<RecordedBatch>& draws)
        : m_log(log), m_draws(draws)
    {
    }

    void SetVertexFormat(uint32_t format) override;
    void Begin(uint32_t type) override;
    void End() override;
    void Vertex(const PVector3& pos) override;
    void Vertex2D(const PVector2& pos) override;
    void Normal(const PVector3& normal) override;
    void Color(const PRGBA& colour) override;
    void TexCoord(float u, float v) override;

private:
    void Commit();
    void Flush();

    RecordingLog& m_log;
    std::vector<RecordedBatch>& m_draws;
    uint32_t m_format = 0;
    bool m_open = false;
    RecordedBatch m_batch;
    RecordedVertex m_pending;
};

// A vertex buffer over plain memory, laid out as the format says. Writing outside Lock / Unlock or
// past the last vertex throws PException, as a device would refuse.
class RecordingVertexBuffer : public PVertexBuffer
{
public:
    explicit RecordingVertexBuffer(RecordingLog& log) : m_log(log) {}

    void Lock() override;
    void Unlock() override;
    int IsLocked() override { return m_locked ? 1 : 0; }
    void* GetData() override { return m_locked ? m_bytes.data() : nullptr; }
    uint32_t GetCount() override { return m_count; }
    uint32_t GetFormat() override { return m_format; }
    uint32_t GetStride() override { return PRSVertexStride(m_format); }
    int IsDynamic() override { return m_dynamic; }
    void Create(uint32_t count, uint32_t format, int dynamic) override;
    void Release() override;
    void Bind() override;
    void Vertex(const PVector3& pos) override;
    void Vertex2D(const PVector2& pos) override;
    void Normal(const PVector3& normal) override;
    void Color(const PRGBA& colour) override;
    void TexCoord(float u, float v) override;
    void NextVertex() override;

    // What the buffer holds, read back by vertex index (locked or not).
    bool HasStorage() const { return !m_bytes.empty(); }
    // Every vertex it holds, with the fields its format has.
    RecordedBatch Contents(uint32_t type) const;
    PVector3 PositionAt(uint32_t index) const;
    PVector3 NormalAt(uint32_t index) const;
    uint32_t ColourAt(uint32_t index) const;
    PVector2 TexCoordAt(uint32_t index) const;
    uint32_t WritePosition() const { return m_position; }

private:
    uint8_t* Field(int32_t offset, const char* what);
    const uint8_t* FieldAt(uint32_t index, int32_t offset) const;

    RecordingLog& m_log;
    std::vector<uint8_t> m_bytes;
    uint32_t m_count = 0;
    uint32_t m_format = 0;
    int m_dynamic = 0;
    bool m_locked = false;
    uint32_t m_position = 0; // the vertex being written
};

// One text as a font object was asked to draw it.
struct RecordedText
{
    std::string face;
    uint32_t height = 0;
    uint32_t flags = 0;
    std::string text;
    int32_t x = 0;
    int32_t y = 0;
    PRGBA colour;
    uint32_t horizontalAlign = 0;
    uint32_t verticalAlign = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

// Fixed metrics: every character is CharWidth(height) = height / 2 pixels wide (at least 1) and a
// text is height pixels high, so the bounding rectangle of n characters is (0, 0, n x width,
// height).
class RecordingFontObj : public PFontObj
{
public:
    RecordingFontObj(RecordingLog& log, std::vector<RecordedText>& texts, const char* face,
                     uint32_t size, uint32_t flags)
        : PFontObj(face, size, flags), m_log(log), m_texts(texts)
    {
    }

    void DrawText(const char* text, int32_t x, int32_t y, const PRGBA& colour, uint32_t reserved,
                  uint32_t horizontalAlign, uint32_t verticalAlign, float scaleX,
                  float scaleY) override;
    RECT GetBoundingRect(const char* text) override;

    static int32_t CharWidth(uint32_t height) { return height >= 2 ? height / 2 : 1; }

private:
    RecordingLog& m_log;
    std::vector<RecordedText>& m_texts;
};

// A recording font that reports its deletion through QelTestRecord ("font deleted"). Its code
// lives here rather than in a test plug-in, so a font deleted after the plug-in was unloaded
// still reports in the wrong place instead of jumping into unloaded code.
class LoggedFontObj : public RecordingFontObj
{
public:
    using RecordingFontObj::RecordingFontObj;
    ~LoggedFontObj() override;
};

// One DrawSprite call, with the texture bound at that moment.
struct RecordedSprite
{
    RECT dst{};
    float uMin = 0.0f;
    float vMin = 0.0f;
    float uMax = 0.0f;
    float vMax = 0.0f;
    PRGBA colour;
    uint32_t flags = 0;
    PTexture* texture = nullptr;
};

class RecordingRenderSystem : public PRenderSystem
{
public:
    RecordingRenderSystem() = default;
    // Deletes what it made while the log is still alive.
    ~RecordingRenderSystem() override;

    // The recording render system registered in the core, or null.
    static RecordingRenderSystem* FromCore();

    PRenderWindow* Init(HWND window, uint32_t width, uint32_t height, uint32_t bpp,
                        int32_t windowed, uint32_t extra1, uint32_t extra2) override;
    void Shutdown() override;
    void ChangeMode(PRenderWindow* window, uint32_t width, uint32_t height,
                    int32_t windowed) override;
    void GetInfo(PRenderSystemInfo& info) override;
    void DrawTriangle(const PVector2& a, const PVector2& b, const PVector2& c, const PRGBA& colourA,
                      const PRGBA& colourB, const PRGBA& colourC) override;
    void DrawSprite(const RECT& dst, float uMin, float vMin, float uMax, float vMax,
                    const PRGBA& colour, uint32_t flags) override;
    void DrawRect(const RECT& rect, const PRGBA& colour) override;
    void FillRect(const RECT& rect, const PRGBA& colour) override;
    PTextureMgr* CreateTextureMgr() override;
    PFontObj* CreateFont(const char* face, uint32_t size, uint32_t flags) override;
    void CreateIMRenderer() override;
    void BeginScene() override;
    void EndScene() override;
    void Present() override;
    void Clear(const PRGBA& colour) override;
    void SetAmbientLight(const PRGBA& colour) override;
    PRGBA GetAmbientLight() override;
    PVertexBuffer* CreateVertexBuffer() override;
    void SetViewport(const PRect& rect, int scaled) override;
    void SetTransform(uint32_t type, const PMatrix4& matrix) override;
    PMatrix4 GetTransform(uint32_t type) override;
    // Adding and modifying take the light's values, which clears its modified flag.
    void AddLight(PLight* light) override;
    void RemoveLight(PLight* light) override;
    void ModifyLight(PLight* light) override;
    void RemoveAllLights() override;
    void SetMaterial(PMaterial* material) override;
    void SetTextureStageState(uint32_t state, uint32_t value) override;
    void SetBlendMode(uint32_t op, uint32_t src, uint32_t dst) override;
    void SetRenderFlag(uint32_t flag, uint32_t value) override;
    uint32_t GetRenderFlag(uint32_t flag) override;
    void DrawPrimitive(uint32_t type, PVertexBuffer* buffer, uint32_t start,
                       uint32_t count) override;
    void SetFog(const PFogDesc& fog) override;
    void SetDefaultProjection() override;
    uint32_t GetAvailableTextureMem() override;

    // Sets the stored scale as Init does for a display of that size, without a window.
    void SetDisplaySize(uint32_t width, uint32_t height);
    // Scaling on and the scale of that display: what the application's start-up gives.
    void UseDisplay(uint32_t width, uint32_t height);
    // Creates the texture manager and the immediate-mode renderer when they are missing.
    void CreateDevices();
    RecordingTextureMgr* GetRecordingTextureMgr() const;

    // The device light slots, as many as the renderer plug-in has.
    static constexpr uint32_t LIGHT_SLOTS = 16;
    static constexpr uint32_t AVAILABLE_TEXTURE_MEM = 64u * 1024u * 1024u;

    // Fonts made from here on report their deletion through QelTestRecord.
    bool logFontDeletion = false;
    RecordingLog log;
    std::vector<RecordedSprite> sprites;
    std::vector<RecordedText> texts;
    std::vector<RecordedBatch> imDraws;
    // Every matrix SetTransform was given, in the order of the log's "SetTransform" calls.
    std::vector<PMatrix4> transformsSet;
    // What each DrawPrimitive with a buffer drew from: the buffer's vertices as they stood then,
    // in the order of those calls in the log.
    std::vector<RecordedBatch> primitiveDraws;

    // The state the calls left behind.
    RecordingRenderWindow window;
    PRect viewport;         // device pixels
    PMatrix4 transforms[3]; // world, view, projection
    std::map<uint32_t, uint32_t> renderFlags;
    std::map<uint32_t, uint32_t> textureStageStates;
    uint32_t blendOp = PRS_BLENDOP_ADD; // as the device uses them (out-of-range values made 1)
    uint32_t blendSrc = PRS_BLEND_ONE;
    uint32_t blendDst = PRS_BLEND_ZERO;
    PRGBA ambient = PRGBA::WHITE;
    PRGBA clearColour;
    PMaterial* material = nullptr;
    PFogDesc fog; // the last one set
    // The light in each device slot, null when free; a light added twice holds two slots.
    std::array<PLight*, LIGHT_SLOTS> lightSlots{};
    bool initialised = false;
    bool inScene = false;
    int shutdowns = 0;
};
