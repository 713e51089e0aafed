// Types, constants and records of our Direct3D 8 stand-in. The numbers the engine's code relies on
// (blend operations and factors, cull modes, filters, primitive types, the two addressing stages,
// the flexible-vertex-format bits and the SDK version) are the documented ones; every other value
// is our own.
#pragma once

#include <cstdint>

#include "win32/Win32Com.h"
#include "win32/Win32Types.h"
#include "win32/Win32Window.h"

using D3DCOLOR = DWORD;

// The fixed upper half has the top bit set, which makes each result negative as an HRESULT and so
// a failure to FAILED. The code must fit in the lower 16 bits: 2156 is 0x86C and gives 0x8876086C.
constexpr HRESULT MakeD3D8Error(uint32_t code)
{
    return static_cast<HRESULT>(0x88760000u | code);
}

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = MakeD3D8Error(2072);
constexpr HRESULT D3DERR_NOTFOUND = MakeD3D8Error(2150);
constexpr HRESULT D3DERR_MOREDATA = MakeD3D8Error(2151);
// Lost and not reset are two steps of one recovery: while the device is lost the caller can only
// wait; once it answers not reset, Reset can bring it back.
constexpr HRESULT D3DERR_DEVICELOST = MakeD3D8Error(2152);
constexpr HRESULT D3DERR_DEVICENOTRESET = MakeD3D8Error(2153);
constexpr HRESULT D3DERR_NOTAVAILABLE = MakeD3D8Error(2154);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MakeD3D8Error(380);
constexpr HRESULT D3DERR_INVALIDDEVICE = MakeD3D8Error(2155);
constexpr HRESULT D3DERR_INVALIDCALL = MakeD3D8Error(2156);
constexpr HRESULT D3DXERR_INVALIDDATA = MakeD3D8Error(2905);

constexpr UINT D3D_SDK_VERSION = 220;
constexpr UINT D3DADAPTER_DEFAULT = 0;
constexpr DWORD D3DENUM_NO_WHQL_LEVEL = 0x2;

// Colour names list the channels from the highest bits to the lowest with their widths; X marks
// bits that carry nothing. The D formats are for depth buffers, and BytesPerTexel gives 0 for
// them.
enum D3DFORMAT : uint32_t
{
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_D16 = 80,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_D32 = 71,
};

enum D3DDEVTYPE : uint32_t
{
    D3DDEVTYPE_HAL = 1,
    D3DDEVTYPE_REF = 2,
    D3DDEVTYPE_SW = 3,
};

// The pool decides what survives a reset: resources in the default pool must be released first,
// which is why textures and vertex buffers count themselves in liveDefaultPool.
enum D3DPOOL : uint32_t
{
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
    D3DPOOL_SCRATCH = 3,
};

enum D3DRESOURCETYPE : uint32_t
{
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VERTEXBUFFER = 6,
};

enum D3DSWAPEFFECT : uint32_t
{
    D3DSWAPEFFECT_DISCARD = 1,
    D3DSWAPEFFECT_FLIP = 2,
    D3DSWAPEFFECT_COPY = 3,
};

// With a single value, multisampling cannot be asked for.
enum D3DMULTISAMPLE_TYPE : uint32_t
{
    D3DMULTISAMPLE_NONE = 0,
};

// Device creation behaviour.
constexpr DWORD D3DCREATE_MULTITHREADED = 0x04;
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

constexpr DWORD D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;
constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0;

// Resource usage.
constexpr DWORD D3DUSAGE_RENDERTARGET = 0x001;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x002;
// Makes VertexBuffer::Lock refuse D3DLOCK_READONLY.
constexpr DWORD D3DUSAGE_WRITEONLY = 0x008;
// Allows D3DLOCK_DISCARD, and lets a texture in the default pool be locked at all.
constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;

// Lock flags.
constexpr DWORD D3DLOCK_READONLY = 0x0010;
constexpr DWORD D3DLOCK_NOSYSLOCK = 0x0800;
// The caller promises not to touch vertices that earlier draws use; VertexBuffer::Lock takes it
// for dynamic buffers only.
constexpr DWORD D3DLOCK_NOOVERWRITE = 0x1000;
constexpr DWORD D3DLOCK_DISCARD = 0x2000;

// Clear flags.
constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
constexpr DWORD D3DCLEAR_STENCIL = 0x4;

// Capability bits the layer reports.
constexpr DWORD D3DCAPS2_DYNAMICTEXTURES = 0x20000000;
constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x002;
constexpr DWORD D3DPTEXTURECAPS_SQUAREONLY = 0x020;
constexpr DWORD D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x10000;

// Flexible vertex format bits.
constexpr DWORD D3DFVF_XYZ = 0x002;
// Positions already in screen space with a reciprocal w: four floats where D3DFVF_XYZ has three.
constexpr DWORD D3DFVF_XYZRHW = 0x004;
// Covers bits 1 to 3, more than the two position kinds above use; FvfStride gives 0 for the other
// combinations.
constexpr DWORD D3DFVF_POSITION_MASK = 0x00E;
constexpr DWORD D3DFVF_NORMAL = 0x010;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_SPECULAR = 0x080;
constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
// The number of coordinate sets is a count in bits 8 to 11, not one flag per set: D3DFVF_TEX2 is
// 0x200, and 0x200 >> 8 is 2.
constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
constexpr DWORD D3DFVF_TEX0 = 0x000;
constexpr DWORD D3DFVF_TEX1 = 0x100;
constexpr DWORD D3DFVF_TEX2 = 0x200;

// VertexCountOf has a case for each of these; a type added here without one there would count 0
// vertices.
enum D3DPRIMITIVETYPE : uint32_t
{
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

enum D3DTRANSFORMSTATETYPE : uint32_t
{
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    // The texture matrices are consecutive, so stage n is 16 + n, up to 23 for stage 7.
    D3DTS_TEXTURE0 = 16,
    D3DTS_TEXTURE7 = 23,
    D3DTS_WORLD = 256,
};

// Render states; the numbers are our own and dense, so the device keeps them in an array.
enum D3DRENDERSTATETYPE : uint32_t
{
    // Only this state has a written number and the rest count up from it, so D3DRS_BLENDOP is 48
    // and D3DRS_COUNT 49. New states must go before D3DRS_COUNT, or an array sized by it has no
    // slot for them. Index 0 stands for no state.
    D3DRS_ZENABLE = 1,
    D3DRS_FILLMODE,
    D3DRS_SHADEMODE,
    D3DRS_ZWRITEENABLE,
    D3DRS_ALPHATESTENABLE,
    D3DRS_LASTPIXEL,
    D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,
    D3DRS_CULLMODE,
    D3DRS_ZFUNC,
    D3DRS_ALPHAREF,
    D3DRS_ALPHAFUNC,
    D3DRS_DITHERENABLE,
    D3DRS_ALPHABLENDENABLE,
    D3DRS_FOGENABLE,
    D3DRS_SPECULARENABLE,
    D3DRS_FOGCOLOR,
    D3DRS_FOGTABLEMODE,
    D3DRS_FOGSTART,
    // A float passed as its bit pattern, as are the fog start and density; see FloatBits.
    D3DRS_FOGEND,
    D3DRS_FOGDENSITY,
    D3DRS_EDGEANTIALIAS,
    D3DRS_ZBIAS,
    D3DRS_RANGEFOGENABLE,
    D3DRS_STENCILENABLE,
    D3DRS_STENCILFAIL,
    D3DRS_STENCILZFAIL,
    D3DRS_STENCILPASS,
    D3DRS_STENCILFUNC,
    D3DRS_STENCILREF,
    D3DRS_STENCILMASK,
    D3DRS_STENCILWRITEMASK,
    D3DRS_TEXTUREFACTOR,
    D3DRS_CLIPPING,
    D3DRS_LIGHTING,
    D3DRS_AMBIENT,
    D3DRS_FOGVERTEXMODE,
    D3DRS_COLORVERTEX,
    D3DRS_LOCALVIEWER,
    D3DRS_NORMALIZENORMALS,
    D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_SPECULARMATERIALSOURCE,
    D3DRS_AMBIENTMATERIALSOURCE,
    D3DRS_EMISSIVEMATERIALSOURCE,
    D3DRS_CLIPPLANEENABLE,
    D3DRS_POINTSIZE,
    D3DRS_COLORWRITEENABLE,
    D3DRS_BLENDOP,
    D3DRS_COUNT // one past the last state
};

// Texture stage states; 13 and 14 are the documented addressing numbers the engine passes.
enum D3DTEXTURESTAGESTATETYPE : uint32_t
{
    // Unlike the render states these numbers have gaps, so an array indexed by them and sized by
    // D3DTSS_COUNT has slots that no state uses.
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_ADDRESSU = 13,
    D3DTSS_ADDRESSV = 14,
    D3DTSS_BORDERCOLOR = 15,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
    D3DTSS_MIPFILTER = 18,
    D3DTSS_MIPMAPLODBIAS = 19,
    D3DTSS_MAXMIPLEVEL = 20,
    D3DTSS_MAXANISOTROPY = 21,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
    D3DTSS_COUNT = 32 // one past the last state
};

// How a stage combines its arguments. D3DTOP_DISABLE also ends the chain: the stages after it do
// not run. The 2X and 4X forms scale the product, which brightens the result.
enum D3DTEXTUREOP : uint32_t
{
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
};

// Texture arguments.
constexpr DWORD D3DTA_DIFFUSE = 0x0;
// The result of the stage before; in stage 0, which has none, it is the diffuse colour.
constexpr DWORD D3DTA_CURRENT = 0x1;
constexpr DWORD D3DTA_TEXTURE = 0x2;
// The constant colour held in D3DRS_TEXTUREFACTOR.
constexpr DWORD D3DTA_TFACTOR = 0x3;
constexpr DWORD D3DTA_SPECULAR = 0x4;

// What happens to coordinates outside 0..1: 1.25 reads at 0.25 with wrap, at 0.75 with mirror and
// at the edge with clamp; border gives D3DTSS_BORDERCOLOR.
enum D3DTEXTUREADDRESS : uint32_t
{
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
};

enum D3DTEXTUREFILTERTYPE : uint32_t
{
    // Meant for D3DTSS_MIPFILTER, where it turns mipmapping off.
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
    D3DTEXF_ANISOTROPIC = 3,
};

enum D3DTEXTURETRANSFORMFLAGS : uint32_t
{
    D3DTTFF_DISABLE = 0,
};

// Subtract is source minus target, and the reversed form is target minus source.
enum D3DBLENDOP : uint32_t
{
    D3DBLENDOP_ADD = 1,
    D3DBLENDOP_SUBTRACT = 2,
    D3DBLENDOP_REVSUBTRACT = 3,
    D3DBLENDOP_MIN = 4,
    D3DBLENDOP_MAX = 5,
};

// The factors that source and target are multiplied by before the blend operation. With
// D3DBLEND_SRCALPHA and D3DBLEND_INVSRCALPHA, a source alpha of 0.25 gives a quarter of the source
// plus three quarters of the target.
enum D3DBLEND : uint32_t
{
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11,
    D3DBLEND_BOTHSRCALPHA = 12,
    D3DBLEND_BOTHINVSRCALPHA = 13,
};

// Names the winding that is dropped, not the one that is kept: D3DCULL_CCW draws the clockwise
// faces.
enum D3DCULL : uint32_t
{
    D3DCULL_NONE = 1,
    D3DCULL_CW = 2,
    D3DCULL_CCW = 3,
};

// The new value is on the left: D3DCMP_LESSEQUAL passes a pixel whose depth is less than or equal
// to the stored one, so geometry drawn again at the same depth still shows.
enum D3DCMPFUNC : uint32_t
{
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};

enum D3DFILLMODE : uint32_t
{
    D3DFILL_POINT = 1,
    D3DFILL_WIREFRAME = 2,
    D3DFILL_SOLID = 3,
};

enum D3DSHADEMODE : uint32_t
{
    D3DSHADE_FLAT = 1,
    D3DSHADE_GOURAUD = 2,
};

enum D3DFOGMODE : uint32_t
{
    D3DFOG_NONE = 0,
    D3DFOG_EXP = 1,
    D3DFOG_EXP2 = 2,
    D3DFOG_LINEAR = 3,
};

enum D3DZBUFFERTYPE : uint32_t
{
    D3DZB_FALSE = 0,
    D3DZB_TRUE = 1,
};

// Where lighting takes a material colour from: the material itself, or the first (diffuse) or
// second (specular) vertex colour.
enum D3DMATERIALCOLORSOURCE : uint32_t
{
    D3DMCS_MATERIAL = 0,
    D3DMCS_COLOR1 = 1,
    D3DMCS_COLOR2 = 2,
};

enum D3DLIGHTTYPE : uint32_t
{
    D3DLIGHT_POINT = 1,
    D3DLIGHT_SPOT = 2,
    D3DLIGHT_DIRECTIONAL = 3,
};

struct D3DVECTOR
{
    float x;
    float y;
    float z;
};

struct D3DCOLORVALUE
{
    float r;
    float g;
    float b;
    float a;
};

// A 4 x 4 matrix of row vectors: a point p becomes p * M, translation in _41.._43.
struct D3DMATRIX
{
    // Two views of the same 16 floats. The names count from 1 and the indices from 0, row first,
    // so _41 is m[3][0].
    union
    {
        struct
        {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
};

struct D3DRECT
{
    LONG x1;
    LONG y1;
    LONG x2;
    LONG y2;
};

// A corner and a size, unlike D3DRECT, which holds two corners. DefaultDeviceState fills it by
// position, so the order of the fields matters.
struct D3DVIEWPORT8
{
    DWORD X;
    DWORD Y;
    DWORD Width;
    DWORD Height;
    float MinZ;
    float MaxZ;
};

struct D3DLIGHT8
{
    D3DLIGHTTYPE Type;
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Ambient;
    D3DVECTOR Position;
    D3DVECTOR Direction;
    float Range;
    float Falloff;
    // The three factors divide the light by A0 + A1 * d + A2 * d * d at distance d: with 1, 0 and
    // 0.25, a point at distance 2 gets half.
    float Attenuation0;
    float Attenuation1;
    float Attenuation2;
    // Spot lights only: the full angles of the inner and outer cone in radians, with the light
    // fading between them.
    float Theta;
    float Phi;
};

struct D3DMATERIAL8
{
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    float Power;
};

// AdapterScript lists its modes by position, so the fields must keep this order.
struct D3DDISPLAYMODE
{
    UINT Width;
    UINT Height;
    UINT RefreshRate;
    D3DFORMAT Format;
};

struct D3DPRESENT_PARAMETERS
{
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    // Read only when EnableAutoDepthStencil is set.
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT FullScreen_PresentationInterval;
};

struct D3DADAPTER_IDENTIFIER8
{
    // Fixed buffers: a name has to fit with its closing zero, so 511 characters at most.
    char Driver[512];
    char Description[512];
    LARGE_INTEGER DriverVersion;
    DWORD VendorId;
    DWORD DeviceId;
    DWORD SubSysId;
    DWORD Revision;
    DWORD WHQLLevel;
};

// The capabilities the engine reads; the rest of the real record has no reader here.
struct D3DCAPS8
{
    D3DDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD Caps2;
    DWORD DevCaps;
    DWORD TextureCaps;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD MaxTextureAspectRatio;
    DWORD MaxActiveLights;
    DWORD MaxSimultaneousTextures;
    DWORD MaxPrimitiveCount;
    DWORD MaxVertexIndex;
    DWORD MaxStreams;
    DWORD MaxStreamStride;
};

struct D3DLOCKED_RECT
{
    // Bytes from the start of one row to the start of the next. Step by this and not by the width
    // of the locked rectangle, whose rows lie within the full rows of the level.
    int32_t Pitch;
    void* pBits;
};

// Texture::GetLevelDesc fills this by position, so reordering fields would mix up values without
// an error wherever the types convert. Size is the level's bytes.
struct D3DSURFACE_DESC
{
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    UINT Width;
    UINT Height;
};

// Filled by position in VertexBuffer::GetDesc, so its order matters too.
struct D3DVERTEXBUFFER_DESC
{
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
    DWORD FVF;
};

// Packs four 0..255 channels into a device colour (alpha in the top byte, blue in the lowest).
constexpr D3DCOLOR D3DCOLOR_ARGB(DWORD a, DWORD r, DWORD g, DWORD b)
{
    // The masks keep a channel from spilling into its neighbour, and a value over 255 loses its
    // upper bits instead of being clamped: 256 becomes 0. Channels 255, 128, 64, 0 give
    // 0xFF804000.
    return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}
