// Every call the render system, its textures, buffers, immediate renderer and fonts make to the
// device for a table of scenes, with what each draw hands over (its vertices, the device state it
// is drawn in and the texels of its textures), compared whole with the text kept for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/PColor.h"
#include "Core/PFont.h"
#include "Core/PIMRenderer.h"
#include "Core/PLight.h"
#include "Core/PMaterial.h"
#include "Core/PSkyBox.h"
#include "Core/PTexture.h"
#include "Core/PVertexBuffer.h"
#include "support/D3D81Fixture.h"
#include "support/PngWriter.h"
#include "support/StoredText.h"
#include "support/Thrown.h"

namespace
{
// Six significant digits are enough here and hide float rounding: 0.1f, widened to double, prints
// as 0.1 and 1.0f as 1. Large values turn to exponent form, so 1000000 prints as 1e+06.
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The width is fixed at eight lower-case digits, so 255 prints as 000000ff and colours, flags and
// digests line up in the kept text.
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// Puts one space between values and none at either end, so callers add their own separators. The
// pointer must reach at least count floats; a count of 0 gives an empty string.
std::string Floats(const float* values, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
    {
        text += (i == 0 ? "" : " ") + Number(values[i]);
    }
    return text;
}

// Written as floats in the order r g b a, unlike vertex colours, which Vertices prints as one
// packed hexadecimal word.
std::string Colour(const D3DCOLORVALUE& c)
{
    const float values[] = {c.r, c.g, c.b, c.a};
    return Floats(values, 4);
}

std::string Vector(const D3DVECTOR& v)
{
    const float values[] = {v.x, v.y, v.z};
    return Floats(values, 3);
}

// FNV-1a over the bytes.
uint32_t Digest(const std::vector<BYTE>& bytes, uint32_t hash = 2166136261u)
{
    for (const BYTE b : bytes)
    {
        // The xor comes before the multiply, which is what makes this the 1a variant. The unsigned
        // product wraps at 32 bits by definition, and an empty level returns the starting value
        // unchanged.
        hash = (hash ^ b) * 16777619u;
    }
    return hash;
}

// The arguments that name a texture or a vertex buffer by its id, which counts on through the
// whole program and so is written as the order in which the scenes first met it.
const std::map<std::string, size_t> kIdArguments = {
    {"SetTexture", 1},      {"LockRect", 0},         {"UnlockRect", 0},
    {"SetStreamSource", 1}, {"VertexBufferLock", 0}, {"VertexBufferUnlock", 0},
};

// A texture's levels as a draw found them: each level's size and a digest of its texels.
struct TexelNote
{
    // The raw store id; CallWriter turns it into the scene-order number only when it writes the
    // note.
    uint64_t id = 0;
    // Ready-made text that starts with a space, so Write can append it straight after the
    // texture's number.
    std::string levels;
};

// Gives Write something to refer to when a draw has no notes. A static is returned by reference so
// that both arms of the conditional there are lvalues and no vector is copied.
const std::vector<TexelNote>& NoTexels()
{
    static const std::vector<TexelNote> none;
    return none;
}

// The recording backend that also notes, at each draw, the texels of every bound texture the
// draws have not shown yet (or that changed since): the textures may be gone once the scene ends.
class TexelRecorder : public d3d8::RecordingBackend
{
public:
    HRESULT Draw(const d3d8::DrawCall& draw, const d3d8::DeviceState& state) override
    {
        std::vector<TexelNote> notes;
        for (const d3d8::TextureStore* const store : state.textures)
        {
            // A stage with no texture bound holds a null pointer and has nothing to digest.
            if (store == nullptr)
            {
                continue;
            }
            const uint64_t version = store->version.load();
            // A reference into the map, so the assignment below updates the entry itself. An id
            // not met before gets a new entry of 0, which differs from the version of a texture
            // that has counted past 0.
            uint64_t& shown = m_shown[store->id];
            if (shown == version)
            {
                continue;
            }
            // Marked at once, so a texture bound to two stages of the same draw is noted only for
            // the first of them.
            shown = version;
            TexelNote note{store->id, " format " + std::to_string(store->format) + " pool " +
                                          std::to_string(store->pool)};
            for (const d3d8::TextureLevel& level : store->levels)
            {
                // Appends size and digest per level: an 8 by 4 level adds " | 8x4 " and eight
                // hexadecimal digits. The digest keeps the stored text short yet changes when the
                // texels do.
                note.levels += " | " + std::to_string(level.width) + "x" +
                               std::to_string(level.height) + " " + Hex(Digest(level.bytes));
            }
            notes.push_back(std::move(note));
        }
        // Pushed even when notes is empty. Write pairs the lists with the draws by position, so a
        // skipped entry would shift the later notes onto the wrong draws.
        texels.push_back(std::move(notes));
        return RecordingBackend::Draw(draw, state);
    }

    // One list per draw since the last clear. Scene empties it together with the call log so that
    // the two keep the same count.
    std::vector<std::vector<TexelNote>> texels;

private:
    // The last version noted, by store id. It is not cleared between scenes, so a texture left
    // unchanged is not described again in a later scene.
    std::map<uint64_t, uint64_t> m_shown;
};

// Writes the calls as text, each draw followed by its vertices, what changed in the device state
// since the draw before and the texels of each texture bound to it that it has not shown yet.
class CallWriter
{
public:
    explicit CallWriter(d3d8::DeviceState start) : m_last(std::move(start)) {}

    // A draw's state is compared with the state the device starts in after a reset of that size.
    void Reset(UINT width, UINT height) { m_last = d3d8::DefaultDeviceState(width, height, true); }

    // texels: what TexelRecorder noted at each draw, in order.
    std::string Write(const std::vector<d3d8::RecordedCall>& calls,
                      const std::vector<std::vector<TexelNote>>& texels)
    {
        std::string out;
        // Position in texels; it moves on only for calls that carry a draw and its state.
        size_t draw = 0;
        for (const d3d8::RecordedCall& call : calls)
        {
            // A copy, because the log is const and only the printed form should carry the
            // renumbered id.
            d3d8::RecordedCall named = call;
            const auto id = kIdArguments.find(call.name);
            // The size check leaves a call alone if it was recorded with fewer arguments than the
            // table expects.
            if (id != kIdArguments.end() && id->second < named.args.size())
            {
                named.args[id->second] = Id(static_cast<uint64_t>(named.args[id->second]));
            }
            out += named.Text() + "\n";
            // The comparison state is swapped for the defaults of the new size, so the next draw
            // lists what was set again after the reset instead of what differs from the draw
            // before it. The first two arguments are taken as width and height.
            if (call.name == "Reset" && call.args.size() >= 2)
            {
                Reset(static_cast<UINT>(call.args[0]), static_cast<UINT>(call.args[1]));
            }
            if (call.clear)
            {
                out += "  clear " + Hex(call.clear->flags) + " " + Hex(call.clear->color) + " " +
                       Number(call.clear->z) + " " + std::to_string(call.clear->rects.size()) +
                       " rects\n";
                for (const D3DRECT& r : call.clear->rects)
                {
                    out += "    " + std::to_string(r.x1) + " " + std::to_string(r.y1) + " " +
                           std::to_string(r.x2) + " " + std::to_string(r.y2) + "\n";
                }
            }
            // State is written only here, beside a draw. A state set after the last draw of a
            // scene shows in that scene as a call alone, and in the state lines of the next draw.
            if (call.draw && call.state)
            {
                out += Vertices(*call.draw);
                out += StateChanges(*call.state);
                // A draw past the end of texels gets the empty list instead of an out-of-range
                // read.
                for (const TexelNote& note : draw < texels.size() ? texels[draw] : NoTexels())
                {
                    out += "  texels " + Number(Id(note.id)) + note.levels + "\n";
                }
                ++draw;
            }
        }
        return out;
    }

private:
    // Numbers ids in the order they are first met: raw ids 57, 60, 57 become 1, 2, 1. Zero stays 0
    // and stands for nothing bound. Textures and vertex buffers share one count, and the numbers
    // hold through the whole test because m_ids is never cleared.
    double Id(uint64_t raw)
    {
        if (raw == 0)
        {
            return 0;
        }
        const auto found = m_ids.find(raw);
        if (found != m_ids.end())
        {
            return found->second;
        }
        // Worked out before the insertion below, which itself makes the map one larger.
        const double next = static_cast<double>(m_ids.size() + 1);
        m_ids[raw] = next;
        return next;
    }

    // Each vertex on a line, its fields as the FVF code lays them out.
    static std::string Vertices(const d3d8::RecordedCall::Drawn& draw)
    {
        // The header gives the raw type, count, format and stride, so a wrong layout shows even
        // where the vertex values happen to agree.
        std::string out = "  draw " + std::to_string(draw.type) + " " +
                          std::to_string(draw.primitiveCount) + " fvf " + Hex(draw.fvf) +
                          " stride " + std::to_string(draw.stride) + "\n";
        // The position type is a multi-bit field, not a flag, so it is masked and compared whole;
        // testing the XYZRHW bit alone would also match some of the blended position types.
        const bool screen = (draw.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
        // A screen-space vertex starts with x, y, z and rhw and has no normal. Others are counted
        // as three floats of position, plus three if there is a normal.
        const size_t floatsBefore = screen ? 4 : 3 + ((draw.fvf & D3DFVF_NORMAL) != 0 ? 3 : 0);
        const size_t colours = ((draw.fvf & D3DFVF_DIFFUSE) != 0 ? 1 : 0) +
                               ((draw.fvf & D3DFVF_SPECULAR) != 0 ? 1 : 0);
        // Counts two floats per texture coordinate set. Position, normal, diffuse and one set thus
        // make 6 + 1 + 2 = 9 fields, or 36 bytes.
        const size_t texFloats = 2 * ((draw.fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
        // A stride of 0 would never advance, so it prints no vertices. Bytes at the end that do
        // not fill a whole stride are left out.
        for (size_t start = 0; draw.stride != 0 && start + draw.stride <= draw.vertices.size();
             start += draw.stride)
        {
            std::string line = "   ";
            size_t offset = start;
            // Fields are four bytes wide whether float or packed colour, so a single offset steps
            // through both. Bytes of the stride beyond the last counted field are not printed.
            for (size_t i = 0; i < floatsBefore + colours + texFloats; ++i, offset += 4)
            {
                // The colours sit between the position and normal floats and the texture
                // coordinates. With six floats ahead and one colour, field 6 is printed in
                // hexadecimal.
                const bool colour = i >= floatsBefore && i < floatsBefore + colours;
                line += " " + (colour ? Hex(DwordAt(draw.vertices, offset))
                                      : Number(FloatAt(draw.vertices, offset)));
            }
            out += line + "\n";
        }
        return out;
    }

    // What differs from the state of the draw before.
    std::string StateChanges(const d3d8::DeviceState& state)
    {
        // Compares with m_last and then replaces it, so it has to be called exactly once per draw
        // and in draw order. A part that did not change adds no line.
        std::string out;
        std::string line;
        for (size_t i = 0; i < state.renderStates.size(); ++i)
        {
            if (state.renderStates[i] != m_last.renderStates[i])
            {
                // Both the state's index and its value are printed as plain numbers, as
                // index=value.
                line += " " + std::to_string(i) + "=" + std::to_string(state.renderStates[i]);
            }
        }
        out += line.empty() ? "" : "  render" + line + "\n";
        for (size_t stage = 0; stage < state.stageStates.size(); ++stage)
        {
            // The line is shared with the render states above and with the stage before, so it is
            // emptied first.
            line.clear();
            for (size_t i = 0; i < state.stageStates[stage].size(); ++i)
            {
                if (state.stageStates[stage][i] != m_last.stageStates[stage][i])
                {
                    line +=
                        " " + std::to_string(i) + "=" + std::to_string(state.stageStates[stage][i]);
                }
            }
            if (state.textureIds[stage] != m_last.textureIds[stage])
            {
                // Raw ids are compared but the scene-order number is printed, so the same texture
                // has the same number here, in SetTexture and in the texel lines. Unbinding prints
                // texture=0.
                line += " texture=" + Number(Id(state.textureIds[stage]));
            }
            out += line.empty() ? "" : "  stage " + std::to_string(stage) + line + "\n";
        }
        const auto matrix = [&](const char* name, const D3DMATRIX& now, const D3DMATRIX& before)
        {
            // Compared bit by bit, so 0 and -0 count as a change, and they also print differently.
            if (std::memcmp(&now, &before, sizeof now) != 0)
            {
                // The sixteen members lie one after another from _11, so they are read as one
                // array, row by row.
                out += std::string("  ") + name + " " + Floats(&now._11, 16) + "\n";
            }
        };
        matrix("world", state.world, m_last.world);
        matrix("view", state.view, m_last.view);
        matrix("projection", state.projection, m_last.projection);
        const D3DVIEWPORT8& v = state.viewport;
        if (std::memcmp(&v, &m_last.viewport, sizeof v) != 0)
        {
            out += "  viewport " + std::to_string(v.X) + " " + std::to_string(v.Y) + " " +
                   std::to_string(v.Width) + " " + std::to_string(v.Height) + " " + Number(v.MinZ) +
                   " " + Number(v.MaxZ) + "\n";
        }
        const D3DMATERIAL8& m = state.material;
        if (std::memcmp(&m, &m_last.material, sizeof m) != 0)
        {
            out += "  material " + Colour(m.Diffuse) + " / " + Colour(m.Ambient) + " / " +
                   Colour(m.Specular) + " / " + Colour(m.Emissive) + " / " + Number(m.Power) + "\n";
        }
        for (size_t i = 0; i < state.lights.size(); ++i)
        {
            const d3d8::LightSlot& slot = state.lights[i];
            const d3d8::LightSlot& before = m_last.lights[i];
            // A slot is written in full if anything in it changed, even while it is off, so a
            // change to a disabled light is still seen.
            if (slot.set == before.set && slot.enabled == before.enabled &&
                std::memcmp(&slot.light, &before.light, sizeof slot.light) == 0)
            {
                continue;
            }
            const D3DLIGHT8& l = slot.light;
            // Printed without names, in this order: range, falloff, the three attenuations, then
            // the inner and outer cone angles.
            const float shape[] = {l.Range,        l.Falloff, l.Attenuation0, l.Attenuation1,
                                   l.Attenuation2, l.Theta,   l.Phi};
            out += "  light " + std::to_string(i) + (slot.set ? " set" : " unset") +
                   (slot.enabled != 0 ? " on" : " off") + " type " + std::to_string(l.Type) + " " +
                   Colour(l.Diffuse) + " / " + Colour(l.Specular) + " / " + Colour(l.Ambient) +
                   " at " + Vector(l.Position) + " to " + Vector(l.Direction) + " shape " +
                   Floats(shape, 7) + "\n";
        }
        if (state.vertexShader != m_last.vertexShader)
        {
            out += "  shader " + Hex(state.vertexShader) + "\n";
        }
        // Taken over whole, so that the next draw lists only what changed after this one.
        m_last = state;
        return out;
    }

    // The state of the last draw written, or the defaults after a reset. It carries over between
    // scenes, so a scene's first draw is compared with the last draw of an earlier scene.
    d3d8::DeviceState m_last;
    std::map<uint64_t, double> m_ids;
};

// Fills a locked texture with a pattern that differs in every texel and channel.
void FillPattern(PTexture& texture, uint32_t rows, uint32_t rowBytes, uint8_t seed)
{
    // The texture must be locked by the caller; the bytes are written through the pointer that
    // lock made available.
    auto* const bytes = static_cast<uint8_t*>(texture.GetData());
    for (uint32_t row = 0; row < rows; ++row)
    {
        for (uint32_t i = 0; i < rowBytes; ++i)
        {
            // Rows are stepped by the pitch, which may be wider than rowBytes; the bytes between
            // are left alone. The value wraps at 256. With seed 3, byte 2 of row 1 is 3 + 37 + 22
            // = 62.
            bytes[row * texture.GetPitch() + i] = static_cast<uint8_t>(seed + row * 37 + i * 11);
        }
    }
}

std::string RectText(const RECT& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
           " " + std::to_string(r.bottom);
}
} // namespace

class PD3D81SceneCallsTest : public D3D81Fixture
{
protected:
    PD3D81SceneCallsTest()
    {
        // The member initialisers have already run, so recorder exists. The fixture's backend and
        // the factory below then name the same object, and what the render system does lands in
        // the log that Scene reads.
        backend = recorder;
        d3d8::SetBackendFactory([recorder = recorder] { return recorder; });
    }
    // The charset is a static that outlives the test. The fonts scene sets it back itself, but not
    // if it is cut short, and then later tests would inherit it.
    ~PD3D81SceneCallsTest() override { PFontObjMgr::DefaultCharset = 0; }

    // The calls since the last scene under the scene's name, and what the scene itself noted
    // (with the message of an exception that ended it).
    void Scene(const std::string& name, const std::function<void(std::string&)>& play)
    {
        std::string notes;
        // The scene runs before this line is appended, so its own notes stand ahead of the
        // "thrown:" line. A failed ASSERT inside a scene returns only from that scene's lambda;
        // the calls made up to then are still written.
        notes += "thrown: " + ThrownMessage([&] { play(notes); }) + "\n";
        text += "== " + name + "\n" + writer.Write(backend->Calls(), recorder->texels) + notes;
        // Cleared only after the writer has read them, and both together: clearing one alone would
        // pair the next scene's draws with the wrong texel notes.
        backend->ClearLog();
        recorder->texels.clear();
    }

    std::shared_ptr<TexelRecorder> recorder = std::make_shared<TexelRecorder>();
    std::string text;
    // Starts at the size the first scene passes to Init. One writer serves the whole test, so the
    // numbering and the comparison state run on from scene to scene.
    CallWriter writer{d3d8::DefaultDeviceState(800, 600, true)};
};

// The scenes share one device, one set of managers and one writer, so their order matters: adding,
// moving or changing a scene can alter the kept text of those after it.
TEST_F(PD3D81SceneCallsTest, ScenesMakeTheKeptDeviceCalls)
{
    PRenderWindow* window = nullptr;
    Scene("start", [&](std::string&) { window = system->Init(nullptr, 800, 600, 32, 1, 0, 0); });
    // The rest of the test works on the system that Init set up, so there is no point in going on
    // without a window.
    ASSERT_NE(window, nullptr);
    // Calls made between scenes, here while the managers are created, stay in the log and appear
    // under the next scene's name.
    PTextureMgr& textures = *system->CreateTextureMgr();
    system->CreateIMRenderer();
    PIMRenderer& im = *system->GetIMRenderer();

    Scene("flat shapes and sprites",
          [&](std::string&)
          {
              system->BeginScene();
              system->Clear(PRGBA(0.25f, 0.5f, 0.75f, 1.0f));
              system->FillRect({10, 20, 110, 70}, PRGBA(1.0f, 0.0f, 0.0f, 1.0f));
              system->FillRect({30, 40, 50, 90}, PRGBA(0.0f, 1.0f, 0.0f, 0.5f));
              system->DrawRect({5, 6, 60, 61}, PRGBA(0.0f, 0.0f, 1.0f, 1.0f));
              system->DrawRect({7, 8, 9, 10}, PRGBA(1.0f, 1.0f, 0.0f, 0.25f));
              system->DrawTriangle(PVector2(100, 100), PVector2(200, 120), PVector2(150, 220),
                                   PRGBA(1, 0, 0, 1), PRGBA(0, 1, 0, 0.5f), PRGBA(0, 0, 1, 0));
              PTexture* const sprite = textures.CreateTexture(4, 4, PRS_FMT_A8R8G8B8, 1);
              ASSERT_NE(sprite, nullptr);
              ASSERT_NE(sprite->Lock(nullptr), 0);
              // Four texels of four bytes make rows of 16 bytes.
              FillPattern(*sprite, 4, 16, 3);
              sprite->Unlock();
              textures.SetTexture(sprite);
              system->DrawSprite({300, 200, 364, 264}, 0.0f, 0.0f, 1.0f, 1.0f,
                                 PRGBA(1.0f, 1.0f, 1.0f, 1.0f), 0);
              system->DrawSprite({400, 100, 432, 164}, 0.25f, 0.5f, 0.75f, 1.0f,
                                 PRGBA(0.5f, 0.25f, 1.0f, 0.75f), 1);
              textures.SetTexture(nullptr);
              // Drawn after the texture is unset, so the text also keeps a sprite with nothing
              // bound.
              system->DrawSprite({0, 0, 8, 8}, 0.0f, 0.0f, 1.0f, 1.0f, PRGBA::WHITE, 0);
              system->EndScene();
              system->Present();
          });

    Scene("render flags and blending",
          [&](std::string&)
          {
              // Applied in order, so the draw at the end can show only where a repeated flag
              // finished: culling goes 0, 1, 2, while lighting and specular are turned on and then
              // off. The steps between can show only as calls.
              const uint32_t flags[][2] = {
                  {PRS_CULLING, 0},    {PRS_CULLING, 1},   {PRS_CULLING, 2},    {PRS_LIGHTING, 1},
                  {PRS_ALPHATEST, 1},  {PRS_DEPTHTEST, 0}, {PRS_DEPTHWRITE, 0}, {PRS_ALPHABLEND, 1},
                  {PRS_BILINEAR, 0},   {PRS_BILINEAR, 1},  {PRS_NORMALIZE, 1},  {PRS_SPECULAR, 1},
                  {PRS_ALPHAREF, 128}, {PRS_DEPTHBIAS, 3}, {PRS_ANTIALIAS, 1},  {PRS_FOG, 1},
                  {PRS_LIGHTING, 0},   {PRS_SPECULAR, 0},
              };
              for (const auto& [flag, value] : flags)
              {
                  system->SetRenderFlag(flag, value);
              }
              const uint32_t blends[][3] = {
                  {PRS_BLENDOP_ADD, PRS_BLEND_SRCALPHA, PRS_BLEND_INVSRCALPHA},
                  {PRS_BLENDOP_SUBTRACT, PRS_BLEND_ONE, PRS_BLEND_ONE},
                  {PRS_BLENDOP_REVSUBTRACT, PRS_BLEND_DESTCOLOR, PRS_BLEND_ZERO},
                  {PRS_BLENDOP_MIN, PRS_BLEND_INVDESTCOLOR, PRS_BLEND_SRCCOLOR},
                  {PRS_BLENDOP_MAX, PRS_BLEND_DESTALPHA, PRS_BLEND_INVDESTALPHA},
                  {9, PRS_BLEND_SRCALPHASAT, 0},
                  {PRS_BLENDOP_ADD, PRS_BLEND_BOTHSRCALPHA, PRS_BLEND_BOTHINVSRCALPHA},
                  {0, 14, PRS_BLEND_INVSRCCOLOR},
              };
              for (const auto& [op, source, destination] : blends)
              {
                  system->SetBlendMode(op, source, destination);
              }
              system->SetTextureStageState(PRS_TSS_ADDRESSU, PRS_TADDRESS_CLAMP);
              system->SetTextureStageState(PRS_TSS_ADDRESSV, PRS_TADDRESS_WRAP);
              system->SetFog(PFogDesc(10.0f, 250.0f, 0.5f, PRGBA(0.5f, 0.25f, 1.0f, 1.0f)));
              // One channel is 1.5, above the usual range of 0 to 1, so the text shows what is
              // handed over for it.
              PMaterial material(PRGBA(0.1f, 0.2f, 0.3f, 0.4f), PRGBA(1.5f, 0.5f, 0.25f, 1.0f),
                                 PRGBA(0, 0, 1, 1), PRGBA(0.5f, 0.5f, 0.5f, 0.0f), 12.0f);
              system->SetMaterial(&material);
              im.SetVertexFormat(PRS_VF_XYZ | PRS_VF_NORMAL);
              im.Begin(PRS_TRIANGLELIST);
              // Given once ahead of three vertices, so the kept text shows which normal the second
              // and third carry.
              im.Normal(PVector3(0, 0, -1));
              im.Vertex(PVector3(0, 0, 5));
              im.Vertex(PVector3(1, 0, 5));
              im.Vertex(PVector3(0, 1, 5));
              im.End();
          });

    // The lights live outside the scenes because lamp and sun stay added until the shutdown scene
    // removes them, and the mode change in between runs while they are held.
    PLight lamp("lamp", PVector3(1, 2, 3), PRGBA(1.0f, 0.5f, 0.25f, 1.0f));
    PLight sun("sun", PVector3::ZERO, PRGBA::WHITE);
    PLight spot("spot", PVector3(-4, 5, -6), PRGBA(0.25f, 0.5f, 0.75f, 1.0f));
    Scene("lights",
          [&](std::string&)
          {
              lamp.SetRange(40.0f);
              lamp.SetFalloff(2.0f);
              lamp.SetSpecular(PRGBA(0.5f, 0.5f, 0.5f, 1.0f));
              lamp.SetAmbient(PRGBA(0.125f, 0.25f, 0.5f, 1.0f));
              sun.SetType(PLT_DIRECTIONAL);
              sun.SetDir(PVector3(0, -1, 0.5f));
              sun.SetIntensity(0.5f);
              spot.SetType(PLT_SPOT);
              spot.SetDir(PVector3(1, 0, 0));
              spot.SetIntensity(2.0f);
              system->AddLight(&lamp);
              system->AddLight(&sun);
              system->AddLight(&spot);
              lamp.SetPos(PVector3(7, 8, 9));
              system->ModifyLight(&lamp);
              // Taken out and added again while lamp and spot are still held, so the text shows
              // which slot sun comes back in.
              system->RemoveLight(&sun);
              system->AddLight(&sun);
              sun.SetEnable(0);
              system->ModifyLight(&sun);
              im.SetVertexFormat(PRS_VF_XYZ | PRS_VF_NORMAL | PRS_VF_DIFFUSE);
              im.Begin(PRS_TRIANGLEFAN);
              // Four vertices make a fan of two triangles. Using i and i * i gives the points (0,
              // 0), (1, 0, 1), (2, 0, 4) and (3, 0, 9), with red rising by 0.25.
              for (int i = 0; i < 4; ++i)
              {
                  im.Normal(PVector3(0, 1, 0));
                  im.Color(PRGBA(0.25f * i, 1.0f, 0.5f, 1.0f));
                  im.Vertex(PVector3(static_cast<float>(i), 0, static_cast<float>(i * i)));
              }
              im.End();
              // Removed after the draw, so this scene shows the removal only through its calls;
              // the lamp's and sun's state lines above still had spot beside them.
              system->RemoveLight(&spot);
          });

    Scene("viewports, transforms and buffers",
          [&](std::string& notes)
          {
              system->SetViewport(PRect(100, 50, 500, 350), 0);
              // Reaches past the 800 by 600 screen on all four sides.
              system->SetViewport(PRect(-100, -50, 900, 700), 0);
              system->SetViewport(PRect(10, 20, 30, 40), 1);
              // Neither this matrix nor the view equals its own transpose, so rows swapped for
              // columns would show in the text.
              const PMatrix4 world(1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 4, 5, 6, 1);
              const PMatrix4 view(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1);
              system->SetTransform(PRS_WORLD, world);
              system->SetTransform(PRS_VIEW, view);
              system->SetDefaultProjection();
              // Read back and noted, because the scene does not choose these numbers itself.
              const PMatrix4 projection = system->GetTransform(PRS_PROJECTION);
              notes += "projection " + Floats(projection.m, 16) + "\n";
              PVertexBuffer* const buffer = system->CreateVertexBuffer();
              buffer->Create(5, PRS_VF_XYZ | PRS_VF_NORMAL | PRS_VF_DIFFUSE | PRS_VF_TEX1, 0);
              buffer->Lock();
              for (int i = 0; i < 5; ++i)
              {
                  buffer->Normal(PVector3(0, 0, -1));
                  buffer->Color(PRGBA(0.2f * i, 0.5f, 1.0f - 0.2f * i, 1.0f));
                  buffer->TexCoord(0.25f * i, 1.0f - 0.25f * i);
                  buffer->Vertex(PVector3(static_cast<float>(i), static_cast<float>(i % 2), 1));
              }
              buffer->Unlock();
              // From the second vertex, each type's count of primitives in the last four.
              const uint32_t counts[] = {4, 2, 3, 1, 2, 2};
              // The type doubles as the index into counts, so the six constants have to run from 0
              // to 5 in that order. Four vertices give 4 points, 2 separate lines, 3 joined lines,
              // 1 separate triangle with a vertex to spare, and 2 triangles as a strip or fan.
              for (uint32_t type = PRS_POINTLIST; type <= PRS_TRIANGLEFAN; ++type)
              {
                  system->DrawPrimitive(type, buffer, 1, counts[type]);
              }
              delete buffer;
              PVertexBuffer* const screen = system->CreateVertexBuffer();
              screen->Create(3, PRS_VF_XYZRHW | PRS_VF_DIFFUSE | PRS_VF_TEX1, 1);
              screen->Lock();
              for (int i = 0; i < 3; ++i)
              {
                  screen->Color(PRGBA(1.0f, 0.5f * i, 0.0f, 0.5f));
                  screen->TexCoord(0.5f * i, 0.0f);
                  // The corners are (10, 30), (30, 35) and (50, 30).
                  screen->Vertex2D(PVector2(10.0f + 20.0f * i, 30.0f + 5.0f * (i % 2)));
              }
              screen->Unlock();
              system->DrawPrimitive(PRS_TRIANGLELIST, screen, 0, 1);
              delete screen;
              im.SetVertexFormat(PRS_VF_XYZ | PRS_VF_DIFFUSE | PRS_VF_TEX1);
              im.Begin(PRS_LINESTRIP);
              for (int i = 0; i < 3; ++i)
              {
                  im.Color(PRGBA(0.0f, 0.5f, 1.0f, 0.25f * i));
                  im.TexCoord(0.5f * i, 0.25f);
                  // The integer is negated before the conversion, so the first x is 0 and not -0,
                  // which Number would print differently.
                  im.Vertex(PVector3(static_cast<float>(-i), 2.0f, 3.0f));
              }
              im.End();
              im.SetVertexFormat(PRS_VF_XYZRHW | PRS_VF_DIFFUSE);
              im.Begin(PRS_LINELIST);
              im.Color(PRGBA(1, 1, 1, 1));
              im.Vertex2D(PVector2(1, 2));
              im.Vertex2D(PVector2(3, 4));
              im.End();
              system->SetTransform(PRS_PROJECTION, world);
          });

    Scene("batches cut short",
          [&](std::string&)
          {
              // A batch begun before the last one ended drops the last one.
              im.SetVertexFormat(PRS_VF_XYZRHW | PRS_VF_DIFFUSE);
              im.Begin(PRS_TRIANGLELIST);
              im.Color(PRGBA(1, 0, 0, 1));
              im.Vertex2D(PVector2(1, 1));
              // Two vertices, one short of a triangle, so the dropped batch holds no whole
              // primitive.
              im.Vertex2D(PVector2(2, 1));
              im.Begin(PRS_POINTLIST);
              im.Color(PRGBA(0, 1, 0, 1));
              im.Vertex2D(PVector2(5, 6));
              im.End();
              // A batch still open when the device is reset draws nothing and writes nowhere.
              im.Begin(PRS_LINELIST);
              im.Vertex2D(PVector2(7, 8));
              im.Vertex2D(PVector2(9, 10));
              system->InvalidateResources();
              system->RestoreResources();
              im.Vertex2D(PVector2(11, 12));
              im.End();
          });

    Scene("textures",
          [&](std::string& notes)
          {
              const PRS_FORMAT formats[] = {PRS_FMT_A8R8G8B8, PRS_FMT_X8R8G8B8, PRS_FMT_R5G6B5,
                                            PRS_FMT_X1R5G5B5};
              uint8_t seed = 10;
              for (const PRS_FORMAT format : formats)
              {
                  PTexture* const texture = textures.CreateTexture(8, 4, format, 1);
                  ASSERT_NE(texture, nullptr);
                  ASSERT_NE(texture->Lock(nullptr), 0);
                  // Relies on the order of the enum: the two formats of 32 bits must not come
                  // after X8R8G8B8, and the two of 16 bits must. Rows of eight texels are then 32
                  // or 16 bytes.
                  const uint32_t texel = format <= PRS_FMT_X8R8G8B8 ? 4 : 2;
                  notes += "format " + std::to_string(format) + " pitch " +
                           std::to_string(texture->GetPitch()) + "\n";
                  FillPattern(*texture, 4, 8 * texel, seed);
                  // Seeds of 10, 50, 90 and 130 give the four textures different patterns.
                  seed += 40;
                  texture->Unlock();
                  textures.SetTexture(texture);
                  system->DrawSprite({0, 0, 8, 4}, 0.0f, 0.0f, 1.0f, 1.0f, PRGBA::WHITE, 0);
              }
              // A static texture is drawn into, not written: its lock is one to read it back.
              PTexture* const target = textures.CreateTexture(8, 4, PRS_FMT_X8R8G8B8, 0);
              ASSERT_NE(target, nullptr);
              // Right and bottom are exclusive, so this is a part of 4 by 2 texels inside the 8 by
              // 4 texture.
              const RECT area = {2, 1, 6, 3};
              notes += "static lock " + std::to_string(target->Lock(&area)) + " pitch " +
                       std::to_string(target->GetPitch()) + "\n";
              target->Unlock();
              // The image is 4 by 3, so its height is not a power of two and the texel lines show
              // what size its levels get. Its rows differ, so an image turned upside down would
              // show too.
              const std::string image = testpng::Encode({{"#.#.", ".##.", "..##"}, 8});
              for (const uint32_t mipmaps : {0u, 1u})
              {
                  PTexture* const loaded = textures.LoadFromMemory(
                      "board.png", image.data(), static_cast<uint32_t>(image.size()), mipmaps);
                  ASSERT_NE(loaded, nullptr);
                  textures.SetTexture(loaded);
                  system->DrawSprite({0, 0, 4, 3}, 0.0f, 0.0f, 1.0f, 1.0f, PRGBA::WHITE, 0);
                  // Unset before the delete, so that the destroyed texture is not left as the
                  // current one.
                  textures.SetTexture(nullptr);
                  delete loaded;
              }
              // The textures in the device's own memory would keep a mode change from resetting.
              textures.Destroy();
          });

    Scene("fonts",
          [&](std::string& notes)
          {
              // The scene owns its fonts. They are destroyed when the lambda returns, before the
              // log is written, so calls made by that still belong to this scene.
              const std::unique_ptr<PFontObj> plain(system->CreateFont("Arial", 16, 0));
              const std::unique_ptr<PFontObj> bold(system->CreateFont("Arial", 12, PFONT_BOLD));
              notes += "box " + RectText(plain->GetBoundingRect("Harbour 42\nAy")) + " / " +
                       RectText(bold->GetBoundingRect("Wharf")) + "\n";
              plain->DrawText("Ab 1", 10, 20, PRGBA(1.0f, 0.5f, 0.25f, 1.0f), 0, 0, 0, 1.0f, 1.0f);
              plain->DrawText("x\ny", 200, 100, PRGBA::WHITE, 0, PFONT_HALIGN_RIGHT,
                              PFONT_VALIGN_BOTTOM, 1.0f, 1.0f);
              // The last two values differ, so swapping them would change the kept text.
              bold->DrawText("Mg", 50, 60, PRGBA(0, 0, 0, 0.5f), 0, PFONT_HALIGN_CENTER,
                             PFONT_VALIGN_MIDDLE, 2.0f, 0.5f);
              PFontObjMgr::DefaultCharset = 204;
              const std::unique_ptr<PFontObj> cyrillic(system->CreateFont("Arial", 14, 0));
              // Both bytes are above 0x7F and so negative where char is signed, unlike the plain
              // ASCII texts above.
              cyrillic->DrawText("\xC4\xE0", 5, 5, PRGBA::WHITE, 0, 0, 0, 1.0f, 1.0f);
              PFontObjMgr::DefaultCharset = 0;
          });

    Scene("mode change with held lights",
          [&](std::string& notes)
          {
              system->ChangeMode(window, 640, 480, 1);
              notes += "window " + std::to_string(window->GetWidth()) + "x" +
                       std::to_string(window->GetHeight()) + "\n";
              // The same mode again, so the text keeps what a repeated request does.
              system->ChangeMode(window, 640, 480, 1);
              // From here the device is lost: Present meets it first, then a mode change to the
              // size already asked for.
              backend->LoseDevice();
              system->Present();
              system->ChangeMode(window, 640, 480, 1);
              // The draw that brings the state out. Without it the held lights and the new
              // viewport could appear only as calls, since state lines are written beside draws.
              system->FillRect({1, 2, 3, 4}, PRGBA::WHITE);
          });

    Scene("shutdown",
          [&](std::string&)
          {
              system->RemoveAllLights();
              system->Shutdown();
          });

    // One comparison at the very end, so a difference in an early scene does not keep the later
    // ones from running.
    ExpectStoredText("SceneCalls", text);
}
