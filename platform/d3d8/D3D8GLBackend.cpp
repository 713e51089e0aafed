/*
 * Carries out device calls with fixed-function OpenGL and answers adapter queries through SDL.
 * CreateSurface makes the context; after that, drawing, clearing, presenting and reading pixels
 * pass through Ready, which checks the thread and binds the back buffer. Draw unpacks vertices
 * into shared arrays, sets the raster, transform, texture and fog state anew, then issues one
 * draw. Small functions map device constants to OpenGL ones and give unlisted values a default.
 * Adapter queries also work with no surface.
 */
#include "d3d8/D3D8GLBackend.h"

#include "d3d8/D3D8GLFunctions.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace d3d8gl
{
namespace
{
// Texture memory the device claims at most: a budget, not a measurement (the drivers we run on
// share the machine's memory and do not report video memory).
constexpr uint64_t kTextureBudgetMax = 1024ull * 1024 * 1024;
// Also the answer when physical memory cannot be read, since a size of 0 is raised to this floor.
constexpr uint64_t kTextureBudgetMin = 64ull * 1024 * 1024;
// Used for the largest texture when no OpenGL context can be made to ask.
constexpr uint32_t kFallbackTextureSize = 2048;

// Keeps SDL's video running for an adapter query made before any window exists.
class VideoScope
{
public:
    // m_started is true only if video was off and this object turned it on. Video that was already
    // running is left to its owner.
    VideoScope()
        : m_started(SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
    {
    }
    ~VideoScope()
    {
        // Scopes can nest: GetModes holds one while it calls GetDisplayMode, whose inner scope
        // finds video running and so leaves it on.
        if (m_started)
        {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
    // A copy would shut video down a second time.
    VideoScope(const VideoScope&) = delete;
    VideoScope& operator=(const VideoScope&) = delete;
    // Asks SDL rather than m_started, so it is also true when someone else started video.
    bool Running() const { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

private:
    bool m_started;
};

D3DFORMAT FormatOf(Uint32 format)
{
    // A mode with no stated format is taken as 32-bit colour without alpha, so it still has a
    // usable format.
    if (format == SDL_PIXELFORMAT_UNKNOWN)
    {
        return D3DFMT_X8R8G8B8;
    }
    // Bytes are tested before bits because both layouts can have 24 colour bits.
    // SDL_PIXELFORMAT_RGB24 fills 3 bytes and becomes R8G8B8; SDL_PIXELFORMAT_RGB888 fills 4 bytes
    // and falls through to X8R8G8B8.
    if (SDL_BYTESPERPIXEL(format) == 3)
    {
        return D3DFMT_R8G8B8;
    }
    if (SDL_BITSPERPIXEL(format) >= 24)
    {
        return SDL_ISPIXELFORMAT_ALPHA(format) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    }
    // Must come before the 15 and 16 bit test, which would take a 565 format for X1R5G5B5.
    if (format == SDL_PIXELFORMAT_RGB565 || format == SDL_PIXELFORMAT_BGR565)
    {
        return D3DFMT_R5G6B5;
    }
    if (SDL_BITSPERPIXEL(format) == 15 || SDL_BITSPERPIXEL(format) == 16)
    {
        return SDL_ISPIXELFORMAT_ALPHA(format) ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
    }
    return D3DFMT_UNKNOWN;
}

D3DDISPLAYMODE ModeOf(const SDL_DisplayMode& mode)
{
    // A negative refresh rate would turn into a huge unsigned number, so it is raised to 0.
    return {static_cast<UINT>(mode.w), static_cast<UINT>(mode.h),
            static_cast<UINT>(std::max(mode.refresh_rate, 0)), FormatOf(mode.format)};
}

// Taking the array by reference keeps its size, so sizeof gives 512 and not the size of a pointer.
// Longer text is cut to 511 characters and still ends in a zero.
void CopyName(char (&target)[512], const std::string& text)
{
    std::snprintf(target, sizeof(target), "%s", text.c_str());
}

GLenum CompareFunction(DWORD function)
{
    switch (function)
    {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    // Covers D3DCMP_ALWAYS and values outside the enumeration, so an odd state lets everything
    // pass.
    default:
        return GL_ALWAYS;
    }
}

// The source flag says which side of the blend is wanted, because three factors differ by side.
// For D3DBLEND_BOTHSRCALPHA the source gets alpha and the destination one minus alpha.
GLenum BlendFactor(DWORD factor, bool source)
{
    switch (factor)
    {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return source ? GL_SRC_ALPHA_SATURATE : GL_ONE;
    case D3DBLEND_BOTHSRCALPHA:
        return source ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_BOTHINVSRCALPHA:
        return source ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    // Unknown factors give one for the source and zero for the destination, which under addition
    // draws as if blending were off.
    default:
        return source ? GL_ONE : GL_ZERO;
    }
}

GLenum BlendEquation(DWORD operation)
{
    switch (operation)
    {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE type)
{
    switch (type)
    {
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST:
        return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    // Point lists and unknown types both end here.
    default:
        return GL_POINTS;
    }
}

GLint AddressMode(DWORD mode)
{
    switch (mode)
    {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// Anisotropic filtering counts as linear.
bool IsLinear(DWORD filter)
{
    return filter == D3DTEXF_LINEAR || filter == D3DTEXF_ANISOTROPIC;
}

// OpenGL packs the filter within a level and the choice between levels into one value. Linear with
// point mips gives GL_LINEAR_MIPMAP_NEAREST: smooth within a level, nearest level chosen. With no
// mip filter, only the base level is read.
GLint MinFilter(DWORD min, DWORD mip)
{
    const bool linear = IsLinear(min);
    switch (mip)
    {
    case D3DTEXF_NONE:
        return linear ? GL_LINEAR : GL_NEAREST;
    case D3DTEXF_POINT:
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    default:
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
}

// The packed colour is alpha, red, green, blue from the top byte down, while OpenGL takes red
// first and alpha last. 0x80FF0000 becomes 1, 0, 0, 0.502.
void ColourOf(D3DCOLOR packed, GLfloat out[4])
{
    out[0] = static_cast<GLfloat>((packed >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<GLfloat>((packed >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<GLfloat>(packed & 0xFF) / 255.0f;
    out[3] = static_cast<GLfloat>((packed >> 24) & 0xFF) / 255.0f;
}

GLint CombineSource(DWORD argument)
{
    // The argument's selector; the first stage's current colour is the diffuse colour.
    switch (argument & 0x0F)
    {
    case D3DTA_TEXTURE:
        return GL_TEXTURE;
    case D3DTA_TFACTOR:
        return GL_CONSTANT;
    default:
        return GL_PRIMARY_COLOR;
    }
}

// One half (colour or alpha) of the first stage's blending of texture and diffuse colour.
struct CombineNames
{
    // All but operand are OpenGL parameter names, which differ between the colour half and the
    // alpha half; operand is a value written to both operand parameters.
    GLenum mode;
    GLenum source0;
    GLenum source1;
    GLenum operand0;
    GLenum operand1;
    GLint operand; // the colour or the alpha of each source
    GLenum scale;
};

// Starts from plain modulation, argument 1 times argument 2, and each case changes only what
// differs. MODULATE2X with both arguments at 0.5 gives 0.5 * 0.5 * 2 = 0.5. Operations not listed
// stay plain modulation.
void Combine(const CombineNames& names, DWORD operation, DWORD argument1, DWORD argument2)
{
    GLint mode = GL_MODULATE;
    GLfloat scale = 1.0f;
    GLint first = CombineSource(argument1);
    switch (operation)
    {
    case D3DTOP_DISABLE:
        // Nothing of the texture: the diffuse value passes.
        mode = GL_REPLACE;
        first = GL_PRIMARY_COLOR;
        break;
    case D3DTOP_SELECTARG1:
        mode = GL_REPLACE;
        break;
    case D3DTOP_SELECTARG2:
        mode = GL_REPLACE;
        // GL_REPLACE reads source 0 only, so the second argument has to be moved there.
        first = CombineSource(argument2);
        break;
    case D3DTOP_MODULATE2X:
        scale = 2.0f;
        break;
    case D3DTOP_MODULATE4X:
        scale = 4.0f;
        break;
    case D3DTOP_ADD:
        mode = GL_ADD;
        break;
    default:
        break;
    }
    glTexEnvi(GL_TEXTURE_ENV, names.mode, mode);
    glTexEnvi(GL_TEXTURE_ENV, names.source0, first);
    glTexEnvi(GL_TEXTURE_ENV, names.source1, CombineSource(argument2));
    glTexEnvi(GL_TEXTURE_ENV, names.operand0, names.operand);
    glTexEnvi(GL_TEXTURE_ENV, names.operand1, names.operand);
    // Written on every call, because a scale of 2 or 4 from an earlier draw would otherwise stay
    // in force.
    glTexEnvf(GL_TEXTURE_ENV, names.scale, scale);
}

// sysconf returns -1 on failure, so both values must be positive; 0 means unknown. The cast comes
// before the product so that it is computed in 64 bits.
uint64_t PhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * pageSize : 0;
}
} // namespace

Backend::~Backend()
{
    // Done in the body, while the members still exist, so that textures are cleared before the
    // context goes.
    DestroySurface();
}

HRESULT Backend::OnCall(const d3d8::CallInfo&)
{
    // Accepts every announced call, so this backend vetoes nothing and the caller's own checks
    // decide.
    return D3D_OK;
}

HRESULT Backend::GetDisplayMode(D3DDISPLAYMODE* mode)
{
    const VideoScope video;
    SDL_DisplayMode desktop{};
    // The tests run left to right, so SDL is asked only with video running and a place for the
    // answer. On failure the caller's mode is left untouched.
    if (mode == nullptr || !video.Running() || SDL_GetDesktopDisplayMode(0, &desktop) != 0 ||
        desktop.w <= 0 || desktop.h <= 0)
    {
        return D3DERR_NOTAVAILABLE;
    }
    *mode = ModeOf(desktop);
    return D3D_OK;
}

std::vector<D3DDISPLAYMODE> Backend::GetModes()
{
    const VideoScope video;
    std::vector<D3DDISPLAYMODE> modes;
    if (!video.Running())
    {
        return modes;
    }
    // A negative count signals an SDL error; the loop then does not run and the desktop fallback
    // below applies.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode{};
        // A driver without a mode list (the off-screen one) reports one empty mode.
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0)
        {
            modes.push_back(ModeOf(mode));
        }
    }
    // When no usable mode is listed, the desktop's own mode stands in, so a full-screen request
    // for that size and format can still match.
    D3DDISPLAYMODE desktop{};
    if (modes.empty() && GetDisplayMode(&desktop) == D3D_OK)
    {
        modes.push_back(desktop);
    }
    return modes;
}

void Backend::GetIdentifier(D3DADAPTER_IDENTIFIER8* identifier)
{
    if (identifier == nullptr)
    {
        return;
    }
    *identifier = D3DADAPTER_IDENTIFIER8{};
    AdapterInfo adapter = m_context.Adapter();
    // A live context already knows its adapter; the separate query runs only without one. If that
    // fails too, fixed names are reported, as the method cannot return an error.
    if (!m_context.IsCreated() && !QueryAdapter(adapter))
    {
        CopyName(identifier->Driver, "OpenGL");
        CopyName(identifier->Description, "no OpenGL adapter");
        return;
    }
    CopyName(identifier->Driver, adapter.vendor);
    CopyName(identifier->Description, adapter.renderer);
}

void Backend::GetCaps(D3DCAPS8* caps)
{
    if (caps == nullptr)
    {
        return;
    }
    AdapterInfo adapter = m_context.Adapter();
    if (!m_context.IsCreated() && !QueryAdapter(adapter))
    {
        // Only the texture size needs a fallback, as the other caps here do not depend on the
        // adapter.
        adapter.maxTextureSize = kFallbackTextureSize;
    }
    *caps = D3DCAPS8{};
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->AdapterOrdinal = D3DADAPTER_DEFAULT;
    caps->Caps2 = D3DCAPS2_DYNAMICTEXTURES;
    caps->DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps->TextureCaps = 0; // any size, not only powers of two, not only squares
    caps->MaxTextureWidth = adapter.maxTextureSize;
    caps->MaxTextureHeight = adapter.maxTextureSize;
    caps->MaxTextureAspectRatio = adapter.maxTextureSize;
    caps->MaxActiveLights = d3d8::kMaxLights;
    // Only the first stage takes part in drawing.
    caps->MaxSimultaneousTextures = 1;
    caps->MaxPrimitiveCount = 0xFFFFF;
    caps->MaxVertexIndex = 0xFFFFF;
    caps->MaxStreams = 1;
    caps->MaxStreamStride = 255;
}

UINT Backend::GetAvailableTextureMem()
{
    // A quarter of physical memory, held between the two limits. With 8 GiB the quarter is 2 GiB
    // and is cut to 1 GiB; with 100 MiB of textures in use the answer is 924 MiB.
    const uint64_t budget = std::clamp(PhysicalMemory() / 4, kTextureBudgetMin, kTextureBudgetMax);
    const uint64_t used = m_textures.Bytes();
    // Use above the budget reports 0 rather than wrapping to a huge value. The 1 GiB ceiling keeps
    // the result within 32 bits.
    return static_cast<UINT>(used < budget ? budget - used : 0);
}

HRESULT Backend::CreateSurface(HWND window, DWORD, const D3DPRESENT_PARAMETERS& parameters)
{
    // Creating again replaces the old surface, and its textures go with it. If the new context
    // then fails, the old one is already gone.
    DestroySurface();
    uint32_t width = parameters.BackBufferWidth;
    uint32_t height = parameters.BackBufferHeight;
    RECT client{};
    if ((width == 0 || height == 0) && window != nullptr && GetClientRect(window, &client) != 0)
    {
        // Each zero side is filled on its own: 800 by 0 over a 640x480 client area gives 800x480.
        // The floor of 1 keeps a window with an empty client area from asking for a zero size.
        width = width != 0 ? width : static_cast<uint32_t>(std::max<LONG>(client.right, 1));
        height = height != 0 ? height : static_cast<uint32_t>(std::max<LONG>(client.bottom, 1));
    }
    SDL_Window* const sdlWindow = window != nullptr ? PlatGetSDLWindow(window) : nullptr;
    if (!m_context.Create(sdlWindow, width, height, parameters.BackBufferFormat == D3DFMT_A8R8G8B8))
    {
        // The HRESULT cannot carry the context's error text, so it goes to stderr.
        std::fprintf(stderr, "OpenGL device: %s\n", m_context.Error().c_str());
        return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
}

// Resizes the back buffer within the existing context and does not clear the texture cache, unlike
// CreateSurface. The sizes are passed on as given, so zeros must be filled in by the caller.
HRESULT Backend::ResetSurface(const D3DPRESENT_PARAMETERS& parameters)
{
    if (!Ready())
    {
        return D3DERR_INVALIDCALL;
    }
    if (!m_context.ResizeBackBuffer(parameters.BackBufferWidth, parameters.BackBufferHeight))
    {
        return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
}

void Backend::DestroySurface()
{
    // Makes repeated calls harmless, which the destructor and CreateSurface rely on.
    if (!m_context.IsCreated())
    {
        return;
    }
    // OpenGL deletes textures from the current context, so ours must be current before the cache
    // is cleared, and the cache must be cleared before the context is destroyed.
    m_context.MakeCurrent();
    m_textures.Clear();
    m_context.Destroy();
}

bool Backend::Ready()
{
    // OpenGL calls act on the calling thread's context, so a call from another thread is turned
    // away before anything is bound.
    if (!m_context.IsCreated() || !m_context.OnOwnerThread())
    {
        return false;
    }
    m_context.BindBackBuffer();
    // Runs after the thread check, so cache work happens with the context usable.
    m_textures.Collect();
    return true;
}

// Cuts the rectangle to the back buffer. The second corner is clamped no lower than the first, so
// a reversed rectangle becomes empty instead of giving glScissor a negative size, which is an
// error. On a 640 wide buffer, x from -10 to 50 becomes 0 to 50. Y is not flipped because rows are
// stored top first.
void Backend::SetScissor(LONG x1, LONG y1, LONG x2, LONG y2)
{
    const LONG width = static_cast<LONG>(m_context.Width());
    const LONG height = static_cast<LONG>(m_context.Height());
    x1 = std::clamp<LONG>(x1, 0, width);
    x2 = std::clamp<LONG>(x2, x1, width);
    y1 = std::clamp<LONG>(y1, 0, height);
    y2 = std::clamp<LONG>(y2, y1, height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x1, y1, x2 - x1, y2 - y1);
}

HRESULT Backend::Clear(const d3d8::ClearCall& clear, const d3d8::DeviceState& state)
{
    if (!Ready())
    {
        return D3DERR_INVALIDCALL;
    }
    GLbitfield mask = 0;
    if ((clear.flags & D3DCLEAR_TARGET) != 0)
    {
        GLfloat colour[4];
        ColourOf(clear.color, colour);
        glClearColor(colour[0], colour[1], colour[2], colour[3]);
        // glClear obeys the write masks, and an earlier draw may have turned some off. The next
        // draw sets its own masks again in ApplyRasterState.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((clear.flags & D3DCLEAR_ZBUFFER) != 0)
    {
        glClearDepth(std::clamp(clear.z, 0.0f, 1.0f));
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (mask == 0)
    {
        return D3D_OK;
    }
    const D3DVIEWPORT8& viewport = state.viewport;
    // glClear ignores the viewport but obeys the scissor, so the area is set that way. With no
    // rectangles the viewport is cleared and the loop below does nothing.
    if (clear.rects.empty())
    {
        SetScissor(static_cast<LONG>(viewport.X), static_cast<LONG>(viewport.Y),
                   static_cast<LONG>(viewport.X + viewport.Width),
                   static_cast<LONG>(viewport.Y + viewport.Height));
        glClear(mask);
    }
    for (const D3DRECT& rect : clear.rects)
    {
        SetScissor(rect.x1, rect.y1, rect.x2, rect.y2);
        glClear(mask);
    }
    return D3D_OK;
}

void Backend::ApplyRasterState(const d3d8::DeviceState& state)
{
    const auto& rs = state.renderStates;
    // The vertex colours supplied by PrepareVertices are used as they are, so OpenGL must not
    // light them again.
    glDisable(GL_LIGHTING);
    glDisable(GL_DITHER);
    switch (rs[D3DRS_CULLMODE])
    {
    case D3DCULL_CW:
    case D3DCULL_CCW:
        // Both name the winding as the picture shows it. The back buffer holds its rows top
        // first, so a triangle clockwise on the screen has a positive area in OpenGL's window
        // coordinates, which OpenGL calls counter-clockwise: its front faces.
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_FRONT : GL_BACK);
        break;
    default:
        glDisable(GL_CULL_FACE);
        break;
    }
    // Any value but D3DZB_FALSE turns the test on, D3DZB_USEW included.
    if (rs[D3DRS_ZENABLE] != D3DZB_FALSE)
    {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(CompareFunction(rs[D3DRS_ZFUNC]));
    }
    else
    {
        glDisable(GL_DEPTH_TEST);
    }
    // OpenGL writes no depth while the depth test is off, whatever this mask says.
    glDepthMask(rs[D3DRS_ZWRITEENABLE] != 0 ? GL_TRUE : GL_FALSE);
    if (rs[D3DRS_ZBIAS] != 0)
    {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // A larger bias must bring the surface nearer, hence the minus sign: a bias of 4 gives an
        // offset of -4 units. The first argument of 0 leaves the slope out.
        glPolygonOffset(0.0f, -static_cast<GLfloat>(rs[D3DRS_ZBIAS]));
    }
    else
    {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    if (rs[D3DRS_ALPHABLENDENABLE] != 0)
    {
        glEnable(GL_BLEND);
        const DWORD source = rs[D3DRS_SRCBLEND];
        // The two combined modes set both sides of the blend from the source state alone, so
        // D3DRS_DESTBLEND is ignored for them.
        const bool both = source == D3DBLEND_BOTHSRCALPHA || source == D3DBLEND_BOTHINVSRCALPHA;
        glBlendFunc(BlendFactor(source, true),
                    BlendFactor(both ? source : rs[D3DRS_DESTBLEND], false));
        GL().blendEquation(BlendEquation(rs[D3DRS_BLENDOP]));
    }
    else
    {
        glDisable(GL_BLEND);
    }
    if (rs[D3DRS_ALPHATESTENABLE] != 0)
    {
        glEnable(GL_ALPHA_TEST);
        // Only the low 8 bits of the reference count: 128 becomes about 0.502.
        glAlphaFunc(CompareFunction(rs[D3DRS_ALPHAFUNC]),
                    static_cast<GLfloat>(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
    }
    else
    {
        glDisable(GL_ALPHA_TEST);
    }
    switch (rs[D3DRS_FILLMODE])
    {
    case D3DFILL_POINT:
        glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
        break;
    case D3DFILL_WIREFRAME:
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        break;
    default:
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        break;
    }
    glShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
    // A flat triangle takes its first vertex's colour on the device, its last in OpenGL's
    // default.
    if (GL().provokingVertex != nullptr)
    {
        // The entry point is optional; without it, flat shading keeps OpenGL's last-vertex rule.
        GL().provokingVertex(GL_FIRST_VERTEX_CONVENTION);
    }
    const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha. A mask of 7 writes colour and
    // leaves alpha alone.
    glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
}

void Backend::ApplyTransforms(const VertexLayout& layout, const d3d8::DeviceState& state)
{
    const D3DVIEWPORT8& viewport = state.viewport;
    const GLfloat width = static_cast<GLfloat>(m_context.Width());
    const GLfloat height = static_cast<GLfloat>(m_context.Height());
    // The viewport clips everything, screen-space vertices too.
    SetScissor(static_cast<LONG>(viewport.X), static_cast<LONG>(viewport.Y),
               static_cast<LONG>(viewport.X + viewport.Width),
               static_cast<LONG>(viewport.Y + viewport.Height));
    // Texture coordinates are used as PrepareVertices gives them, so the texture matrix is reset
    // to identity.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    // Worked case for the matrix below: on a 640 wide buffer, x = 0 becomes 1/640 - 1, which the
    // viewport maps to window position 0.5.
    if (layout.screenSpace)
    {
        // Pixel (x, y) of the device lies at window (x + 0.5, y + 0.5), OpenGL's pixel centre;
        // depth 0..1 becomes -1..1.
        const GLfloat screen[16] = {
            2.0f / width, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f / height,       0.0f,
            0.0f,         0.0f, 0.0f, 2.0f, 0.0f, 1.0f / width - 1.0f, 1.0f / height - 1.0f,
            -1.0f,        1.0f};
        // Screen-space positions count from the back buffer's corner, not the viewport's, so the
        // whole buffer is mapped and the scissor alone does the viewport's clipping.
        glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
        glDepthRange(0.0, 1.0);
        glLoadMatrixf(screen);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        return;
    }
    // At least 1, because the half-pixel shift below divides by these sizes. A shift of 1/vw in a
    // range 2 wide across vw pixels is half a pixel.
    const GLfloat vw = static_cast<GLfloat>(std::max<DWORD>(viewport.Width, 1));
    const GLfloat vh = static_cast<GLfloat>(std::max<DWORD>(viewport.Height, 1));
    // After the device's projection: y turns over (the device's up is towards the first row),
    // depth 0..1 becomes -1..1, and the picture moves half a pixel right and down so that the
    // device's pixel centres land on OpenGL's.
    const GLfloat adjust[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f,      -1.0f,     0.0f,  0.0f,
                                0.0f, 0.0f, 2.0f, 0.0f, 1.0f / vw, 1.0f / vh, -1.0f, 1.0f};
    glViewport(static_cast<GLint>(viewport.X), static_cast<GLint>(viewport.Y),
               static_cast<GLsizei>(vw), static_cast<GLsizei>(vh));
    glDepthRange(viewport.MinZ, viewport.MaxZ);
    // Row-vector matrices read as OpenGL's column-major ones are the same transforms.
    glLoadMatrixf(adjust);
    // OpenGL applies the last multiplied matrix first, so the device's projection runs before the
    // adjustment.
    glMultMatrixf(&state.projection.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&state.view.m[0][0]);
    // World is multiplied after view for the same reason: a vertex goes through world, then view.
    glMultMatrixf(&state.world.m[0][0]);
}

void Backend::ApplyTextureStage(const VertexLayout& layout, const d3d8::DeviceState& state)
{
    const auto& stage = state.stageStates[0];
    const d3d8::TextureStore* const texture = state.textures[0];
    // Without a texture, with the stage disabled, or when binding fails, the draw goes ahead with
    // vertex colours alone. A successful Bind leaves the texture current for the parameter calls
    // below.
    if (texture == nullptr || stage[D3DTSS_COLOROP] == D3DTOP_DISABLE || !m_textures.Bind(*texture))
    {
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }
    glEnable(GL_TEXTURE_2D);
    // Draw switches the coordinate array off when it is empty, and OpenGL then uses the current
    // coordinate, which might be left over from earlier use.
    if (layout.texture == kAbsent)
    {
        glTexCoord2f(0.0f, 0.0f);
    }
    // Filtering and addressing belong to the stage; OpenGL keeps them with the texture, so they
    // are set on whatever texture is bound.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    IsLinear(stage[D3DTSS_MAGFILTER]) ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    MinFilter(stage[D3DTSS_MINFILTER], stage[D3DTSS_MIPFILTER]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, AddressMode(stage[D3DTSS_ADDRESSU]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, AddressMode(stage[D3DTSS_ADDRESSV]));
    GLfloat border[4];
    ColourOf(stage[D3DTSS_BORDERCOLOR], border);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    // The combine settings written below take effect only in this mode.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    GLfloat factor[4];
    ColourOf(state.renderStates[D3DRS_TEXTUREFACTOR], factor);
    // This is the value that CombineSource selects as GL_CONSTANT.
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
    Combine({GL_COMBINE_RGB, GL_SOURCE0_RGB, GL_SOURCE1_RGB, GL_OPERAND0_RGB, GL_OPERAND1_RGB,
             GL_SRC_COLOR, GL_RGB_SCALE},
            stage[D3DTSS_COLOROP], stage[D3DTSS_COLORARG1], stage[D3DTSS_COLORARG2]);
    Combine({GL_COMBINE_ALPHA, GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA, GL_OPERAND0_ALPHA,
             GL_OPERAND1_ALPHA, GL_SRC_ALPHA, GL_ALPHA_SCALE},
            stage[D3DTSS_ALPHAOP], stage[D3DTSS_ALPHAARG1], stage[D3DTSS_ALPHAARG2]);
}

void Backend::ApplyFog(const d3d8::DeviceState& state, bool fogged)
{
    if (!fogged)
    {
        glDisable(GL_FOG);
        return;
    }
    // The vertex stage gives each vertex 1 - its fog factor, which linear fog from 0 to 1 turns
    // back into the factor, interpolated across the primitive as the device does.
    GLfloat colour[4];
    ColourOf(state.renderStates[D3DRS_FOGCOLOR], colour);
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 0.0f);
    // Linear fog computes (end - coordinate) / (end - start), here 1 - coordinate. A vertex factor
    // of 0.75 is stored as 0.25 and comes back as 0.75, the share of the fragment's own colour
    // that is kept.
    glFogf(GL_FOG_END, 1.0f);
    // Makes fog read the per-vertex coordinate instead of the fragment's depth.
    glFogi(GL_FOG_COORD_SRC, GL_FOG_COORD);
    glFogfv(GL_FOG_COLOR, colour);
}

HRESULT Backend::Draw(const d3d8::DrawCall& draw, const d3d8::DeviceState& state)
{
    if (!Ready())
    {
        return D3DERR_INVALIDCALL;
    }
    VertexLayout layout = LayoutOf(draw.fvf);
    const UINT count = d3d8::VertexCountOf(draw.type, draw.primitiveCount);
    // Refuses vertices without a position, a stride smaller than the format needs, and data too
    // short for the count. Two listed triangles at stride 24 need 6 * 24 = 144. The size_t cast
    // keeps the product from wrapping at 32 bits on 64-bit builds.
    if (layout.position == kAbsent || draw.stride < layout.stride ||
        draw.vertices.size() < static_cast<size_t>(count) * draw.stride)
    {
        return D3DERR_INVALIDCALL;
    }
    // The caller's stride may be larger than the format needs, and the walk through the data must
    // step by it.
    layout.stride = draw.stride;
    // Zero primitives succeed, but only after the checks above have passed.
    if (count == 0)
    {
        return D3D_OK;
    }
    // Fills the arrays that the rest of this method reads. Whether fog, specular and texture
    // coordinates are empty decides which OpenGL features are switched on.
    PrepareVertices(draw.vertices, count, layout, state, m_arrays);
    GLenum mode = PrimitiveMode(draw.type);
    UINT drawn = count;
    if (layout.screenSpace && (draw.type == D3DPT_LINELIST || draw.type == D3DPT_LINESTRIP))
    {
        // The arrays are rewritten as separate lines, so a strip too must be drawn as GL_LINES,
        // and with the returned count instead of the original one.
        drawn = SeparateScreenLines(draw.type, count, state.renderStates[D3DRS_LASTPIXEL] != 0,
                                    m_arrays);
        mode = GL_LINES;
    }
    ApplyRasterState(state);
    ApplyTransforms(layout, state);
    ApplyTextureStage(layout, state);
    ApplyFog(state, !m_arrays.fog.empty());
    const Functions& f = GL();
    glEnableClientState(GL_VERTEX_ARRAY);
    // OpenGL keeps only the pointer and reads the data at glDrawArrays, so m_arrays must not
    // change before then. Stride 0 means tightly packed.
    glVertexPointer(4, GL_FLOAT, 0, m_arrays.positions.data());
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, m_arrays.colours.data());
    // Array switches persist between draws, so each optional array is turned on or off explicitly.
    // One left on would make OpenGL read through an old pointer.
    if (!m_arrays.specular.empty())
    {
        // Adds the specular colour after texturing, so the texture does not darken it.
        glEnable(GL_COLOR_SUM);
        glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
        f.secondaryColorPointer(3, GL_UNSIGNED_BYTE, 0, m_arrays.specular.data());
    }
    else
    {
        glDisable(GL_COLOR_SUM);
        glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    }
    if (!m_arrays.texCoords.empty())
    {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, m_arrays.texCoords.data());
    }
    else
    {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (!m_arrays.fog.empty())
    {
        glEnableClientState(GL_FOG_COORD_ARRAY);
        f.fogCoordPointer(GL_FLOAT, 0, m_arrays.fog.data());
    }
    else
    {
        glDisableClientState(GL_FOG_COORD_ARRAY);
    }
    glDrawArrays(mode, 0, static_cast<GLsizei>(drawn));
    return D3D_OK;
}

HRESULT Backend::Present()
{
    if (!Ready())
    {
        return D3DERR_INVALIDCALL;
    }
    m_context.Present();
    return D3D_OK;
}

void Backend::TextureDestroyed(uint64_t textureId)
{
    // Does not go through Ready, so it can be called when no surface exists.
    m_textures.Forget(textureId);
}

std::vector<uint32_t> Backend::ReadPixels(int32_t x, int32_t y, uint32_t width, uint32_t height)
{
    if (!Ready())
    {
        // A failed read still returns the requested number of pixels, all zero, so the caller can
        // index the result without checking its size.
        return std::vector<uint32_t>(static_cast<size_t>(width) * height, 0);
    }
    return m_context.ReadPixels(x, y, width, height);
}

void InstallAsDefault()
{
    // Fills only the default slot, so a factory set with SetBackendFactory still wins. Each call
    // of the lambda makes a new Backend, so Direct3D objects do not share a context. Objects
    // created earlier keep the backend they have.
    d3d8::SetDefaultBackendFactory([] { return std::make_shared<Backend>(); });
}
} // namespace d3d8gl
