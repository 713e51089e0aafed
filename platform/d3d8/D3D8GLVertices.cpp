/*
 * Turns the device's packed vertices into separate arrays for OpenGL and does on the processor
 * what the fixed pipeline would do per vertex: lighting, fog and the handling of screen-space
 * positions. LayoutOf works out offsets from the vertex format; PrepareVertices walks the vertices
 * with them, calling Light for lit ones and FogFactor for fogged ones. Light values shared by a
 * whole draw are gathered once in a LightingSetup. SeparateScreenLines is a later step that
 * rewrites prepared arrays of screen-space lines, and it relies on the element sizes
 * PrepareVertices writes.
 */
#include "d3d8/D3D8GLVertices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace d3d8gl
{
namespace
{
struct Vec3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

Vec3 operator+(const Vec3& a, const Vec3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(const Vec3& a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
float Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float Length(const Vec3& a)
{
    return std::sqrt(Dot(a, a));
}
// A vector without length gives zero instead of a division by zero; in Light such a normal or
// direction makes the dot products 0, so it adds no diffuse light.
Vec3 Normalized(const Vec3& a)
{
    const float length = Length(a);
    return length > 0.0f ? a * (1.0f / length) : Vec3{};
}
Vec3 ToVec3(const D3DVECTOR& v)
{
    return {v.x, v.y, v.z};
}

// A point through a row-vector matrix.
Vec3 TransformPoint(const Vec3& p, const D3DMATRIX& m)
{
    // The fourth column is ignored and nothing is divided by w, so this fits world and view
    // matrices but not a projection.
    return {p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41,
            p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
            p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43};
}

// A direction through a 3 x 3 row-vector matrix.
Vec3 TransformDirection(const Vec3& d, const float m[3][3])
{
    return {d.x * m[0][0] + d.y * m[1][0] + d.z * m[2][0],
            d.x * m[0][1] + d.y * m[1][1] + d.z * m[2][1],
            d.x * m[0][2] + d.y * m[1][2] + d.z * m[2][2]};
}

// The matrix that carries normals into world space: the inverse transpose of the world matrix's
// 3 x 3 part (the part itself when it cannot be inverted).
void NormalMatrix(const D3DMATRIX& world, float out[3][3])
{
    // The first row's cofactors serve both the determinant and the first row of the result. For a
    // world matrix that scales x by 2, det is 2 and the result's diagonal is 0.5, 1, 1: normals
    // shrink along the axis on which the surface is stretched, which keeps them perpendicular to
    // it.
    const float(&a)[4][4] = world.m;
    const float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    const float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    const float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    // A world matrix that flattens the model has a determinant of about 0, and dividing by it
    // would give infinite normals.
    if (std::fabs(det) < 1e-20f)
    {
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
            {
                out[r][c] = a[r][c];
            }
        }
        return;
    }
    const float inv = 1.0f / det;
    // The cofactor matrix divided by the determinant is the inverse transpose.
    out[0][0] = c00 * inv;
    out[0][1] = c01 * inv;
    out[0][2] = c02 * inv;
    out[1][0] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
    out[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
    out[1][2] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
    out[2][0] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
    out[2][1] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
    out[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
}

// The camera's position in world space: the view matrix's inverse applied to the origin. The view
// matrix is a rotation and a translation (t = -eye * R), so eye = -t * R^T.
Vec3 CameraPosition(const D3DMATRIX& view)
{
    // With no rotation and a translation of (0, 0, 5), the camera comes out at (0, 0, -5).
    const Vec3 t{view._41, view._42, view._43};
    return {-(t.x * view._11 + t.y * view._12 + t.z * view._13),
            -(t.x * view._21 + t.y * view._22 + t.z * view._23),
            -(t.x * view._31 + t.y * view._32 + t.z * view._33)};
}

struct Colour
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

Colour FromValue(const D3DCOLORVALUE& c)
{
    return {c.r, c.g, c.b, c.a};
}

// A device colour's channels (0xAARRGGBB, bytes in memory B, G, R, A).
Colour FromPacked(DWORD packed)
{
    return {static_cast<float>((packed >> 16) & 0xFF) / 255.0f,
            static_cast<float>((packed >> 8) & 0xFF) / 255.0f,
            static_cast<float>(packed & 0xFF) / 255.0f,
            static_cast<float>((packed >> 24) & 0xFF) / 255.0f};
}

uint8_t ToByte(float value)
{
    // Clamping comes first because lit sums can pass 1 and would not fit a byte. Adding a half
    // rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128, and 1.0 becomes 255.
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

DWORD ReadDword(const BYTE* at)
{
    // Copied byte by byte because a vertex field need not lie on an aligned address.
    DWORD value = 0;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

Vec3 ReadVec3(const BYTE* at)
{
    float v[3];
    std::memcpy(v, at, sizeof(v));
    return {v[0], v[1], v[2]};
}

// Reorders to R, G, B, A, the same order AppendColour writes, so lit and unlit vertices fill the
// arrays alike. Without alpha a vertex takes three bytes, as the specular array expects.
void AppendPacked(std::vector<uint8_t>& out, DWORD packed, bool alpha)
{
    out.push_back(static_cast<uint8_t>((packed >> 16) & 0xFF));
    out.push_back(static_cast<uint8_t>((packed >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(packed & 0xFF));
    if (alpha)
    {
        out.push_back(static_cast<uint8_t>((packed >> 24) & 0xFF));
    }
}

// Everything the lighting of one draw needs, worked out once.
struct LightingSetup
{
    struct Source
    {
        // Points into the device state, so a LightingSetup must not outlive the state it was made
        // from.
        const D3DLIGHT8* light = nullptr;
        Vec3 towards; // directional: the unit vector towards the light
    };
    std::vector<Source> sources;
    Colour globalAmbient;
    Vec3 camera;
    Vec3 viewAxis; // the camera's z axis in world space, for highlights without a local viewer
    bool specular = false;
    bool localViewer = true;
    bool normalize = false;
    float normalMatrix[3][3] = {};
};

LightingSetup MakeLightingSetup(const d3d8::DeviceState& state)
{
    LightingSetup setup;
    for (const d3d8::LightSlot& slot : state.lights)
    {
        if (!slot.set || slot.enabled == 0)
        {
            continue;
        }
        LightingSetup::Source source;
        source.light = &slot.light;
        // A directional light shines along its direction: the light lies the other way.
        source.towards = Normalized(ToVec3(slot.light.Direction) * -1.0f);
        setup.sources.push_back(source);
    }
    // The camera, axis and normal matrix do not change within a draw, so they are worked out here
    // and not per vertex.
    setup.globalAmbient = FromPacked(state.renderStates[D3DRS_AMBIENT]);
    setup.camera = CameraPosition(state.view);
    setup.viewAxis = Normalized({state.view._13, state.view._23, state.view._33});
    setup.specular = state.renderStates[D3DRS_SPECULARENABLE] != 0;
    setup.localViewer = state.renderStates[D3DRS_LOCALVIEWER] != 0;
    setup.normalize = state.renderStates[D3DRS_NORMALIZENORMALS] != 0;
    NormalMatrix(state.world, setup.normalMatrix);
    return setup;
}

// The material colour a lighting term takes: the material's own or a vertex colour, as the
// colour-source states choose.
Colour MaterialColour(const d3d8::DeviceState& state, D3DRENDERSTATETYPE source,
                      const D3DCOLORVALUE& own, const Colour* diffuse, const Colour* specular)
{
    // A null colour means the vertex format has no such field. The choice then falls back to the
    // material's own colour, as it does when vertex colours are switched off or the source state
    // names the material.
    if (state.renderStates[D3DRS_COLORVERTEX] != 0)
    {
        const DWORD from = state.renderStates[source];
        if (from == D3DMCS_COLOR1 && diffuse != nullptr)
        {
            return *diffuse;
        }
        if (from == D3DMCS_COLOR2 && specular != nullptr)
        {
            return *specular;
        }
    }
    return FromValue(own);
}

struct LitColours
{
    Colour diffuse;
    Colour specular;
};

// How strongly a light reaches a point: distance attenuation times the spot cone; 0 beyond the
// light's range. towards is set to the unit vector from the point to the light.
float Reach(const D3DLIGHT8& light, const Vec3& point, const Vec3& directional, Vec3& towards)
{
    // A directional light has no position, so neither range nor attenuation applies and the
    // direction prepared in the setup is used unchanged.
    if (light.Type == D3DLIGHT_DIRECTIONAL)
    {
        towards = directional;
        return 1.0f;
    }
    const Vec3 offset = ToVec3(light.Position) - point;
    const float distance = Length(offset);
    // Leaves towards as it was; the caller must not use it when the result is 0.
    if (distance > light.Range)
    {
        return 0.0f;
    }
    towards = Normalized(offset);
    // With attenuations 1, 0.1 and 0, a light 10 units away has divisor 2 and reaches with 0.5. A
    // divisor of 0 or less counts as no attenuation.
    const float divisor = light.Attenuation0 + light.Attenuation1 * distance +
                          light.Attenuation2 * distance * distance;
    float reach = divisor > 0.0f ? 1.0f / divisor : 1.0f;
    if (light.Type == D3DLIGHT_SPOT)
    {
        // rho is the cosine of the angle between the spot's axis and the ray to the point, so a
        // larger value is nearer the axis. Theta and Phi are full cone angles, hence the halves.
        const float rho = Dot(Normalized(ToVec3(light.Direction)), towards * -1.0f);
        const float inner = std::cos(light.Theta * 0.5f);
        const float outer = std::cos(light.Phi * 0.5f);
        if (rho <= outer)
        {
            return 0.0f;
        }
        // Here rho is above outer and at most inner, so inner - outer is greater than 0 and the
        // ratio lies in (0, 1]. Inside the inner cone the light keeps its full strength.
        if (rho <= inner)
        {
            const float ratio = (rho - outer) / (inner - outer);
            reach *= light.Falloff == 1.0f ? ratio : std::pow(ratio, light.Falloff);
        }
    }
    return reach;
}

// Adds up the light arriving at one vertex, first without the material, then multiplies by the
// material colours at the end. The point and normal must be in world space, like the lights and
// the camera. A null vertex colour means the format has none.
LitColours Light(const d3d8::DeviceState& state, const LightingSetup& setup, const Vec3& point,
                 const Vec3& normal, const Colour* vertexDiffuse, const Colour* vertexSpecular)
{
    const D3DMATERIAL8& m = state.material;
    const Colour md = MaterialColour(state, D3DRS_DIFFUSEMATERIALSOURCE, m.Diffuse, vertexDiffuse,
                                     vertexSpecular);
    const Colour ma = MaterialColour(state, D3DRS_AMBIENTMATERIALSOURCE, m.Ambient, vertexDiffuse,
                                     vertexSpecular);
    const Colour ms = MaterialColour(state, D3DRS_SPECULARMATERIALSOURCE, m.Specular, vertexDiffuse,
                                     vertexSpecular);
    const Colour me = MaterialColour(state, D3DRS_EMISSIVEMATERIALSOURCE, m.Emissive, vertexDiffuse,
                                     vertexSpecular);
    Colour ambient = setup.globalAmbient;
    Colour diffuse;
    Colour specular;
    // A local viewer gets its own direction to the camera at each vertex; otherwise one shared
    // axis does for the whole draw.
    const Vec3 toCamera = setup.localViewer ? Normalized(setup.camera - point) : setup.viewAxis;
    for (const LightingSetup::Source& source : setup.sources)
    {
        const D3DLIGHT8& light = *source.light;
        Vec3 towards;
        const float reach = Reach(light, point, source.towards, towards);
        if (reach <= 0.0f)
        {
            continue;
        }
        // Added before the facing test, so a light behind the surface still gives its ambient
        // part, weakened by distance and cone.
        ambient.r += light.Ambient.r * reach;
        ambient.g += light.Ambient.g * reach;
        ambient.b += light.Ambient.b * reach;
        const float lambert = Dot(normal, towards);
        // A surface turned away gets neither diffuse light nor a highlight from this light.
        if (lambert <= 0.0f)
        {
            continue;
        }
        const float d = lambert * reach;
        diffuse.r += light.Diffuse.r * d;
        diffuse.g += light.Diffuse.g * d;
        diffuse.b += light.Diffuse.b * d;
        if (setup.specular)
        {
            // The normal is compared with the direction halfway between camera and light; a higher
            // Power narrows the highlight. Testing for more than 0 keeps pow away from a negative
            // base.
            const float highlight = Dot(normal, Normalized(toCamera + towards));
            if (highlight > 0.0f)
            {
                const float s = std::pow(highlight, m.Power) * reach;
                specular.r += light.Specular.r * s;
                specular.g += light.Specular.g * s;
                specular.b += light.Specular.b * s;
            }
        }
    }
    LitColours out;
    // Lights do not affect opacity: alpha is that of the diffuse material colour. Sums may exceed
    // 1 here and are clamped when they become bytes.
    out.diffuse = {me.r + ma.r * ambient.r + md.r * diffuse.r,
                   me.g + ma.g * ambient.g + md.g * diffuse.g,
                   me.b + ma.b * ambient.b + md.b * diffuse.b, md.a};
    out.specular = {ms.r * specular.r, ms.g * specular.g, ms.b * specular.b, 0.0f};
    return out;
}

void AppendColour(std::vector<uint8_t>& out, const Colour& c, bool alpha)
{
    out.push_back(ToByte(c.r));
    out.push_back(ToByte(c.g));
    out.push_back(ToByte(c.b));
    if (alpha)
    {
        out.push_back(ToByte(c.a));
    }
}

// The table mode wins when both are set; the vertex mode counts only when the table mode is
// D3DFOG_NONE. Either way the fog is worked out per vertex.
D3DFOGMODE FogMode(const d3d8::DeviceState& state)
{
    const DWORD table = state.renderStates[D3DRS_FOGTABLEMODE];
    return static_cast<D3DFOGMODE>(table != D3DFOG_NONE ? table
                                                        : state.renderStates[D3DRS_FOGVERTEXMODE]);
}
} // namespace

// Fields follow each other in the fixed order of the format: position, normal, diffuse, specular,
// texture coordinates. For position, normal, diffuse and one texture pair the offsets are 0, 12,
// 24 and 28, and the stride is 36. Position kinds other than the two handled return the default
// layout.
VertexLayout LayoutOf(DWORD fvf)
{
    VertexLayout layout;
    UINT offset = 0;
    switch (fvf & D3DFVF_POSITION_MASK)
    {
    case D3DFVF_XYZ:
        layout.position = 0;
        offset = 12;
        break;
    case D3DFVF_XYZRHW:
        layout.position = 0;
        layout.screenSpace = true;
        offset = 16;
        break;
    default:
        return layout;
    }
    if ((fvf & D3DFVF_NORMAL) != 0)
    {
        layout.normal = offset;
        offset += 12;
    }
    if ((fvf & D3DFVF_DIFFUSE) != 0)
    {
        layout.diffuse = offset;
        offset += 4;
    }
    if ((fvf & D3DFVF_SPECULAR) != 0)
    {
        layout.specular = offset;
        offset += 4;
    }
    // Each set counts as two floats, 8 bytes. Only the first set's offset is kept, but the stride
    // covers them all, so the step to the next vertex stays right.
    const UINT pairs = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (pairs > 0)
    {
        layout.texture = offset;
    }
    layout.stride = offset + pairs * 8;
    return layout;
}

// Float render states are stored as the bits of the float in a DWORD; converting the number
// instead would give a wrong value.
float StateFloat(const d3d8::DeviceState& state, D3DRENDERSTATETYPE type)
{
    const DWORD bits = state.renderStates[type];
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Returns 1 for no fog and 0 for full fog. In linear mode with start 10 and end 50, depth 20 gives
// (50 - 20) / 40 = 0.75. Without a mode the factor stays 1.
float FogFactor(const d3d8::DeviceState& state, float depth)
{
    float factor = 1.0f;
    switch (FogMode(state))
    {
    case D3DFOG_LINEAR:
    {
        const float start = StateFloat(state, D3DRS_FOGSTART);
        const float end = StateFloat(state, D3DRS_FOGEND);
        // Fog that starts where it ends is a wall: nothing before it, all fog behind it.
        factor = end != start ? (end - depth) / (end - start) : (depth < end ? 1.0f : 0.0f);
        break;
    }
    case D3DFOG_EXP:
        factor = std::exp(-StateFloat(state, D3DRS_FOGDENSITY) * depth);
        break;
    case D3DFOG_EXP2:
    {
        const float d = StateFloat(state, D3DRS_FOGDENSITY) * depth;
        factor = std::exp(-d * d);
        break;
    }
    default:
        break;
    }
    // Fog parameters that are not usable numbers can lead to NaN, which clamp would pass on; it
    // becomes no fog.
    return std::isnan(factor) ? 1.0f : std::clamp(factor, 0.0f, 1.0f);
}

// Writes 4 floats of position and 4 colour bytes per vertex, and 3 specular bytes, 2 texture
// floats or 1 fog float only where the draw has them. An array left empty means the draw does
// without that attribute. The arrays are cleared but keep their memory for the next draw.
void PrepareVertices(std::span<const BYTE> vertices, UINT count, const VertexLayout& layout,
                     const d3d8::DeviceState& state, VertexArrays& out)
{
    out.positions.clear();
    out.colours.clear();
    out.specular.clear();
    out.texCoords.clear();
    out.fog.clear();
    // An unusable layout or too few bytes for count vertices leaves the arrays empty, so nothing
    // is read past the end of the span.
    if (layout.position == kAbsent || layout.stride == 0 ||
        vertices.size() < static_cast<size_t>(count) * layout.stride)
    {
        return;
    }
    // Screen-space vertices come already transformed, with their final colours, so neither
    // lighting nor fog is worked out for them here.
    const bool lit = !layout.screenSpace && state.renderStates[D3DRS_LIGHTING] != 0;
    const bool fogged = !layout.screenSpace && state.renderStates[D3DRS_FOGENABLE] != 0 &&
                        FogMode(state) != D3DFOG_NONE;
    // Lit vertices get their specular colour from the lights, so the format need not hold one;
    // unlit vertices must bring it themselves.
    const bool specular =
        state.renderStates[D3DRS_SPECULARENABLE] != 0 && (lit || layout.specular != kAbsent);
    LightingSetup setup;
    if (lit)
    {
        setup = MakeLightingSetup(state);
    }
    out.positions.reserve(static_cast<size_t>(count) * 4);
    out.colours.reserve(static_cast<size_t>(count) * 4);
    for (UINT i = 0; i < count; ++i)
    {
        const BYTE* const vertex = vertices.data() + static_cast<size_t>(i) * layout.stride;
        const Vec3 position = ReadVec3(vertex + layout.position);
        if (layout.screenSpace)
        {
            float rhw = 1.0f;
            std::memcpy(&rhw, vertex + layout.position + 12, sizeof(rhw));
            // OpenGL divides by w, so the position is multiplied by it first: x = 100 with rhw 0.5
            // gives w = 2 and a stored 200, which divides back to 100, while w still gives
            // textures their perspective. An rhw that is 0, negative or not finite falls back to w
            // = 1.
            const float w = rhw > 0.0f && std::isfinite(rhw) ? 1.0f / rhw : 1.0f;
            out.positions.insert(out.positions.end(),
                                 {position.x * w, position.y * w, position.z * w, w});
        }
        else
        {
            out.positions.insert(out.positions.end(), {position.x, position.y, position.z, 1.0f});
        }
        // Without a colour of its own a vertex is opaque white; without a specular colour, black.
        const DWORD diffusePacked =
            layout.diffuse != kAbsent ? ReadDword(vertex + layout.diffuse) : 0xFFFFFFFF;
        const DWORD specularPacked =
            layout.specular != kAbsent ? ReadDword(vertex + layout.specular) : 0;
        if (lit)
        {
            const Colour vertexDiffuse = FromPacked(diffusePacked);
            const Colour vertexSpecular = FromPacked(specularPacked);
            const Vec3 world = TransformPoint(position, state.world);
            // Stays zero when the format has no normal, which leaves only the emissive and ambient
            // parts of the lighting.
            Vec3 normal;
            if (layout.normal != kAbsent)
            {
                normal = TransformDirection(ReadVec3(vertex + layout.normal), setup.normalMatrix);
                // Without this a scaled world matrix makes normals longer or shorter, and the
                // lighting brighter or darker with them.
                if (setup.normalize)
                {
                    normal = Normalized(normal);
                }
            }
            const LitColours colours = Light(
                state, setup, world, normal, layout.diffuse != kAbsent ? &vertexDiffuse : nullptr,
                layout.specular != kAbsent ? &vertexSpecular : nullptr);
            AppendColour(out.colours, colours.diffuse, true);
            if (specular)
            {
                AppendColour(out.specular, colours.specular, false);
            }
        }
        else
        {
            AppendPacked(out.colours, diffusePacked, true);
            if (specular)
            {
                AppendPacked(out.specular, specularPacked, false);
            }
        }
        if (layout.texture != kAbsent)
        {
            float uv[2];
            std::memcpy(uv, vertex + layout.texture, sizeof(uv));
            out.texCoords.insert(out.texCoords.end(), {uv[0], uv[1]});
        }
        if (fogged)
        {
            // The depth is the distance along the camera's z axis, not the straight distance to
            // the vertex. The array holds the amount of fog, the reverse of the factor: a factor
            // of 0.75 is stored as 0.25.
            const Vec3 eye = TransformPoint(TransformPoint(position, state.world), state.view);
            out.fog.push_back(1.0f - FogFactor(state, std::fabs(eye.z)));
        }
    }
}

// Rewrites the lines as separate pairs, so the result must be drawn as a line list with the
// returned count, even if the input was a strip. The arrays must hold at least count prepared
// vertices. With lastPixel, a line from (10.5, 20.5) to (14.5, 20.5) becomes 10.375 to 15.125 in
// x; without it, the end is 14.375.
UINT SeparateScreenLines(D3DPRIMITIVETYPE type, UINT count, bool lastPixel, VertexArrays& arrays)
{
    // A line whose end lies on a pixel centre leaves it to the rasteriser whether it leaves that
    // pixel's diamond, and OpenGL drivers decide by the line's direction. Each end is moved along
    // the line, by its major axis: an eighth of a pixel back keeps the pixel out of doubt on the
    // near side, five eighths on leaves the last pixel's diamond but enters no further one.
    constexpr float kBefore = -0.125f;
    constexpr float kThrough = 0.625f;
    const bool strip = type == D3DPT_LINESTRIP;
    // A strip of 3 vertices has 2 lines; a list of 5 also has 2, and its odd last vertex is
    // dropped.
    const UINT lines = strip ? (count > 0 ? count - 1 : 0) : count / 2;
    VertexArrays in;
    // Moves the input aside so that the output can grow in the same arrays while inner strip
    // vertices are read twice, once as an end and once as a start.
    std::swap(in, arrays);
    const auto append = [&](UINT vertex, float x, float y)
    {
        const float* const p = &in.positions[static_cast<size_t>(vertex) * 4];
        // Takes pixel coordinates and multiplies by w again, since OpenGL will divide by it. Depth
        // and w stay those of the original vertex.
        arrays.positions.insert(arrays.positions.end(), {x * p[3], y * p[3], p[2], p[3]});
        const auto copy = [vertex](const auto& from, auto& to, size_t size)
        {
            if (!from.empty())
            {
                const auto first = from.begin() + static_cast<ptrdiff_t>(vertex * size);
                to.insert(to.end(), first, first + static_cast<ptrdiff_t>(size));
            }
        };
        // The sizes are elements per vertex as PrepareVertices writes them and must change
        // together with it. Empty arrays stay empty.
        copy(in.colours, arrays.colours, 4);
        copy(in.specular, arrays.specular, 3);
        copy(in.texCoords, arrays.texCoords, 2);
        copy(in.fog, arrays.fog, 1);
    };
    for (UINT line = 0; line < lines; ++line)
    {
        const UINT from = strip ? line : line * 2;
        const UINT to = from + 1;
        const float* const a = &in.positions[static_cast<size_t>(from) * 4];
        const float* const b = &in.positions[static_cast<size_t>(to) * 4];
        // Dividing by w gives back pixel positions, in which the eighths of a pixel are meant.
        const float ax = a[0] / a[3], ay = a[1] / a[3];
        const float bx = b[0] / b[3], by = b[1] / b[3];
        const float major = std::max(std::fabs(bx - ax), std::fabs(by - ay));
        // A step of one pixel along the major axis; none for a line without length.
        const float sx = major > 0.0f ? (bx - ax) / major : 0.0f;
        const float sy = major > 0.0f ? (by - ay) / major : 0.0f;
        // In a strip only the final line can run through its last pixel; at an inner joint the
        // next line draws that pixel, and drawing it twice would show when blending. Lines of a
        // list are independent, so each one ends on its own.
        const bool throughLast = lastPixel && (!strip || line + 1 == lines);
        const float end = throughLast ? kThrough : kBefore;
        append(from, ax + sx * kBefore, ay + sy * kBefore);
        append(to, bx + sx * end, by + sy * end);
    }
    return lines * 2;
}
} // namespace d3d8gl
