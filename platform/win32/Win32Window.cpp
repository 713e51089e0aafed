#include "win32/Win32Window.h"

#include <SDL.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "win32/Win32Helpers.h"
#include "win32/Win32Time.h"

// Cursor, icon and stock-object handles are only compared and passed back by callers; these
// records give them distinct, stable addresses.
struct PlatCursor
{
};
struct PlatIcon
{
};
struct PlatGdiObject
{
};
// A window's device context.
struct PlatDC
{
    COLORREF background;
};

namespace
{
constexpr char EDIT_CLASS[] = "EDIT";
// Class atoms of registered classes, as the platform numbers them.
constexpr unsigned FIRST_CLASS_ATOM = 0xC000;
constexpr unsigned LAST_CLASS_ATOM = 0xFFFF;
// Window handles are numbers from here on, never reused: a handle kept after DestroyWindow is
// recognised as stale instead of naming a later window.
constexpr uintptr_t FIRST_WINDOW_HANDLE = 0x10000;
constexpr int SDL_EVENT_BATCH = 32;

// Fixed system colours (0x00BBGGRR).
constexpr COLORREF WINDOW_COLOUR = 0x00FFFFFF;
constexpr COLORREF BUTTON_FACE_COLOUR = 0x00F0F0F0;
constexpr COLORREF MEMORY_DC_BACKGROUND = 0x00FFFFFF;

PlatCursor gArrowCursor;
PlatIcon gWinLogoIcon;
PlatGdiObject gBlackBrush;
PlatGdiObject gGuiFont;

// Of a class only its name and procedure matter here: nothing is drawn, and the cursor is SDL's
// arrow.
struct WindowClass
{
    std::string name;
    ATOM atom;
    WNDPROC proc;
};

struct Window
{
    WNDPROC proc = nullptr;
    ATOM atom = 0; // 0 for the built-in edit class
    DWORD style = 0;
    HWND parent = nullptr; // child windows only
    std::vector<HWND> children;
    // Outer rectangle: screen coordinates for a top-level window, the parent's client coordinates
    // for a child.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string text;
    bool iconic = false;
    bool destroying = false;
    SDL_Window* sdl = nullptr; // owned; null for child and headless windows
    uint32_t sdlId = 0;
    // Edit controls: the selection [selStart, selEnd) within text.
    size_t selStart = 0;
    size_t selEnd = 0;
    PlatDC dc{0};
    // The pointer's last position in the client area, from SDL's mouse events (top-level windows):
    // where the pointer was before SDL placed it anew without relative motion.
    POINT pointer{0, 0};
};

enum class SystemEventKind
{
    Close,
    Focus,
    Quit
};

struct SystemEvent
{
    SystemEventKind kind;
    HWND window;
    bool gained;
};

// Everything the window layer knows, in one place; the engine runs on one thread.
struct Registry
{
    std::vector<WindowClass> classes;
    std::map<HWND, std::unique_ptr<Window>> windows;
    std::unordered_map<uint32_t, HWND> sdlWindows;
    std::deque<MSG> queue;
    std::deque<SystemEvent> injected;
    std::function<void()> idleHook;
    uintptr_t nextHandle = FIRST_WINDOW_HANDLE;
    HWND focus = nullptr;  // the last SetFocus
    HWND active = nullptr; // the top-level window the last focus event gave the focus to
    // The top-level window whose mouse events last placed the pointer, until the pointer leaves
    // it: the pointer is then where the window's pointer field says.
    HWND pointerOver = nullptr;
    bool cursorReplaced = false;
    POINT cursor{0, 0}; // the test's cursor position, while replaced
    bool headless = false;
    bool videoStarted = false;
    int screenWidth = 0;
    int screenHeight = 0;
};

Registry gState;
// Kept apart from the registry: the layers that register them outlive a reset of the windows.
std::vector<PlatEventObserver> gObservers;

// Contexts of no window, owned here; window resets leave them alone.
std::vector<std::unique_ptr<PlatDC>> gMemoryDCs;

Window* Find(HWND handle)
{
    const auto at = gState.windows.find(handle);
    return at == gState.windows.end() ? nullptr : at->second.get();
}

// Only the context of a live window or a live memory context is touched: a stale one is ignored,
// not written.
PlatDC* FindDC(HDC dc)
{
    for (auto& entry : gState.windows)
    {
        if (&entry.second->dc == dc)
        {
            return dc;
        }
    }
    for (const std::unique_ptr<PlatDC>& live : gMemoryDCs)
    {
        if (live.get() == dc)
        {
            return dc;
        }
    }
    return nullptr;
}

bool IsName(const char* name)
{
    return reinterpret_cast<uintptr_t>(name) >= win32::FIRST_NAME_ADDRESS;
}

WindowClass* FindClass(const char* name)
{
    for (WindowClass& windowClass : gState.classes)
    {
        const bool match = IsName(name) ? strcasecmp(windowClass.name.c_str(), name) == 0
                                        : windowClass.atom == reinterpret_cast<uintptr_t>(name);
        if (match)
        {
            return &windowClass;
        }
    }
    return nullptr;
}

bool IsEditClass(const char* name)
{
    return IsName(name) && strcasecmp(name, EDIT_CLASS) == 0;
}

// A window without WS_POPUP or WS_CHILD is an overlapped window, which always has a caption.
bool HasCaption(DWORD style)
{
    return (style & WS_CAPTION) == WS_CAPTION || (style & (WS_POPUP | WS_CHILD)) == 0;
}

struct Box
{
    int x;
    int y;
    int width;
    int height;
};

// The client area relative to the window's outer top-left corner.
Box ClientBox(const Window& window)
{
    if (!HasCaption(window.style))
    {
        return {0, 0, window.width, window.height};
    }
    return {FRAME_SIZE, CAPTION_HEIGHT + FRAME_SIZE, std::max(0, window.width - 2 * FRAME_SIZE),
            std::max(0, window.height - CAPTION_HEIGHT - 2 * FRAME_SIZE)};
}

POINT OuterOrigin(const Window& window);

POINT ClientOrigin(const Window& window)
{
    const POINT outer = OuterOrigin(window);
    const Box client = ClientBox(window);
    return {outer.x + client.x, outer.y + client.y};
}

POINT OuterOrigin(const Window& window)
{
    const Window* const parent = Find(window.parent);
    if (parent == nullptr)
    {
        return {window.x, window.y};
    }
    const POINT origin = ClientOrigin(*parent);
    return {origin.x + window.x, origin.y + window.y};
}

HWND Root(HWND handle)
{
    const Window* window = Find(handle);
    while (window != nullptr && window->parent != nullptr)
    {
        handle = window->parent;
        window = Find(handle);
    }
    return handle;
}

bool IsSelfOrDescendant(HWND handle, HWND ancestor)
{
    while (handle != nullptr)
    {
        if (handle == ancestor)
        {
            return true;
        }
        const Window* const window = Find(handle);
        handle = window == nullptr ? nullptr : window->parent;
    }
    return false;
}

bool StartVideo()
{
    if (gState.videoStarted)
    {
        return true;
    }
    // Closing a window asks its procedure (WM_CLOSE); it never quits the application by itself.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        return false;
    }
    // Nobody reads dropped files or clipboard news; left enabled they would pile up in SDL's queue
    // and keep WaitMessage from waiting.
    SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
    SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
    SDL_EventState(SDL_DROPBEGIN, SDL_DISABLE);
    SDL_EventState(SDL_DROPCOMPLETE, SDL_DISABLE);
    SDL_EventState(SDL_CLIPBOARDUPDATE, SDL_DISABLE);
    // Keeps the OpenGL library loaded while video runs, instead of loading it with the first
    // window and unloading it with the last: reloading is slow, and the drivers leave allocations
    // behind when they are unloaded. Without OpenGL, windows are made without it.
    SDL_GL_LoadLibrary(nullptr);
    gState.videoStarted = true;
    return true;
}

bool ReadsSDLEvents()
{
    return !gState.headless && SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

void Enqueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    gState.queue.push_back(MSG{window, message, wParam, lParam, GetTickCount(), POINT{0, 0}});
}

// Makes the SDL window of a top-level window: its client area is the window's client area.
bool CreateSDLWindow(Window& window, const char* title)
{
    if (!StartVideo())
    {
        return false;
    }
    const Box client = ClientBox(window);
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (!HasCaption(window.style))
    {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    if ((window.style & WS_THICKFRAME) != 0)
    {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    const int x = window.x + client.x;
    const int y = window.y + client.y;
    const int width = std::max(1, client.width);
    const int height = std::max(1, client.height);
    // The renderer draws into top-level windows with OpenGL; a window the renderer cannot use is
    // still a window when OpenGL is missing.
    SDL_Window* sdl = SDL_CreateWindow(title, x, y, width, height, flags | SDL_WINDOW_OPENGL);
    if (sdl == nullptr)
    {
        sdl = SDL_CreateWindow(title, x, y, width, height, flags);
    }
    if (sdl == nullptr)
    {
        return false;
    }
    window.sdl = sdl;
    window.sdlId = SDL_GetWindowID(sdl);
    return true;
}

void MarkDestroying(Window& window)
{
    window.destroying = true;
    for (const HWND child : window.children)
    {
        if (Window* const childWindow = Find(child))
        {
            MarkDestroying(*childWindow);
        }
    }
}

// WM_DESTROY to the window, then to each child: the parent hears it first.
void SendDestroy(HWND handle)
{
    SendMessageA(handle, WM_DESTROY, 0, 0);
    const Window* const window = Find(handle);
    if (window == nullptr)
    {
        return;
    }
    const std::vector<HWND> children = window->children;
    for (const HWND child : children)
    {
        SendDestroy(child);
    }
}

// Frees the window and its children without calling any procedure.
void Free(HWND handle)
{
    Window* const window = Find(handle);
    if (window == nullptr)
    {
        return;
    }
    const std::vector<HWND> children = window->children;
    for (const HWND child : children)
    {
        Free(child);
    }
    if (window->sdl != nullptr)
    {
        gState.sdlWindows.erase(window->sdlId);
        SDL_DestroyWindow(window->sdl);
    }
    if (Window* const parent = Find(window->parent))
    {
        std::erase(parent->children, handle);
    }
    std::erase_if(gState.queue, [handle](const MSG& msg) { return msg.hwnd == handle; });
    if (gState.focus == handle)
    {
        gState.focus = nullptr;
    }
    if (gState.active == handle)
    {
        gState.active = nullptr;
    }
    if (gState.pointerOver == handle)
    {
        gState.pointerOver = nullptr;
    }
    gState.windows.erase(handle);
}

// A top-level window gained or lost the system's keyboard focus.
void Activate(HWND handle, bool gained)
{
    if (gained)
    {
        gState.active = handle;
    }
    else if (gState.active == handle)
    {
        gState.active = nullptr;
    }
    Enqueue(handle, WM_ACTIVATEAPP, gained ? 1 : 0, 0);
}

HWND FromSDL(uint32_t id)
{
    const auto at = gState.sdlWindows.find(id);
    return at == gState.sdlWindows.end() ? nullptr : at->second;
}

void TakeWindowEvent(const SDL_WindowEvent& event)
{
    const HWND handle = FromSDL(event.windowID);
    Window* const window = Find(handle);
    if (window == nullptr)
    {
        return;
    }
    const Box client = ClientBox(*window);
    switch (event.event)
    {
    case SDL_WINDOWEVENT_CLOSE:
        Enqueue(handle, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Activate(handle, true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Activate(handle, false);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Our own SetWindowPos has already announced its size; only news gives WM_SIZE.
        if (event.data1 != client.width || event.data2 != client.height)
        {
            window->width += event.data1 - client.width;
            window->height += event.data2 - client.height;
            Enqueue(handle, WM_SIZE, 0, MAKELPARAM(event.data1, event.data2));
        }
        break;
    case SDL_WINDOWEVENT_MOVED:
        window->x = event.data1 - client.x;
        window->y = event.data2 - client.y;
        break;
    case SDL_WINDOWEVENT_LEAVE:
        if (gState.pointerOver == handle)
        {
            gState.pointerOver = nullptr;
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        window->iconic = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        window->iconic = false;
        break;
    default:
        break;
    }
}

// SDL's mouse events tell where the pointer is in their window's client area. The system's
// pointer position is not asked again: a pointer placed by absolute position (a tablet, a remote
// desktop, a pointer warped by another program) need not update what the display reports.
void PlacePointer(uint32_t windowId, Sint32 x, Sint32 y)
{
    const HWND handle = FromSDL(windowId);
    Window* const window = Find(handle);
    if (window == nullptr)
    {
        return;
    }
    window->pointer = {x, y};
    gState.pointerOver = handle;
}

// A motion that SDL reports without relative motion placed the pointer by its position (on
// entering the window, from a tablet or a remote desktop): it carries the step from where the
// pointer was last seen in that window, as a relative device would have reported it.
void TakePointerMotion(SDL_MouseMotionEvent& motion)
{
    const Window* const window = Find(FromSDL(motion.windowID));
    if (window != nullptr && motion.xrel == 0 && motion.yrel == 0)
    {
        motion.xrel = motion.x - window->pointer.x;
        motion.yrel = motion.y - window->pointer.y;
    }
    PlacePointer(motion.windowID, motion.x, motion.y);
}

// A quit request of the system (a signal, the end of the session) closes the program as its
// windows' close buttons would: WM_CLOSE to every top-level window, in the order they were made.
// Only a program without a window is told by WM_QUIT, the one message left to tell it.
void RequestQuit()
{
    bool closing = false;
    for (const auto& [handle, window] : gState.windows)
    {
        if (window->parent == nullptr && !window->destroying)
        {
            Enqueue(handle, WM_CLOSE, 0, 0);
            closing = true;
        }
    }
    if (!closing)
    {
        Enqueue(nullptr, WM_QUIT, 0, 0);
    }
}

// Moves waiting system events into the queue: SDL's (quit, window and the other application
// events, which belong to this layer) and then the injected ones. Keyboard and mouse events are
// taken in the same pass, so that they keep their order with the focus changes, and go to the
// observers only.
void TakeSystemEvents()
{
    if (ReadsSDLEvents())
    {
        SDL_PumpEvents();
        SDL_Event events[SDL_EVENT_BATCH];
        int count = 0;
        while ((count = SDL_PeepEvents(events, SDL_EVENT_BATCH, SDL_GETEVENT, SDL_QUIT,
                                       SDL_MOUSEWHEEL)) > 0)
        {
            for (int i = 0; i < count; ++i)
            {
                if (events[i].type == SDL_QUIT)
                {
                    RequestQuit();
                }
                else if (events[i].type == SDL_WINDOWEVENT)
                {
                    TakeWindowEvent(events[i].window);
                }
                else if (events[i].type == SDL_MOUSEMOTION)
                {
                    TakePointerMotion(events[i].motion);
                }
                else if (events[i].type == SDL_MOUSEBUTTONDOWN ||
                         events[i].type == SDL_MOUSEBUTTONUP)
                {
                    PlacePointer(events[i].button.windowID, events[i].button.x, events[i].button.y);
                }
                // A copy: an observer may register or remove observers.
                const std::vector<PlatEventObserver> observers = gObservers;
                for (const PlatEventObserver observer : observers)
                {
                    observer(events[i]);
                }
            }
        }
    }
    while (!gState.injected.empty())
    {
        const SystemEvent event = gState.injected.front();
        gState.injected.pop_front();
        if (event.kind == SystemEventKind::Quit)
        {
            RequestQuit();
        }
        else if (Find(event.window) != nullptr)
        {
            if (event.kind == SystemEventKind::Close)
            {
                Enqueue(event.window, WM_CLOSE, 0, 0);
            }
            else
            {
                Activate(event.window, event.gained);
            }
        }
    }
}

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax)
{
    if (window != nullptr && !IsSelfOrDescendant(msg.hwnd, window))
    {
        return false;
    }
    if (filterMin == 0 && filterMax == 0)
    {
        return true;
    }
    return msg.message >= filterMin && msg.message <= filterMax;
}

LRESULT CopyText(const std::string& text, char* buffer, WPARAM size)
{
    if (buffer == nullptr || size == 0)
    {
        return 0;
    }
    const size_t count = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<LRESULT>(count);
}

// The platform's edit messages pass positions as 32-bit ints, -1 having a meaning of its own.
void SetSelection(Window& edit, int32_t start, int32_t end)
{
    if (start < 0)
    {
        edit.selStart = edit.selEnd;
        return;
    }
    const size_t length = edit.text.size();
    size_t first = std::min<size_t>(static_cast<size_t>(start), length);
    size_t last = end < 0 ? length : std::min<size_t>(static_cast<size_t>(end), length);
    if (first > last)
    {
        std::swap(first, last);
    }
    edit.selStart = first;
    edit.selEnd = last;
}

LRESULT EditProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* const edit = Find(handle);
    if (edit == nullptr)
    {
        return 0;
    }
    switch (message)
    {
    case WM_SETTEXT:
        edit->text = lParam == 0 ? "" : reinterpret_cast<const char*>(lParam);
        edit->selStart = 0;
        edit->selEnd = 0;
        return 1;
    case EM_SETSEL:
        SetSelection(*edit, static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
        return 0;
    case EM_REPLACESEL:
    {
        if (lParam == 0)
        {
            return 0;
        }
        const std::string insert = reinterpret_cast<const char*>(lParam);
        edit->text.replace(edit->selStart, edit->selEnd - edit->selStart, insert);
        edit->selStart += insert.size();
        edit->selEnd = edit->selStart;
        return 0;
    }
    case WM_SETFONT:
        // Accepted; the control draws no text yet, so the font has no use.
        return 0;
    case WM_PAINT:
        // A read-only edit control asks its parent for its colours before it paints.
        if ((edit->style & ES_READONLY) != 0)
        {
            SendMessageA(edit->parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(&edit->dc),
                         reinterpret_cast<LPARAM>(handle));
        }
        return 0;
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

ATOM FreeAtom()
{
    for (unsigned atom = FIRST_CLASS_ATOM; atom <= LAST_CLASS_ATOM; ++atom)
    {
        const bool used = std::any_of(gState.classes.begin(), gState.classes.end(),
                                      [atom](const WindowClass& windowClass)
                                      { return windowClass.atom == atom; });
        if (!used)
        {
            return static_cast<ATOM>(atom);
        }
    }
    return 0;
}

ATOM Register(WindowClass windowClass)
{
    if (windowClass.proc == nullptr || windowClass.name.empty() ||
        IsEditClass(windowClass.name.c_str()) || FindClass(windowClass.name.c_str()) != nullptr)
    {
        return 0;
    }
    windowClass.atom = FreeAtom();
    if (windowClass.atom == 0)
    {
        return 0;
    }
    gState.classes.push_back(std::move(windowClass));
    return gState.classes.back().atom;
}
} // namespace

ATOM RegisterClassA(const WNDCLASSA* windowClass)
{
    if (windowClass == nullptr || !IsName(windowClass->lpszClassName))
    {
        return 0;
    }
    return Register(WindowClass{windowClass->lpszClassName, 0, windowClass->lpfnWndProc});
}

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass)
{
    if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXA) ||
        !IsName(windowClass->lpszClassName))
    {
        return 0;
    }
    return Register(WindowClass{windowClass->lpszClassName, 0, windowClass->lpfnWndProc});
}

BOOL UnregisterClassA(const char* className, HINSTANCE /*instance*/)
{
    const WindowClass* const windowClass = FindClass(className);
    if (windowClass == nullptr)
    {
        return 0;
    }
    const ATOM atom = windowClass->atom;
    const bool inUse =
        std::any_of(gState.windows.begin(), gState.windows.end(),
                    [atom](const auto& entry) { return entry.second->atom == atom; });
    if (inUse)
    {
        return 0;
    }
    std::erase_if(gState.classes,
                  [atom](const WindowClass& registered) { return registered.atom == atom; });
    return 1;
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param)
{
    if (className == nullptr)
    {
        return nullptr;
    }
    const bool child = (style & WS_CHILD) != 0;
    Window* const parentWindow = Find(parent);
    if (child && (parentWindow == nullptr || parentWindow->destroying))
    {
        return nullptr;
    }
    auto window = std::make_unique<Window>();
    if (IsEditClass(className))
    {
        if (!child)
        {
            return nullptr;
        }
        window->proc = EditProc;
    }
    else
    {
        const WindowClass* const windowClass = FindClass(className);
        if (windowClass == nullptr)
        {
            return nullptr;
        }
        window->proc = windowClass->proc;
        window->atom = windowClass->atom;
    }
    // A top-level window is shown only once WM_CREATE has returned.
    window->style = child ? style : style & ~WS_VISIBLE;
    window->parent = child ? parent : nullptr;
    window->x = x;
    window->y = y;
    window->width = std::max(0, width);
    window->height = std::max(0, height);
    window->text = title == nullptr ? "" : title;
    if (!child && !gState.headless && !CreateSDLWindow(*window, window->text.c_str()))
    {
        return nullptr;
    }
    const HWND handle = reinterpret_cast<HWND>(gState.nextHandle++);
    if (window->sdl != nullptr)
    {
        gState.sdlWindows[window->sdlId] = handle;
        // Where the pointer is now: the first motion that SDL reports without a step starts here.
        POINT cursor{};
        if (GetCursorPos(&cursor))
        {
            const POINT origin = ClientOrigin(*window);
            window->pointer = {cursor.x - origin.x, cursor.y - origin.y};
        }
    }
    gState.windows[handle] = std::move(window);
    if (child)
    {
        parentWindow->children.push_back(handle);
    }

    CREATESTRUCTA create{
        param, instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
        title, className, exStyle};
    if (SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1)
    {
        DestroyWindow(handle);
        return nullptr;
    }
    if (Find(handle) == nullptr)
    {
        return nullptr;
    }
    if (!child && (style & WS_VISIBLE) != 0 && !IsWindowVisible(handle))
    {
        ShowWindow(handle, SW_SHOW);
    }
    return handle;
}

BOOL DestroyWindow(HWND handle)
{
    Window* const window = Find(handle);
    if (window == nullptr || window->destroying)
    {
        return 0;
    }
    MarkDestroying(*window);
    SendDestroy(handle);
    Free(handle);
    return 1;
}

BOOL IsWindow(HWND window)
{
    return Find(window) != nullptr ? 1 : 0;
}

BOOL ShowWindow(HWND handle, int command)
{
    Window* const window = Find(handle);
    if (window == nullptr)
    {
        return 0;
    }
    const BOOL wasVisible = (window->style & WS_VISIBLE) != 0 ? 1 : 0;
    switch (command)
    {
    case SW_HIDE:
        window->style &= ~WS_VISIBLE;
        if (window->sdl != nullptr)
        {
            SDL_HideWindow(window->sdl);
        }
        break;
    case SW_MINIMIZE:
        window->style |= WS_VISIBLE;
        window->iconic = true;
        if (window->sdl != nullptr)
        {
            SDL_ShowWindow(window->sdl);
            SDL_MinimizeWindow(window->sdl);
        }
        break;
    case SW_SHOWNORMAL:
        window->style |= WS_VISIBLE;
        if (window->sdl != nullptr)
        {
            SDL_ShowWindow(window->sdl);
            if (window->iconic)
            {
                SDL_RestoreWindow(window->sdl);
            }
        }
        window->iconic = false;
        break;
    case SW_SHOW:
        window->style |= WS_VISIBLE;
        if (window->sdl != nullptr)
        {
            SDL_ShowWindow(window->sdl);
        }
        break;
    default:
        break;
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND handle)
{
    const Window* window = Find(handle);
    if (window == nullptr)
    {
        return 0;
    }
    for (; window != nullptr; window = Find(window->parent))
    {
        if ((window->style & WS_VISIBLE) == 0)
        {
            return 0;
        }
    }
    return 1;
}

BOOL IsIconic(HWND handle)
{
    const Window* const window = Find(handle);
    return window != nullptr && window->iconic ? 1 : 0;
}

BOOL UpdateWindow(HWND handle)
{
    if (Find(handle) == nullptr)
    {
        return 0;
    }
    if (!IsWindowVisible(handle))
    {
        return 1;
    }
    SendMessageA(handle, WM_PAINT, 0, 0);
    const Window* const window = Find(handle);
    if (window == nullptr)
    {
        return 1;
    }
    const std::vector<HWND> children = window->children;
    for (const HWND child : children)
    {
        UpdateWindow(child);
    }
    return 1;
}

BOOL SetWindowPos(HWND handle, HWND /*insertAfter*/, int x, int y, int width, int height,
                  UINT /*flags*/)
{
    Window* const window = Find(handle);
    if (window == nullptr)
    {
        return 0;
    }
    width = std::max(0, width);
    height = std::max(0, height);
    const bool resized = width != window->width || height != window->height;
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    const Box client = ClientBox(*window);
    if (window->sdl != nullptr)
    {
        SDL_SetWindowPosition(window->sdl, x + client.x, y + client.y);
        SDL_SetWindowSize(window->sdl, std::max(1, client.width), std::max(1, client.height));
    }
    if (resized)
    {
        SendMessageA(handle, WM_SIZE, 0, MAKELPARAM(client.width, client.height));
    }
    return 1;
}

BOOL GetWindowRect(HWND handle, RECT* rect)
{
    const Window* const window = Find(handle);
    if (window == nullptr || rect == nullptr)
    {
        return 0;
    }
    const POINT origin = OuterOrigin(*window);
    return SetRect(rect, origin.x, origin.y, origin.x + window->width, origin.y + window->height);
}

BOOL GetClientRect(HWND handle, RECT* rect)
{
    const Window* const window = Find(handle);
    if (window == nullptr || rect == nullptr)
    {
        return 0;
    }
    const Box client = ClientBox(*window);
    return SetRect(rect, 0, 0, client.width, client.height);
}

BOOL SetWindowTextA(HWND window, const char* text)
{
    return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? 1 : 0;
}

int GetWindowTextA(HWND window, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
    {
        return 0;
    }
    return static_cast<int>(SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(size),
                                         reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND window)
{
    return static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
}

HWND GetParent(HWND handle)
{
    const Window* const window = Find(handle);
    return window == nullptr ? nullptr : window->parent;
}

HWND GetFocus()
{
    const HWND kept = Find(gState.focus) != nullptr ? gState.focus : nullptr;
    HWND system = nullptr;
    if (ReadsSDLEvents())
    {
        if (SDL_Window* const focused = SDL_GetKeyboardFocus())
        {
            system = FromSDL(SDL_GetWindowID(focused));
        }
    }
    if (system != nullptr)
    {
        // The system knows only top-level windows; within the one it focuses, SetFocus chooses.
        return kept != nullptr && Root(kept) == system ? kept : system;
    }
    if (kept == nullptr)
    {
        return nullptr;
    }
    // Without an SDL window the last SetFocus decides.
    const Window* const root = Find(Root(kept));
    return root != nullptr && root->sdl == nullptr ? kept : nullptr;
}

HWND GetActiveWindow()
{
    return Find(gState.active) != nullptr ? gState.active : nullptr;
}

HWND SetFocus(HWND handle)
{
    if (handle != nullptr && Find(handle) == nullptr)
    {
        return nullptr;
    }
    const HWND previous = GetFocus();
    gState.focus = handle;
    return previous;
}

BOOL FlashWindow(HWND handle, BOOL /*invert*/)
{
    const Window* const window = Find(handle);
    if (window == nullptr)
    {
        return 0;
    }
    const BOOL wasActive = Root(GetFocus()) == Root(handle) ? 1 : 0;
    if (window->sdl != nullptr)
    {
        SDL_FlashWindow(window->sdl, SDL_FLASH_BRIEFLY);
    }
    return wasActive;
}

LRESULT DefWindowProcA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CLOSE:
        DestroyWindow(handle);
        return 0;
    case WM_SETTEXT:
    {
        Window* const window = Find(handle);
        if (window == nullptr)
        {
            return 0;
        }
        window->text = lParam == 0 ? "" : reinterpret_cast<const char*>(lParam);
        if (window->sdl != nullptr)
        {
            SDL_SetWindowTitle(window->sdl, window->text.c_str());
        }
        return 1;
    }
    case WM_GETTEXT:
    {
        const Window* const window = Find(handle);
        return window == nullptr ? 0
                                 : CopyText(window->text, reinterpret_cast<char*>(lParam), wParam);
    }
    case WM_GETTEXTLENGTH:
    {
        const Window* const window = Find(handle);
        return window == nullptr ? 0 : static_cast<LRESULT>(window->text.size());
    }
    default:
        return 0;
    }
}

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlag)
{
    if (msg == nullptr)
    {
        return 0;
    }
    TakeSystemEvents();
    const auto at = std::find_if(gState.queue.begin(), gState.queue.end(),
                                 [&](const MSG& waiting)
                                 { return Matches(waiting, window, filterMin, filterMax); });
    if (at == gState.queue.end())
    {
        if (gState.idleHook)
        {
            // A copy: the hook may replace itself.
            const std::function<void()> hook = gState.idleHook;
            hook();
        }
        return 0;
    }
    *msg = *at;
    if ((removeFlag & PM_REMOVE) != 0)
    {
        gState.queue.erase(at);
    }
    return 1;
}

BOOL TranslateMessage(const MSG* /*msg*/)
{
    return 0;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (msg == nullptr || msg->hwnd == nullptr)
    {
        return 0;
    }
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL WaitMessage()
{
    if (!gState.queue.empty() || !gState.injected.empty())
    {
        return 1;
    }
    if (!ReadsSDLEvents())
    {
        return 0;
    }
    return SDL_WaitEventTimeout(nullptr, static_cast<int>(WAIT_MESSAGE_LIMIT_MS)) == 1 ? 1 : 0;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window != nullptr && Find(window) == nullptr)
    {
        return 0;
    }
    if (gState.queue.size() >= POSTED_MESSAGE_LIMIT)
    {
        return 0;
    }
    Enqueue(window, message, wParam, lParam);
    return 1;
}

void PostQuitMessage(int exitCode)
{
    Enqueue(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

LRESULT SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    const Window* const window = Find(handle);
    if (window == nullptr)
    {
        return 0;
    }
    const WNDPROC proc = window->proc;
    return proc(handle, message, wParam, lParam);
}

int GetSystemMetrics(int index)
{
    if (index != SM_CXSCREEN && index != SM_CYSCREEN)
    {
        return 0;
    }
    if (gState.screenWidth > 0 && gState.screenHeight > 0)
    {
        return index == SM_CXSCREEN ? gState.screenWidth : gState.screenHeight;
    }
    SDL_DisplayMode mode{};
    if (!StartVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0)
    {
        return 0;
    }
    return index == SM_CXSCREEN ? mode.w : mode.h;
}

BOOL GetCursorPos(POINT* point)
{
    if (point == nullptr)
    {
        return 0;
    }
    if (gState.cursorReplaced)
    {
        *point = gState.cursor;
        return 1;
    }
    if (const Window* const over = Find(gState.pointerOver))
    {
        const POINT origin = ClientOrigin(*over);
        *point = {origin.x + over->pointer.x, origin.y + over->pointer.y};
        return 1;
    }
    if (gState.headless || !StartVideo())
    {
        return 0;
    }
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    *point = {x, y};
    return 1;
}

BOOL ScreenToClient(HWND handle, POINT* point)
{
    const Window* const window = Find(handle);
    if (window == nullptr || point == nullptr)
    {
        return 0;
    }
    const POINT origin = ClientOrigin(*window);
    point->x -= origin.x;
    point->y -= origin.y;
    return 1;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL /*menu*/)
{
    if (rect == nullptr)
    {
        return 0;
    }
    if (HasCaption(style))
    {
        rect->left -= FRAME_SIZE;
        rect->top -= CAPTION_HEIGHT + FRAME_SIZE;
        rect->right += FRAME_SIZE;
        rect->bottom += FRAME_SIZE;
    }
    return 1;
}

HCURSOR LoadCursorA(HINSTANCE /*instance*/, const char* name)
{
    return name == IDC_ARROW ? &gArrowCursor : nullptr;
}

HICON LoadIconA(HINSTANCE /*instance*/, const char* name)
{
    return name == IDI_WINLOGO ? &gWinLogoIcon : nullptr;
}

HGDIOBJ GetStockObject(int object)
{
    switch (object)
    {
    case BLACK_BRUSH:
        return &gBlackBrush;
    case DEFAULT_GUI_FONT:
        return &gGuiFont;
    default:
        return nullptr;
    }
}

DWORD GetSysColor(int index)
{
    switch (index)
    {
    case COLOR_WINDOW:
        return WINDOW_COLOUR;
    case COLOR_BTNFACE:
        return BUTTON_FACE_COLOUR;
    default:
        return 0;
    }
}

COLORREF SetBkColor(HDC dc, COLORREF color)
{
    PlatDC* const live = FindDC(dc);
    if (live == nullptr)
    {
        return 0;
    }
    const COLORREF previous = live->background;
    live->background = color;
    return previous;
}

COLORREF GetBkColor(HDC dc)
{
    const PlatDC* const live = FindDC(dc);
    return live == nullptr ? CLR_INVALID : live->background;
}

HDC PlatCreateDC()
{
    gMemoryDCs.push_back(std::make_unique<PlatDC>(PlatDC{MEMORY_DC_BACKGROUND}));
    return gMemoryDCs.back().get();
}

BOOL PlatDeleteDC(HDC dc)
{
    const auto at =
        std::find_if(gMemoryDCs.begin(), gMemoryDCs.end(),
                     [dc](const std::unique_ptr<PlatDC>& live) { return live.get() == dc; });
    if (at == gMemoryDCs.end())
    {
        return 0;
    }
    gMemoryDCs.erase(at);
    return 1;
}

SDL_Window* PlatGetSDLWindow(HWND handle)
{
    const Window* const window = Find(handle);
    return window == nullptr ? nullptr : window->sdl;
}

void PlatAddEventObserver(PlatEventObserver observer)
{
    if (observer != nullptr &&
        std::find(gObservers.begin(), gObservers.end(), observer) == gObservers.end())
    {
        gObservers.push_back(observer);
    }
}

void PlatRemoveEventObserver(PlatEventObserver observer)
{
    std::erase(gObservers, observer);
}

namespace win32test
{
void SetHeadless(bool headless)
{
    gState.headless = headless;
}

void SetScreenSize(int width, int height)
{
    gState.screenWidth = width;
    gState.screenHeight = height;
}

void InjectCloseRequest(HWND window)
{
    gState.injected.push_back({SystemEventKind::Close, window, false});
}

void InjectFocus(HWND window, bool gained)
{
    gState.injected.push_back({SystemEventKind::Focus, window, gained});
}

void InjectQuitRequest()
{
    gState.injected.push_back({SystemEventKind::Quit, nullptr, false});
}

void SetIdleHook(std::function<void()> hook)
{
    gState.idleHook = std::move(hook);
}

void SetCursorPos(int x, int y)
{
    gState.cursorReplaced = true;
    gState.cursor = {x, y};
}

HDC WindowDC(HWND handle)
{
    Window* const window = Find(handle);
    return window == nullptr ? nullptr : &window->dc;
}

void ResetWindows()
{
    for (auto& entry : gState.windows)
    {
        if (entry.second->sdl != nullptr)
        {
            SDL_DestroyWindow(entry.second->sdl);
        }
    }
    const bool videoStarted = gState.videoStarted;
    const uintptr_t nextHandle = gState.nextHandle;
    gState = Registry{};
    // Handles stay unique across resets too.
    gState.nextHandle = nextHandle;
    if (videoStarted)
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}
} // namespace win32test
