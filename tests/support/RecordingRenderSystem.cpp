/*
 * Turns render calls into lines of text in one log and keeps the arguments of draws and state
 * changes in structures that tests can read. The render system hands its log to the texture
 * manager, immediate-mode renderer, vertex buffers and fonts it makes, so their calls and its own
 * can be read as one sequence. Most calls write their line before they check anything, so a
 * refused call still shows up. Vertices are built up by attribute calls and finished by a position
 * call, both in the immediate-mode renderer and in a locked vertex buffer.
 */
#include "support/RecordingRenderSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Core/PCore.h"
#include "Core/PException.h"
#include "Core/PLight.h"
#include "Core/PMaterial.h"
#include "Core/PSkyBox.h"
#include "support/RecordingTexture.h"
#include "support/TestLog.h"

namespace rec
{
// %g keeps six significant digits and drops trailing zeros: 1.0 gives "1", 0.5 gives "0.5" and
// 1234567 gives "1.23457e+06". Values that differ only beyond the sixth digit therefore log alike.
std::string Num(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string Colour(const PRGBA& colour)
{
    return "(" + Num(colour.r) + ", " + Num(colour.g) + ", " + Num(colour.b) + ", " +
           Num(colour.a) + ")";
}

std::string Rect(const RECT& rect)
{
    return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " +
           std::to_string(rect.right) + ", " + std::to_string(rect.bottom) + ")";
}

std::string Rect(const PRect& rect)
{
    return "(" + Num(rect.x1) + ", " + Num(rect.y1) + ", " + Num(rect.x2) + ", " + Num(rect.y2) +
           ")";
}

// A null text logs as "" just as an empty one does, and quotes inside the text are not escaped.
std::string Text(const char* text)
{
    return "\"" + std::string(text == nullptr ? "" : text) + "\"";
}
} // namespace rec

namespace
{
std::string U(uint32_t value)
{
    return std::to_string(value);
}

// Named relies on this form: the bracket follows the name with nothing between, even when there
// are no arguments.
std::string Call(const char* name, const std::string& arguments = "")
{
    return std::string(name) + "(" + arguments + ")";
}
} // namespace

// The name must be followed at once by the bracket, so "Draw" does not find "DrawRect(...)". The
// calls come back in the order they were made.
std::vector<std::string> RecordingLog::Named(const std::string& name) const
{
    std::vector<std::string> found;
    for (const std::string& call : calls)
    {
        if (call.compare(0, name.size(), name) == 0 && call.size() > name.size() &&
            call[name.size()] == '(')
        {
            found.push_back(call);
        }
    }
    return found;
}

uint32_t RecordedBatch::PrimitiveCount() const
{
    return PRSPrimitiveCount(type, static_cast<uint32_t>(vertices.size()));
}

// Begin copies the format into its batch, so a change made between Begin and End counts from the
// next Begin only.
void RecordingIMRenderer::SetVertexFormat(uint32_t format)
{
    m_log.Add(Call("IM.SetVertexFormat", U(format)));
    m_format = format;
}

// Starts from nothing: vertices left in the batch and attributes set before Begin are dropped.
void RecordingIMRenderer::Begin(uint32_t type)
{
    m_log.Add(Call("IM.Begin", U(type)));
    m_open = true;
    m_batch = RecordedBatch{type, m_format, {}};
    m_pending = RecordedVertex{};
}

// The IM.End line comes before the IM.Draw line of the last vertices, because Flush writes the
// latter.
void RecordingIMRenderer::End()
{
    m_log.Add(Call("IM.End"));
    Flush();
    m_open = false;
}

// The position completes a vertex, so its normal, colour and texture pair have to be given first.
void RecordingIMRenderer::Vertex(const PVector3& pos)
{
    m_pending.position = pos;
    Commit();
}

// Screen vertices all get the same depth and rhw; only x and y come from the caller.
void RecordingIMRenderer::Vertex2D(const PVector2& pos)
{
    m_pending.position = PVector3(pos.x, pos.y, PRS_SCREEN_Z);
    m_pending.rhw = PRS_SCREEN_RHW;
    Commit();
}

void RecordingIMRenderer::Normal(const PVector3& normal)
{
    m_pending.normal = normal;
}

// Held packed in 32 bits, as a vertex buffer stores it, so colours from both paths compare
// directly.
void RecordingIMRenderer::Color(const PRGBA& colour)
{
    m_pending.colour = PRSPackColor(colour);
}

void RecordingIMRenderer::TexCoord(float u, float v)
{
    m_pending.u = u;
    m_pending.v = v;
}

// Moves the pending vertex into the batch; Vertex and Vertex2D both end here.
void RecordingIMRenderer::Commit()
{
    if (!m_open)
    {
        PTHROW("Vertex outside Begin and End");
    }
    m_batch.vertices.push_back(m_pending);
    // Attributes do not carry over: a vertex given without a colour gets the default one, not that
    // of the vertex before.
    m_pending = RecordedVertex{};
    // Flushing in mid-batch keeps the type and format, so one Begin and End pair can leave several
    // IM.Draw lines and several recorded batches.
    if (IsFlushPoint(static_cast<uint32_t>(m_batch.vertices.size())))
    {
        Flush();
    }
}

// Draws what is pending, as a device does when its buffer fills and at End.
void RecordingIMRenderer::Flush()
{
    // Vertices too few for one primitive leave neither a line nor a batch.
    if (m_batch.PrimitiveCount() > 0)
    {
        m_log.Add(Call("IM.Draw",
                       U(m_batch.type) + ", " + U(static_cast<uint32_t>(m_batch.vertices.size()))));
        m_draws.push_back(m_batch);
    }
    // Cleared whether or not they were drawn, so leftover vertices never reach the next batch.
    m_batch.vertices.clear();
}

// A count of zero is logged but leaves earlier storage and format as they were. Otherwise the
// storage is count times the format's stride, all zero: 4 vertices of 32 bytes take 128 bytes.
void RecordingVertexBuffer::Create(uint32_t count, uint32_t format, int dynamic)
{
    m_log.Add(Call("VB.Create", U(count) + ", " + U(format) + ", " + std::to_string(dynamic)));
    if (count == 0)
    {
        return;
    }
    m_count = count;
    m_format = format;
    m_dynamic = dynamic;
    m_bytes.assign(static_cast<size_t>(count) * PRSVertexStride(format), 0);
}

// Empty storage is what Lock and Bind test for, so both throw after this until Create is called
// again. The format stays.
void RecordingVertexBuffer::Release()
{
    m_log.Add(Call("VB.Release"));
    m_bytes.clear();
    m_count = 0;
    m_locked = false;
}

// Each lock starts again at vertex 0 and keeps the old bytes, so fields that are not rewritten
// hold their earlier values.
void RecordingVertexBuffer::Lock()
{
    m_log.Add(Call("VB.Lock"));
    if (m_bytes.empty())
    {
        PTHROW("Vertex buffer has no storage to lock");
    }
    m_locked = true;
    m_position = 0;
}

void RecordingVertexBuffer::Unlock()
{
    m_log.Add(Call("VB.Unlock"));
    if (!m_locked)
    {
        PTHROW("Vertex buffer is not locked");
    }
    m_locked = false;
}

// Binding does not need the buffer to be unlocked, only to have storage.
void RecordingVertexBuffer::Bind()
{
    m_log.Add(Call("VB.Bind", U(GetStride()) + ", " + U(m_format)));
    if (m_bytes.empty())
    {
        PTHROW("Vertex buffer has no storage to bind");
    }
}

// Address of one field in the vertex being written, after checking the lock, the position and the
// format, in that order. A negative offset means the format lacks the field. With a stride of 24,
// vertex 2 and offset 12 give byte 2 * 24 + 12 = 60. The position is not moved here; the callers
// do that.
uint8_t* RecordingVertexBuffer::Field(int32_t offset, const char* what)
{
    if (!m_locked)
    {
        PTHROW("Vertex buffer written while not locked");
    }
    if (m_position >= m_count)
    {
        PTHROW("Vertex buffer written past its last vertex");
    }
    if (offset < 0)
    {
        PString message;
        message.Format("Vertex format %u has no %s", m_format, what);
        PTHROW(message);
    }
    return m_bytes.data() + static_cast<size_t>(m_position) * GetStride() + offset;
}

// The reading counterpart of Field: it takes any vertex by its index and needs no lock.
const uint8_t* RecordingVertexBuffer::FieldAt(uint32_t index, int32_t offset) const
{
    if (index >= m_count || offset < 0)
    {
        PTHROW("No such vertex field");
    }
    return m_bytes.data() + static_cast<size_t>(index) * PRSVertexStride(m_format) + offset;
}

// Writes the position and moves on to the next vertex, so the other attributes of this vertex must
// be written before it.
void RecordingVertexBuffer::Vertex(const PVector3& pos)
{
    const float xyz[3] = {pos.x, pos.y, pos.z};
    std::memcpy(Field(PVertexLayout(m_format).position, "position"), xyz, sizeof xyz);
    ++m_position;
}

void RecordingVertexBuffer::Vertex2D(const PVector2& pos)
{
    // Four floats are written below. In a format whose position has only three, the fourth would
    // run into the next field.
    if ((m_format & PRS_VF_XYZRHW) == 0)
    {
        PTHROW("Screen vertex in a buffer without screen positions");
    }
    const float xyzw[4] = {pos.x, pos.y, PRS_SCREEN_Z, PRS_SCREEN_RHW};
    std::memcpy(Field(PVertexLayout(m_format).position, "position"), xyzw, sizeof xyzw);
    ++m_position;
}

// Goes into the current vertex without moving on, as Color and TexCoord do.
void RecordingVertexBuffer::Normal(const PVector3& normal)
{
    const float xyz[3] = {normal.x, normal.y, normal.z};
    std::memcpy(Field(PVertexLayout(m_format).normal, "normal"), xyz, sizeof xyz);
}

void RecordingVertexBuffer::Color(const PRGBA& colour)
{
    const uint32_t packed = PRSPackColor(colour);
    std::memcpy(Field(PVertexLayout(m_format).diffuse, "colour"), &packed, sizeof packed);
}

void RecordingVertexBuffer::TexCoord(float u, float v)
{
    const float uv[2] = {u, v};
    std::memcpy(Field(PVertexLayout(m_format).texCoord, "texture pair"), uv, sizeof uv);
}

// Field is called for its checks alone: offset 0 passes in any format, leaving the lock and the
// position to be tested. The vertex stepped over keeps the bytes it had.
void RecordingVertexBuffer::NextVertex()
{
    Field(0, "vertex");
    ++m_position;
}

// Throws through FieldAt when the index or the field does not exist. The bytes are copied out
// because they are stored as plain uint8_t, not as floats.
PVector3 RecordingVertexBuffer::PositionAt(uint32_t index) const
{
    float xyz[3];
    std::memcpy(xyz, FieldAt(index, PVertexLayout(m_format).position), sizeof xyz);
    return PVector3(xyz[0], xyz[1], xyz[2]);
}

PVector3 RecordingVertexBuffer::NormalAt(uint32_t index) const
{
    float xyz[3];
    std::memcpy(xyz, FieldAt(index, PVertexLayout(m_format).normal), sizeof xyz);
    return PVector3(xyz[0], xyz[1], xyz[2]);
}

uint32_t RecordingVertexBuffer::ColourAt(uint32_t index) const
{
    uint32_t packed;
    std::memcpy(&packed, FieldAt(index, PVertexLayout(m_format).diffuse), sizeof packed);
    return packed;
}

PVector2 RecordingVertexBuffer::TexCoordAt(uint32_t index) const
{
    float uv[2];
    std::memcpy(uv, FieldAt(index, PVertexLayout(m_format).texCoord), sizeof uv);
    return PVector2(uv[0], uv[1]);
}

// Copies the whole buffer, including vertices nobody wrote, which are still zero after Create. The
// copy does not change when the buffer is rewritten later. A buffer without storage gives a batch
// with no vertices.
RecordedBatch RecordingVertexBuffer::Contents(uint32_t type) const
{
    RecordedBatch batch{type, m_format, {}};
    if (m_bytes.empty())
    {
        return batch;
    }
    const PVertexLayout layout(m_format);
    for (uint32_t i = 0; i < m_count; ++i)
    {
        RecordedVertex vertex;
        // Fields the format lacks are asked about first, since the readers would throw for them;
        // they get neutral values instead.
        vertex.position = layout.position >= 0 ? PositionAt(i) : PVector3();
        vertex.normal = layout.normal >= 0 ? NormalAt(i) : PVector3();
        vertex.colour = layout.diffuse >= 0 ? ColourAt(i) : 0;
        const PVector2 uv = layout.texCoord >= 0 ? TexCoordAt(i) : PVector2();
        vertex.u = uv.x;
        vertex.v = uv.y;
        batch.vertices.push_back(vertex);
    }
    return batch;
}

// Leaves a log line and a structure, which differ slightly: the reserved argument is only in the
// line, the font's flags only in the structure. The structure holds its own copies of the name and
// text, so it can be read after the font is deleted.
void RecordingFontObj::DrawText(const char* text, int32_t x, int32_t y, const PRGBA& colour,
                                uint32_t reserved, uint32_t horizontalAlign, uint32_t verticalAlign,
                                float scaleX, float scaleY)
{
    m_log.Add(Call("Font.DrawText",
                   rec::Text(GetName()) + ", " + U(GetHeight()) + ", " + rec::Text(text) + ", " +
                       std::to_string(x) + ", " + std::to_string(y) + ", " + rec::Colour(colour) +
                       ", " + U(reserved) + ", " + U(horizontalAlign) + ", " + U(verticalAlign) +
                       ", " + rec::Num(scaleX) + ", " + rec::Num(scaleY)));
    m_texts.push_back(RecordedText{std::string(GetName()), GetHeight(), GetFlags(),
                                   text == nullptr ? "" : text, x, y, colour, horizontalAlign,
                                   verticalAlign, scaleX, scaleY});
}

// Reported through QelTestRecord and not in the render log, which this destructor does not touch.
LoggedFontObj::~LoggedFontObj()
{
    QelTestRecord("font deleted");
}

// Each byte counts as one character of fixed width, line breaks included: "abcd" at a character
// width of 8 is 32 wide. Null or empty text is 0 wide but still has the font's full height.
RECT RecordingFontObj::GetBoundingRect(const char* text)
{
    const size_t length = text == nullptr ? 0 : std::strlen(text);
    return RECT{0, 0, static_cast<LONG>(length) * CharWidth(GetHeight()),
                static_cast<LONG>(GetHeight())};
}

// Both objects are owned here. The pointers are cleared so that nothing running later in the
// destruction finds a deleted object.
RecordingRenderSystem::~RecordingRenderSystem()
{
    delete m_textureMgr;
    m_textureMgr = nullptr;
    delete m_imRenderer;
    m_imRenderer = nullptr;
}

// Null when there is no core, and also when the core has no render system or one of another class.
// Asks the singleton pointer itself, so the missing core is seen as such.
RecordingRenderSystem* RecordingRenderSystem::FromCore()
{
    if (PCore::singleton == nullptr)
    {
        return nullptr;
    }
    return dynamic_cast<RecordingRenderSystem*>(PCore::singleton->GetRenderSystem());
}

// The cast comes before the division so that the ratio keeps its fraction. A display twice the
// virtual screen's size in both directions gives a scale of (2, 2).
void RecordingRenderSystem::SetDisplaySize(uint32_t width, uint32_t height)
{
    m_scale = PVector2(static_cast<float>(width) / VIRTUAL_SCREEN_WIDTH,
                       static_cast<float>(height) / VIRTUAL_SCREEN_HEIGHT);
}

// Gives a test the scaling of a display without an Init call or its log line.
void RecordingRenderSystem::UseDisplay(uint32_t width, uint32_t height)
{
    EnableScaling(1);
    SetDisplaySize(width, height);
}

// Makes only what is missing and logs nothing, so a fixture's setup does not show in the log.
// CreateTextureMgr and CreateIMRenderer, by contrast, log themselves and replace what is there.
void RecordingRenderSystem::CreateDevices()
{
    if (m_textureMgr == nullptr)
    {
        m_textureMgr = new RecordingTextureMgr(log);
    }
    if (m_imRenderer == nullptr)
    {
        m_imRenderer = new RecordingIMRenderer(log, imDraws);
    }
}

// The static cast holds because every manager assigned in this class is a RecordingTextureMgr; a
// null pointer stays null.
RecordingTextureMgr* RecordingRenderSystem::GetRecordingTextureMgr() const
{
    return static_cast<RecordingTextureMgr*>(m_textureMgr);
}

// Returns a member, which the caller must not delete. The scale follows the new size at once.
PRenderWindow* RecordingRenderSystem::Init(HWND handle, uint32_t width, uint32_t height,
                                           uint32_t bpp, int32_t windowed, uint32_t extra1,
                                           uint32_t extra2)
{
    log.Add(Call("Init", U(width) + ", " + U(height) + ", " + U(bpp) + ", " +
                             std::to_string(windowed) + ", " + U(extra1) + ", " + U(extra2)));
    window.Setup(width, height, bpp, windowed, extra1, extra2);
    window.window = handle;
    SetDisplaySize(width, height);
    initialised = true;
    return &window;
}

// Only counts the call and clears the flag; recordings, devices and state stay readable
// afterwards.
void RecordingRenderSystem::Shutdown()
{
    log.Add(Call("Shutdown"));
    ++shutdowns;
    initialised = false;
}

void RecordingRenderSystem::ChangeMode(PRenderWindow* target, uint32_t width, uint32_t height,
                                       int32_t windowed)
{
    log.Add(Call("ChangeMode", U(width) + ", " + U(height) + ", " + std::to_string(windowed)));
    // A window that is not this system's own is left alone, yet the scale below still follows the
    // requested size.
    if (target == &window)
    {
        window.SetMode(width, height, windowed);
    }
    // A zero size would turn the scale to zero and collapse every scaled coordinate, so the
    // previous scale is kept.
    if (width == 0 || height == 0)
    {
        return;
    }
    SetDisplaySize(width, height);
}

void RecordingRenderSystem::GetInfo(PRenderSystemInfo& info)
{
    log.Add(Call("GetInfo"));
    info.driverName = "Recording";
    info.description = "Recording render system for tests";
    // The first pair names its type so that the plain braces after it can be converted to the same
    // one.
    for (const auto& [width, height] : {std::pair{800u, 600u}, {1024u, 768u}, {1280u, 1024u}})
    {
        info.modes.Add(new PRenderSystemMode{width, height, 32, 1});
    }
}

void RecordingRenderSystem::DrawTriangle(const PVector2& a, const PVector2& b, const PVector2& c,
                                         const PRGBA& colourA, const PRGBA& colourB,
                                         const PRGBA& colourC)
{
    log.Add(Call("DrawTriangle", "(" + rec::Num(a.x) + ", " + rec::Num(a.y) + "), (" +
                                     rec::Num(b.x) + ", " + rec::Num(b.y) + "), (" + rec::Num(c.x) +
                                     ", " + rec::Num(c.y) + "), " + rec::Colour(colourA) + ", " +
                                     rec::Colour(colourB) + ", " + rec::Colour(colourC)));
}

void RecordingRenderSystem::DrawSprite(const RECT& dst, float uMin, float vMin, float uMax,
                                       float vMax, const PRGBA& colour, uint32_t flags)
{
    log.Add(Call("DrawSprite", rec::Rect(dst) + ", " + rec::Num(uMin) + ", " + rec::Num(vMin) +
                                   ", " + rec::Num(uMax) + ", " + rec::Num(vMax) + ", " +
                                   rec::Colour(colour) + ", " + U(flags)));
    // The texture bound at this moment is noted with the sprite, since a later bind would hide
    // which one it was drawn with. It is null without a texture manager.
    PTexture* const bound =
        GetRecordingTextureMgr() != nullptr ? GetRecordingTextureMgr()->GetBound() : nullptr;
    sprites.push_back(RecordedSprite{dst, uMin, vMin, uMax, vMax, colour, flags, bound});
}

void RecordingRenderSystem::DrawRect(const RECT& rect, const PRGBA& colour)
{
    log.Add(Call("DrawRect", rec::Rect(rect) + ", " + rec::Colour(colour)));
}

void RecordingRenderSystem::FillRect(const RECT& rect, const PRGBA& colour)
{
    log.Add(Call("FillRect", rec::Rect(rect) + ", " + rec::Colour(colour)));
}

// The previous manager is deleted, so pointers to it end here. The new one remains owned by this
// object although it is returned.
PTextureMgr* RecordingRenderSystem::CreateTextureMgr()
{
    log.Add(Call("CreateTextureMgr"));
    delete m_textureMgr;
    m_textureMgr = new RecordingTextureMgr(log);
    return m_textureMgr;
}

PFontObj* RecordingRenderSystem::CreateFont(const char* face, uint32_t size, uint32_t flags)
{
    log.Add(Call("CreateFont", rec::Text(face) + ", " + U(size) + ", " + U(flags)));
    // Read when the font is made: setting it later does not affect fonts that already exist.
    if (logFontDeletion)
    {
        return new LoggedFontObj(log, texts, face, size, flags);
    }
    return new RecordingFontObj(log, texts, face, size, flags);
}

// Replaces the renderer, but earlier draws remain in imDraws, which belongs to this object.
void RecordingRenderSystem::CreateIMRenderer()
{
    log.Add(Call("CreateIMRenderer"));
    delete m_imRenderer;
    m_imRenderer = new RecordingIMRenderer(log, imDraws);
}

void RecordingRenderSystem::BeginScene()
{
    log.Add(Call("BeginScene"));
    inScene = true;
}

void RecordingRenderSystem::EndScene()
{
    log.Add(Call("EndScene"));
    inScene = false;
}

void RecordingRenderSystem::Present()
{
    log.Add(Call("Present"));
}

void RecordingRenderSystem::Clear(const PRGBA& colour)
{
    log.Add(Call("Clear", rec::Colour(colour)));
    clearColour = colour;
}

void RecordingRenderSystem::SetAmbientLight(const PRGBA& colour)
{
    log.Add(Call("SetAmbientLight", rec::Colour(colour)));
    ambient = colour;
}

// Queries are logged too, so a test comparing the whole log has to expect them.
PRGBA RecordingRenderSystem::GetAmbientLight()
{
    log.Add(Call("GetAmbientLight"));
    return ambient;
}

// No pointer is kept here, so releasing the buffer is up to the caller.
PVertexBuffer* RecordingRenderSystem::CreateVertexBuffer()
{
    log.Add(Call("CreateVertexBuffer"));
    return new RecordingVertexBuffer(log);
}

void RecordingRenderSystem::SetViewport(const PRect& rect, int scaled)
{
    log.Add(Call("SetViewport", rec::Rect(rect) + ", " + std::to_string(scaled)));
    // An empty rectangle is logged but leaves the recorded viewport as it was.
    if (rect.IsEmpty())
    {
        return;
    }
    PRect device = rect;
    // The viewport is recorded in device pixels: at a scale of (2, 2), the scaled rectangle (10,
    // 20, 110, 120) becomes (20, 40, 220, 240). An unscaled one is taken as it stands.
    if (scaled != 0)
    {
        const PVector2 scale = GetScale();
        device = PRect(rect.x1 * scale.x, rect.y1 * scale.y, rect.x2 * scale.x, rect.y2 * scale.y);
    }
    viewport = device;
}

// The line names only the type; the matrix itself goes to transformsSet, which keeps every one in
// order.
void RecordingRenderSystem::SetTransform(uint32_t type, const PMatrix4& matrix)
{
    log.Add(Call("SetTransform", U(type)));
    transformsSet.push_back(matrix);
    // There are slots for types 0 to 2 only. Other types are still logged and listed, and
    // GetTransform answers identity for them.
    if (type < 3)
    {
        transforms[type] = matrix;
    }
}

PMatrix4 RecordingRenderSystem::GetTransform(uint32_t type)
{
    log.Add(Call("GetTransform", U(type)));
    return type < 3 ? transforms[type] : PMatrix4::IDENTITY;
}

// Takes the first empty slot, so a gap is filled again: with lights in 0, 1 and 2, removing the
// second makes the next one go to 1. When all are taken, the line without a slot number marks the
// failure before the throw.
void RecordingRenderSystem::AddLight(PLight* light)
{
    const auto free = std::find(lightSlots.begin(), lightSlots.end(), nullptr);
    if (free == lightSlots.end())
    {
        log.Add(Call("AddLight"));
        PTHROW("AddLight(): There are no free light slots");
    }
    *free = light;
    // A null light gets this far and is logged with a slot number, but the slot stays free because
    // null is what marks it so.
    if (light != nullptr)
    {
        light->ClearModified();
    }
    log.Add(Call("AddLight", U(static_cast<uint32_t>(free - lightSlots.begin()))));
}

void RecordingRenderSystem::RemoveLight(PLight* light)
{
    const auto held = std::find(lightSlots.begin(), lightSlots.end(), light);
    // Null has to be excluded by itself, as the search for it finds a free slot. An unknown light
    // is logged without a slot and otherwise ignored, whereas ModifyLight throws.
    if (held == lightSlots.end() || light == nullptr)
    {
        log.Add(Call("RemoveLight"));
        return;
    }
    *held = nullptr;
    log.Add(Call("RemoveLight", U(static_cast<uint32_t>(held - lightSlots.begin()))));
}

void RecordingRenderSystem::ModifyLight(PLight* light)
{
    const auto held = std::find(lightSlots.begin(), lightSlots.end(), light);
    if (held == lightSlots.end() || light == nullptr)
    {
        log.Add(Call("ModifyLight"));
        PTHROW("ModifyLight(): Couldn't locate specified light");
    }
    // The light's changes count as taken over from here on, as they do after AddLight.
    light->ClearModified();
    log.Add(Call("ModifyLight", U(static_cast<uint32_t>(held - lightSlots.begin()))));
}

void RecordingRenderSystem::RemoveAllLights()
{
    log.Add(Call("RemoveAllLights"));
    lightSlots.fill(nullptr);
}

// Keeps the pointer, not a copy, so the material must outlive any later look at it.
void RecordingRenderSystem::SetMaterial(PMaterial* newMaterial)
{
    log.Add(Call("SetMaterial", rec::Text(newMaterial == nullptr ? "" : newMaterial->GetName())));
    material = newMaterial;
}

void RecordingRenderSystem::SetTextureStageState(uint32_t state, uint32_t value)
{
    log.Add(Call("SetTextureStageState", U(state) + ", " + U(value)));
    textureStageStates[state] = value;
}

void RecordingRenderSystem::SetBlendMode(uint32_t op, uint32_t src, uint32_t dst)
{
    log.Add(Call("SetBlendMode", U(op) + ", " + U(src) + ", " + U(dst)));
    // The log shows the values as asked for, while the fields hold what the validation functions
    // made of them.
    blendOp = ValidBlendOp(op);
    blendSrc = ValidBlendFactor(src);
    blendDst = ValidBlendFactor(dst);
}

void RecordingRenderSystem::SetRenderFlag(uint32_t flag, uint32_t value)
{
    log.Add(Call("SetRenderFlag", U(flag) + ", " + U(value)));
    renderFlags[flag] = value;
}

uint32_t RecordingRenderSystem::GetRenderFlag(uint32_t flag)
{
    log.Add(Call("GetRenderFlag", U(flag)));
    // Looked up without the index operator, so that reading a flag nobody set answers 0 and adds
    // no entry.
    const auto found = renderFlags.find(flag);
    return found == renderFlags.end() ? 0 : found->second;
}

// The recorded batch is the whole buffer as it is now; start and count appear only in the log
// line. Null is logged as 0 and records no batch.
void RecordingRenderSystem::DrawPrimitive(uint32_t type, PVertexBuffer* buffer, uint32_t start,
                                          uint32_t count)
{
    log.Add(Call("DrawPrimitive", U(type) + ", " + (buffer == nullptr ? "0" : "buffer") + ", " +
                                      U(start) + ", " + U(count)));
    if (buffer == nullptr)
    {
        return;
    }
    const auto* const recorded = dynamic_cast<const RecordingVertexBuffer*>(buffer);
    // A buffer of another class gets an empty batch, which keeps the list in step with the draws.
    primitiveDraws.push_back(recorded != nullptr ? recorded->Contents(type) : RecordedBatch{});
    // Comes after the recording, so a buffer without storage leaves an empty batch and then
    // throws.
    buffer->Bind();
}

void RecordingRenderSystem::SetFog(const PFogDesc& newFog)
{
    log.Add(Call("SetFog", rec::Num(newFog.start) + ", " + rec::Num(newFog.end) + ", " +
                               rec::Num(newFog.density) + ", " + rec::Colour(newFog.colour)));
    fog = newFog;
}

uint32_t RecordingRenderSystem::GetAvailableTextureMem()
{
    log.Add(Call("GetAvailableTextureMem"));
    return AVAILABLE_TEXTURE_MEM;
}

void RecordingRenderSystem::SetDefaultProjection()
{
    log.Add(Call("SetDefaultProjection"));
    // Written straight into the slot: GetTransform returns it, but there is no SetTransform line
    // and no entry in transformsSet.
    transforms[PRS_PROJECTION].SetMatrixPerspectiveFovLH(60.0f, 1.0f, 10.0f, 1000.0f);
}
