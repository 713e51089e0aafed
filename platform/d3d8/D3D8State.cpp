// Sizes of formats and vertices, and the state of a fresh device.
#include "d3d8/D3D8Backend.h"

#include <cstring>

namespace d3d8
{

// Formats without a case, the depth formats among them, give 0, so a caller can use 0 as the sign
// of a format that textures cannot have.
UINT BytesPerTexel(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
        return 2;
    default:
        return 0;
    }
}

// Adds up the parts a vertex format names; 0 means the format is not supported. D3DFVF_XYZRHW with
// D3DFVF_DIFFUSE and D3DFVF_TEX1 is 16 + 4 + 8 = 28 bytes.
UINT FvfStride(DWORD fvf)
{
    constexpr DWORD known = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_DIFFUSE |
                            D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK;
    // A bit outside the known ones could add bytes not counted here, so the whole format is
    // refused rather than given a stride that is too short.
    if ((fvf & ~known) != 0)
        return 0;
    UINT stride = 0;
    // The position is a field of several bits and is compared as a whole: a value with both the
    // XYZ and the XYZRHW bit matches neither case.
    switch (fvf & D3DFVF_POSITION_MASK)
    {
    case D3DFVF_XYZ:
        stride = 12;
        break;
    case D3DFVF_XYZRHW:
        stride = 16;
        break;
    default:
        return 0;
    }
    if (fvf & D3DFVF_NORMAL)
        stride += 12;
    if (fvf & D3DFVF_DIFFUSE)
        stride += 4;
    if (fvf & D3DFVF_SPECULAR)
        stride += 4;
    const UINT texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (texCount > kMaxTextureStages)
        return 0;
    // Each texture coordinate set is two floats, 8 bytes.
    return stride + texCount * 8;
}

// Lists use fresh vertices for each primitive, strips and fans share them: 10 triangles take 30
// vertices as a list but 12 as a strip or fan. Unknown types give 0.
UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    // Counted in 64 bits, so a product too large for UINT is seen instead of wrapping: 0x60000000
    // triangles as a list would wrap to 0x20000000 vertices.
    uint64_t count = 0;
    switch (type)
    {
    case D3DPT_POINTLIST:
        count = primitiveCount;
        break;
    case D3DPT_LINELIST:
        count = uint64_t(primitiveCount) * 2;
        break;
    case D3DPT_LINESTRIP:
        count = uint64_t(primitiveCount) + 1;
        break;
    case D3DPT_TRIANGLELIST:
        count = uint64_t(primitiveCount) * 3;
        break;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        count = uint64_t(primitiveCount) + 2;
        break;
    default:
        return 0;
    }
    // Without the test for zero, a strip of no primitives would still ask for 1 or 2 vertices.
    return primitiveCount == 0 || count > UINT32_MAX ? 0 : UINT(count);
}

namespace
{

D3DMATRIX Identity()
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Render states are DWORDs, so float states travel as their bit pattern: 1.0f becomes 0x3F800000,
// not 1. Copying the bytes avoids reading a float through a pointer of another type.
DWORD FloatBits(float value)
{
    DWORD bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

// Builds the state from the size of the back buffer and whether there is a depth buffer. States
// not named here keep what DeviceState itself starts with.
DeviceState DefaultDeviceState(UINT backBufferWidth, UINT backBufferHeight, bool depthBuffer)
{
    DeviceState state;
    auto& rs = state.renderStates;
    // Depth testing starts on only when there is a depth buffer to test against.
    rs[D3DRS_ZENABLE] = depthBuffer ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = 1;
    rs[D3DRS_LASTPIXEL] = 1;
    // Factors one and zero make blending, once enabled, replace the target until the engine sets
    // others.
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGEND] = FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = 1;
    rs[D3DRS_STENCILZFAIL] = 1;
    rs[D3DRS_STENCILPASS] = 1;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_CLIPPING] = 1;
    rs[D3DRS_LIGHTING] = 1;
    rs[D3DRS_COLORVERTEX] = 1;
    rs[D3DRS_LOCALVIEWER] = 1;
    // With these sources, lighting takes diffuse and specular from the two vertex colours, and
    // ambient and emissive from the material.
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
    // One bit for each of the four colour channels, all writable.
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;

    for (DWORD stage = 0; stage < kMaxTextureStages; ++stage)
    {
        auto& ts = state.stageStates[stage];
        // Only stage 0 starts active, multiplying the texture with the incoming colour; its alpha
        // comes from the texture alone.
        ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage starts with the coordinate set of its own number.
        ts[D3DTSS_TEXCOORDINDEX] = stage;
        ts[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        ts[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        ts[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        ts[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        ts[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        ts[D3DTSS_MAXANISOTROPY] = 1;
        ts[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        state.textureTransforms[stage] = Identity();
    }

    state.world = Identity();
    state.view = Identity();
    state.projection = Identity();
    // The viewport covers the whole back buffer and the full depth range, so it depends on the
    // size passed in.
    state.viewport = {0, 0, backBufferWidth, backBufferHeight, 0.0f, 1.0f};
    state.material.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    state.backBufferWidth = backBufferWidth;
    state.backBufferHeight = backBufferHeight;
    return state;
}

} // namespace d3d8
