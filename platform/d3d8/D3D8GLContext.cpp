/*
 * Builds an SDL OpenGL context together with an off-screen framebuffer that stands in for the back
 * buffer, copies that framebuffer to the window and reads it back. Create works in a fixed order:
 * window, context, pinned driver libraries, entry points, adapter data, back buffer; each step
 * needs the one before, and Destroy undoes them in reverse. The entry points sit in one table
 * shared by the whole process, which LoadGL fills again for each new context. QueryAdapter runs
 * the same path with a tiny temporary Context and keeps what it learned.
 */
#include "d3d8/D3D8GLContext.h"

#include "d3d8/D3D8GLFunctions.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace d3d8gl
{
namespace
{
// One table for the process, not one per context: LoadGL overwrites it in place, so references
// handed out by GL() see the newest lookups.
Functions gFunctions;

// Stores null in the entry when the name is not found, so a failed lookup does not leave a pointer
// from an earlier context behind.
template <typename T> bool Load(T& entry, const char* name)
{
    entry = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
    return entry != nullptr;
}

// The attributes of every context the device makes: OpenGL 2.1 with the fixed-function pipeline.
void RequestCompatibilityContext()
{
    // These are SDL-wide settings that the next SDL_GL_CreateContext reads, so they must be set
    // before it. The profile mask is 0 because profiles only came with OpenGL 3.2; a 2.1 context
    // has none to ask for.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
}

std::string GLString(GLenum name)
{
    // glGetString gives null on an error, and building a std::string from null is undefined, hence
    // the test.
    const GLubyte* const text = glGetString(name);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

// Needs a current context. The strings are copied, so the result outlives the context it was read
// from.
void ReadAdapter(AdapterInfo& info)
{
    info.renderer = GLString(GL_RENDERER);
    info.vendor = GLString(GL_VENDOR);
    info.version = GLString(GL_VERSION);
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    info.maxTextureSize = size > 0 ? static_cast<uint32_t>(size) : 0;
}

// Starts SDL's video for a context without a window of the caller; true when this call started it.
bool StartVideo(std::string& error)
{
    // False here means someone else already runs the video subsystem; Destroy then leaves it
    // running. Failure also ends in false, so the caller must ask SDL_WasInit to tell the two
    // apart.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
    {
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        error = SDL_GetError();
    }
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

// Libraries of the OpenGL driver stack, by a part of their file names.
constexpr const char* kDriverLibraries[] = {"libEGL",     "libGL",   "libglapi", "_dri.so",
                                            "libgallium", "libLLVM", "libdrm",   "libgbm",
                                            "libxcb",     "libX11"};

// Callback of dl_iterate_phdr, which stops at the first non-zero result; returning 0 on each path
// lets it reach the remaining libraries. An empty name, as the main program has, is passed over.
int PinIfDriver(dl_phdr_info* info, size_t, void*)
{
    const char* const path = info->dlpi_name;
    if (path == nullptr || path[0] == '\0')
    {
        return 0;
    }
    for (const char* const part : kDriverLibraries)
    {
        // The match is on the whole path, directories included. RTLD_NOLOAD makes the dlopen below
        // touch only a library that is already loaded, and RTLD_NODELETE keeps it from being
        // unloaded.
        if (std::strstr(path, part) != nullptr)
        {
            // The reference is kept on purpose: the library stays for the rest of the process.
            dlopen(path, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        }
    }
    return 0;
}

// Keeps the driver's libraries loaded once a context has used them, even when SDL's video stops:
// unloaded drivers leave their allocations behind where nothing can tell whose they were, and
// loading them again is slow.
void PinDriver()
{
    // Runs once per process, after the first context was made, because only then are the driver's
    // libraries in the list to be found.
    static std::once_flag pinned;
    std::call_once(pinned, [] { dl_iterate_phdr(PinIfDriver, nullptr); });
}

// One pixel is enough: drawing goes to the framebuffer object, whose size does not depend on the
// window's.
SDL_Window* MakeHiddenWindow()
{
    return SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}
} // namespace

const Functions& GL()
{
    return gFunctions;
}

// Each Load stands before "&& ok" so that it still runs after an earlier failure; the other way
// round, the first missing entry would leave the rest of the table unfilled.
bool LoadGL()
{
    Functions& f = gFunctions;
    bool ok = Load(f.genFramebuffers, "glGenFramebuffers");
    ok = Load(f.deleteFramebuffers, "glDeleteFramebuffers") && ok;
    ok = Load(f.bindFramebuffer, "glBindFramebuffer") && ok;
    ok = Load(f.framebufferRenderbuffer, "glFramebufferRenderbuffer") && ok;
    ok = Load(f.checkFramebufferStatus, "glCheckFramebufferStatus") && ok;
    ok = Load(f.blitFramebuffer, "glBlitFramebuffer") && ok;
    ok = Load(f.genRenderbuffers, "glGenRenderbuffers") && ok;
    ok = Load(f.deleteRenderbuffers, "glDeleteRenderbuffers") && ok;
    ok = Load(f.bindRenderbuffer, "glBindRenderbuffer") && ok;
    ok = Load(f.renderbufferStorage, "glRenderbufferStorage") && ok;
    ok = Load(f.blendEquation, "glBlendEquation") && ok;
    ok = Load(f.blendFuncSeparate, "glBlendFuncSeparate") && ok;
    ok = Load(f.fogCoordPointer, "glFogCoordPointer") && ok;
    ok = Load(f.secondaryColorPointer, "glSecondaryColorPointer") && ok;
    // Cleared first because the table is reused: without the extension, a pointer from a former
    // context must not remain. The extension is asked for because a lookup can return an address
    // for a function the driver does not support. Its absence does not make LoadGL fail.
    f.provokingVertex = nullptr;
    if (SDL_GL_ExtensionSupported("GL_ARB_provoking_vertex"))
    {
        Load(f.provokingVertex, "glProvokingVertex");
    }
    return ok;
}

Context::~Context()
{
    Destroy();
}

// A second call first tears down the former context. Failures go through Destroy, which does not
// touch m_error, so the reason survives the clean-up.
bool Context::Create(SDL_Window* window, uint32_t width, uint32_t height, bool alpha)
{
    Destroy();
    // Stored before ResizeBackBuffer, which picks the colour format from it.
    m_alpha = alpha;
    m_error.clear();
    if (window == nullptr)
    {
        m_startedVideo = StartVideo(m_error);
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        {
            return false;
        }
        window = MakeHiddenWindow();
        if (window == nullptr)
        {
            m_error = SDL_GetError();
            Destroy();
            return false;
        }
        m_ownWindow = true;
    }
    m_window = window;
    RequestCompatibilityContext();
    // SDL also makes the new context current on this thread; LoadGL and ReadAdapter below depend
    // on that.
    m_context = SDL_GL_CreateContext(window);
    if (m_context == nullptr)
    {
        m_error = SDL_GetError();
        Destroy();
        return false;
    }
    m_owner = std::this_thread::get_id();
    PinDriver();
    if (!LoadGL())
    {
        m_error = "the OpenGL driver lacks framebuffer objects";
        Destroy();
        return false;
    }
    ReadAdapter(m_adapter);
    // Presenting waits for nothing: the game paces its own frames.
    SDL_GL_SetSwapInterval(0);
    if (!ResizeBackBuffer(width, height))
    {
        Destroy();
        return false;
    }
    return true;
}

void Context::Destroy()
{
    if (m_context != nullptr)
    {
        // OpenGL deletes names in whichever context is current, so this one must be current before
        // its framebuffer and renderbuffers go.
        MakeCurrent();
        DeleteBackBuffer();
        SDL_GL_MakeCurrent(m_window, nullptr);
        SDL_GL_DeleteContext(m_context);
        m_context = nullptr;
    }
    // A window passed in by the caller is only forgotten, not destroyed. The window goes after the
    // context that was made on it and before the video subsystem stops.
    if (m_ownWindow && m_window != nullptr)
    {
        SDL_DestroyWindow(m_window);
    }
    m_window = nullptr;
    m_ownWindow = false;
    if (m_startedVideo)
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_startedVideo = false;
    }
    m_width = 0;
    m_height = 0;
}

void Context::MakeCurrent()
{
    if (m_context != nullptr && SDL_GL_GetCurrentContext() != m_context)
    {
        SDL_GL_MakeCurrent(m_window, m_context);
    }
}

// Entry points are called only for names that are not 0. That lets Destroy run after a failed
// LoadGL, when the table may hold nulls, and after a back buffer that was only partly made.
void Context::DeleteBackBuffer()
{
    const Functions& f = GL();
    if (m_framebuffer != 0)
    {
        f.bindFramebuffer(GL_FRAMEBUFFER, 0);
        f.deleteFramebuffers(1, &m_framebuffer);
        m_framebuffer = 0;
    }
    if (m_colour != 0)
    {
        f.deleteRenderbuffers(1, &m_colour);
        m_colour = 0;
    }
    if (m_depth != 0)
    {
        f.deleteRenderbuffers(1, &m_depth);
        m_depth = 0;
    }
}

bool Context::ResizeBackBuffer(uint32_t width, uint32_t height)
{
    MakeCurrent();
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    // A size out of range leaves the back buffer as it was.
    if (width == 0 || height == 0 || width > static_cast<uint32_t>(largest) ||
        height > static_cast<uint32_t>(largest))
    {
        m_error = "the back buffer size is out of the adapter's range";
        return false;
    }
    // The old buffers go only once the new size has passed the range test.
    DeleteBackBuffer();
    const Functions& f = GL();
    f.genRenderbuffers(1, &m_colour);
    f.bindRenderbuffer(GL_RENDERBUFFER, m_colour);
    f.renderbufferStorage(GL_RENDERBUFFER, m_alpha ? GL_RGBA8 : GL_RGB8,
                          static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    f.genRenderbuffers(1, &m_depth);
    f.bindRenderbuffer(GL_RENDERBUFFER, m_depth);
    f.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
    // The renderbuffer binding is only needed to allocate storage; attaching below goes by name.
    f.bindRenderbuffer(GL_RENDERBUFFER, 0);
    f.genFramebuffers(1, &m_framebuffer);
    f.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    f.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    f.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    if (f.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        m_error = "the back buffer cannot be made";
        DeleteBackBuffer();
        return false;
    }
    m_width = width;
    m_height = height;
    return true;
}

void Context::BindBackBuffer()
{
    MakeCurrent();
    GL().bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
}

// The flip comes from the blit's target rectangle, whose y runs from drawableHeight down to 0.
// With a 640 x 480 back buffer and a 1280 x 960 drawable, row 0 lands at window y 960, the top
// edge, and the copy is filtered linearly; with equal sizes it is exact.
void Context::Present()
{
    if (m_context == nullptr)
    {
        return;
    }
    MakeCurrent();
    const Functions& f = GL();
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(m_window, &drawableWidth, &drawableHeight);
    f.bindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    f.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The copy is not clipped by the device's viewport.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    // The back buffer's first row is the top of the picture, the window's the bottom.
    f.blitFramebuffer(0, 0, static_cast<GLint>(m_width), static_cast<GLint>(m_height), 0,
                      drawableHeight, drawableWidth, 0, GL_COLOR_BUFFER_BIT,
                      m_width == static_cast<uint32_t>(drawableWidth) &&
                              m_height == static_cast<uint32_t>(drawableHeight)
                          ? GL_NEAREST
                          : GL_LINEAR);
    SDL_GL_SwapWindow(m_window);
    if (scissor == GL_TRUE)
    {
        glEnable(GL_SCISSOR_TEST);
    }
    // GL_FRAMEBUFFER sets both the read and the draw binding, so later draws go to the back buffer
    // again and not to the window.
    f.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
}

std::vector<uint32_t> Context::ReadPixels(int32_t x, int32_t y, uint32_t width, uint32_t height)
{
    // Starts as zeros, which is what pixels outside the back buffer keep. The clipping below uses
    // 64 bits so that x + width cannot overflow.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
    // The part of the rectangle that lies on the back buffer.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + width, m_width);
    const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + height, m_height);
    if (m_context == nullptr || left >= right || top >= bottom)
    {
        return pixels;
    }
    MakeCurrent();
    GL().bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    const size_t spanWidth = static_cast<size_t>(right - left);
    const size_t spanHeight = static_cast<size_t>(bottom - top);
    std::vector<uint32_t> span(spanWidth * spanHeight);
    // BGRA bytes are 0xAARRGGBB on a little-endian machine.
    glReadPixels(static_cast<GLint>(left), static_cast<GLint>(top), static_cast<GLsizei>(spanWidth),
                 static_cast<GLsizei>(spanHeight), GL_BGRA, GL_UNSIGNED_BYTE, span.data());
    // Rows are copied in order, since the back buffer already holds the top row first. For x = -1
    // and width 3, left is 0 and right at most 2, so each span starts at column 1 of the result
    // and column 0 stays 0.
    for (size_t r = 0; r < spanHeight; ++r)
    {
        const uint32_t* const source = &span[r * spanWidth];
        uint32_t* const target =
            &pixels[static_cast<size_t>(top - y + static_cast<int64_t>(r)) * width +
                    static_cast<size_t>(left - x)];
        std::copy(source, source + spanWidth, target);
    }
    return pixels;
}

bool QueryAdapter(AdapterInfo& info)
{
    static std::mutex lock;
    static AdapterInfo cached;
    static bool known = false;
    // Held while probing, so simultaneous first callers wait for one probe. A failure is not
    // remembered, and the next call tries again.
    const std::lock_guard<std::mutex> guard(lock);
    if (!known)
    {
        // The probe takes over the calling thread's current context and leaves none current when
        // it is destroyed at the end of this block; another Context gets its own back through
        // MakeCurrent.
        Context probe;
        if (!probe.Create(nullptr, 1, 1, false))
        {
            return false;
        }
        cached = probe.Adapter();
        known = true;
    }
    info = cached;
    return true;
}
} // namespace d3d8gl
