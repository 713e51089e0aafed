// The OpenGL side of the device: one OpenGL 2.1 compatibility context through SDL, and the back
// buffer the device draws into. The back buffer is a framebuffer object of exactly the size the
// device was made or reset with (colour and a 24-bit depth buffer), whatever size the window has;
// presenting copies it onto the window, scaled to the window's drawable, and swaps. Only the thread
// that made the context calls into it.
// The back buffer holds its rows top first: OpenGL's window y is the device's row. OpenGL gives a
// pixel whose centre lies on an edge to the primitive on the edge's left or on its side of smaller
// y, which in these rows is exactly the device's top-left rule; presenting turns the rows over.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

struct SDL_Window;

namespace d3d8gl
{
// What the adapter reports before any device exists.
struct AdapterInfo
{
    std::string renderer;        // GL_RENDERER
    std::string vendor;          // GL_VENDOR
    std::string version;         // GL_VERSION
    uint32_t maxTextureSize = 0; // GL_MAX_TEXTURE_SIZE
};

class Context
{
public:
    Context() = default;
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Makes the context on the window (or, without one, on a hidden window of its own) and a back
    // buffer of width x height, with an alpha channel or (reading alpha 1) without one. False,
    // with the reason in Error(), when any of it fails.
    bool Create(SDL_Window* window, uint32_t width, uint32_t height, bool alpha);
    void Destroy();
    bool IsCreated() const { return m_context != nullptr; }
    const std::string& Error() const { return m_error; }

    // Makes this context current on the calling thread when it is not.
    void MakeCurrent();
    // True on the thread that made the context.
    bool OnOwnerThread() const { return std::this_thread::get_id() == m_owner; }

    // A new back buffer of that size; its contents are undefined until cleared.
    bool ResizeBackBuffer(uint32_t width, uint32_t height);
    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    // Binds the back buffer for drawing (GL state other than the bound framebuffer is kept).
    void BindBackBuffer();
    // Copies the back buffer onto the window and swaps.
    void Present();
    // Back-buffer pixels of a rectangle given from the top-left corner, as 0xAARRGGBB values in
    // rows from the top; pixels outside the back buffer read as 0.
    std::vector<uint32_t> ReadPixels(int32_t x, int32_t y, uint32_t width, uint32_t height);

    const AdapterInfo& Adapter() const { return m_adapter; }

private:
    bool LoadFunctions();
    void DeleteBackBuffer();

    SDL_Window* m_window = nullptr;
    bool m_ownWindow = false; // a hidden window made for a device without one
    bool m_startedVideo = false;
    void* m_context = nullptr; // SDL_GLContext
    std::thread::id m_owner;
    uint32_t m_framebuffer = 0;
    uint32_t m_colour = 0;
    uint32_t m_depth = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    bool m_alpha = false;
    AdapterInfo m_adapter;
    std::string m_error;
};

// Reads the adapter's names and limits with a short-lived context on a hidden window; the values
// are kept after the first successful read. False when no context can be made.
bool QueryAdapter(AdapterInfo& info);
} // namespace d3d8gl
