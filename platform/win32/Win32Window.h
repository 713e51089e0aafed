// Windows and the message queue, on SDL2. Window classes, top-level windows (each an SDL window)
// and child windows, the thread's message queue fed from SDL's events, and the few stock objects
// the engine names. Numeric values of styles and messages are our own.
#pragma once

#include <functional>

#include "win32/Win32Types.h"

struct SDL_Window;
union SDL_Event;

struct PlatWindow;
struct PlatModule;
struct PlatCursor;
struct PlatIcon;
struct PlatGdiObject;
struct PlatDC;
struct PlatMenu;
using HWND = PlatWindow*;
using HMODULE = PlatModule*;
using HINSTANCE = PlatModule*;
using HCURSOR = PlatCursor*;
using HICON = PlatIcon*;
using HGDIOBJ = PlatGdiObject*;
using HBRUSH = PlatGdiObject*;
using HFONT = PlatGdiObject*;
using HDC = PlatDC*;
using HMENU = PlatMenu*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Class styles.
constexpr UINT CS_SAVEBITS = 0x0800;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;

// Edit-control styles (the built-in "EDIT" class). An edit control keeps its text and selection:
// WM_SETTEXT replaces the text (caret at the start), EM_SETSEL (wParam start, lParam end; a start
// of -1 drops the selection, an end of -1 means the end of the text) selects, EM_REPLACESEL
// (lParam: the text) replaces the selection and leaves the caret after the new text, WM_SETFONT
// is kept. It draws nothing.
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_READONLY = 0x0800;

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOW = 5;

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_USER = 0x0400;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_REPLACESEL = 0x00C2;

// PeekMessage removal flags.
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;

// SetWindowPos flags.
constexpr UINT SWP_NOZORDER = 0x0004;

// GetSystemMetrics indices.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

// Stock objects and system colours.
constexpr int BLACK_BRUSH = 4;
constexpr int DEFAULT_GUI_FONT = 17;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_BTNFACE = 15;

// Resource identifiers of the system cursor and icon, passed where a name is expected.
#define IDC_ARROW (reinterpret_cast<const char*>(32512))
#define IDI_WINLOGO (reinterpret_cast<const char*>(32517))

struct WNDCLASSA
{
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
};

struct WNDCLASSEXA
{
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
    HICON hIconSm;
};

// Passed as lParam of WM_CREATE.
struct CREATESTRUCTA
{
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    const char* lpszName;
    const char* lpszClass;
    DWORD dwExStyle;
};

struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// Size messages carry the client width and height in the low and high 16 bits of lParam.
constexpr LPARAM MAKELPARAM(int low, int high)
{
    return static_cast<LPARAM>(static_cast<DWORD>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}
constexpr WORD LOWORD(uintptr_t value)
{
    return static_cast<WORD>(value & 0xFFFF);
}
constexpr WORD HIWORD(uintptr_t value)
{
    return static_cast<WORD>((value >> 16) & 0xFFFF);
}

// Window classes. A class name is registered once per process (names compare without regard to
// case); registering it again fails (0), as does a WNDCLASSEXA whose cbSize is not its size.
// A class that still has windows cannot be unregistered.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
BOOL UnregisterClassA(const char* className, HINSTANCE instance);

// Creates a window of a registered class (or of the built-in "EDIT" class). A window without
// WS_CHILD is a top-level window backed by an SDL window of the given outer size (created hidden;
// WS_VISIBLE shows it once WM_CREATE has returned); WM_CREATE reaches the window procedure before
// this returns, and a result of -1 from it fails the creation. A top-level window without WS_POPUP
// is an overlapped window and always has a caption. A child window needs a parent; "EDIT" windows
// are child windows only. Returns null on failure.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param);
// Sends WM_DESTROY to the window, then to its children (parents before children), destroys the
// SDL window and drops the messages queued for them; the handles are invalid afterwards and are
// never given to a later window.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// Returns non-zero when the window was visible before the call.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
// Sends WM_PAINT when the window is visible, then updates its children the same way.
BOOL UpdateWindow(HWND window);
// Moves and sizes the window (outer size; a child's position is in its parent's client area);
// sends WM_SIZE with the new client size when the size changes.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// The outer rectangle in screen coordinates.
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL SetWindowTextA(HWND window, const char* text);
int GetWindowTextA(HWND window, char* buffer, int size);
int GetWindowTextLengthA(HWND window);
HWND GetParent(HWND window);
// The window that has the keyboard focus, or null.
HWND GetFocus();
// The top-level window that the last system focus event (SDL's or an injected one) gave the
// keyboard focus to, while it still has it; null when no window of the program is active.
HWND GetActiveWindow();
HWND SetFocus(HWND window);
BOOL FlashWindow(HWND window, BOOL invert);
// Keeps the window text for WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH, destroys the window for
// WM_CLOSE and returns 0 for everything else.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The message queue of the process (the engine runs on one thread).
// Takes system events (SDL, or the scripted ones of a test) into the queue, then looks at the
// first message; with PM_REMOVE it is taken out. Returns 0 when no message is waiting.
// Of SDL's events, quit and window events become messages: a close request becomes WM_CLOSE,
// keyboard focus gained or lost WM_ACTIVATEAPP 1 or 0, a size change WM_SIZE. SDL_QUIT, the
// system's request to end the program (SIGTERM, SIGINT, the end of the session), becomes WM_CLOSE
// to every top-level window, as their close buttons would send; only without any window it
// becomes WM_QUIT (no window). Keyboard and mouse events become no message: they go, with every
// other event taken, to the event observers (the input devices).
BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlag);
// Keyboard input reaches the engine through its input devices, never as key messages, so there is
// nothing to translate: returns 0.
BOOL TranslateMessage(const MSG* msg);
// Calls the procedure of msg->hwnd; a message without window (WM_QUIT) goes nowhere.
LRESULT DispatchMessageA(const MSG* msg);
// Returns when a message or system event is waiting (result 1), or after at most
// WAIT_MESSAGE_LIMIT_MS (result 0). Without SDL (headless) nothing can arrive while waiting, so it
// returns at once.
BOOL WaitMessage();
constexpr DWORD WAIT_MESSAGE_LIMIT_MS = 100;
// Queues the message (a null window is allowed: the message goes nowhere when dispatched). Fails
// for a window that does not exist and when POSTED_MESSAGE_LIMIT messages are already waiting.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
constexpr unsigned POSTED_MESSAGE_LIMIT = 10000;
void PostQuitMessage(int exitCode);
// Calls the window's procedure at once and returns its result.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Screen and frame metrics. Captioned windows (WS_CAPTION) carry a frame of FRAME_SIZE on each
// side and a caption of CAPTION_HEIGHT above the client area.
constexpr int FRAME_SIZE = 3;
constexpr int CAPTION_HEIGHT = 19;
int GetSystemMetrics(int index);
// Grows rect from a client rectangle to the outer rectangle of a window of that style.
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);

// The cursor's position on the screen; 0 when it cannot be read. While the pointer is over a
// window of the program, the position its last mouse event reported there (SDL's reports follow a
// pointer placed by absolute position, which the display's own query may not); elsewhere the
// display's.
BOOL GetCursorPos(POINT* point);
// Turns a screen position into one relative to the window's client area.
BOOL ScreenToClient(HWND window, POINT* point);

// Cursors, icons, stock objects and system colours. Only the system cursor and icon named above
// and the stock objects named above exist; other names give null.
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);
HICON LoadIconA(HINSTANCE instance, const char* name);
HGDIOBJ GetStockObject(int object);
DWORD GetSysColor(int index);
// Each window has one device context; a read-only edit control passes its own with
// WM_CTLCOLORSTATIC to its parent when it is painted. Contexts of no window (the memory contexts
// of the glyph layer) come from PlatCreateDC. Returns the previous background colour (0 for a null
// or unknown context).
COLORREF SetBkColor(HDC dc, COLORREF color);
// The background colour of a context; CLR_INVALID for a null or unknown one.
COLORREF GetBkColor(HDC dc);
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// A device context of no window, its background white. It lives until PlatDeleteDC (window resets
// leave it alone).
HDC PlatCreateDC();
// Forgets a context made by PlatCreateDC; 0 for any other handle.
BOOL PlatDeleteDC(HDC dc);

// The SDL window behind a top-level window (null for a child or a headless window), for the
// renderer and the input devices.
SDL_Window* PlatGetSDLWindow(HWND window);

// A layer that reads SDL's keyboard and mouse events (the input devices) registers an observer:
// PeekMessageA hands it every SDL event it takes, in SDL's order, each after the window layer has
// handled it (so GetActiveWindow already tells a focus change). A motion that SDL reports without
// relative motion (the pointer placed anew by its position: on entering the window, by a tablet or
// a remote desktop) reaches them with the step from the pointer's last position in that window.
// A function is registered once; observers survive win32test::ResetWindows.
using PlatEventObserver = void (*)(const SDL_Event& event);
void PlatAddEventObserver(PlatEventObserver observer);
void PlatRemoveEventObserver(PlatEventObserver observer);

namespace win32test
{
// Windows made from now on get no SDL window; no SDL events are read. For tests of the exact
// message order without a display.
void SetHeadless(bool headless);
// Replaces the primary screen's size (0, 0 restores the real one).
void SetScreenSize(int width, int height);

// System events as SDL would report them, turned into messages by the next PeekMessageA.
void InjectCloseRequest(HWND window);       // WM_CLOSE to the window
void InjectFocus(HWND window, bool gained); // WM_ACTIVATEAPP 1 or 0 to the window
void InjectQuitRequest();                   // as SDL_QUIT

// Replaces the cursor position that GetCursorPos reports (until ResetWindows).
void SetCursorPos(int x, int y);

// Called once by each PeekMessageA that finds the queue empty, before it reports that (it still
// returns 0); a test can post the next scripted message here, which the following PeekMessageA
// finds.
void SetIdleHook(std::function<void()> hook);

// The device context of a window (what an edit control passes with WM_CTLCOLORSTATIC).
HDC WindowDC(HWND window);

// Destroys every window (no WM_DESTROY is sent), forgets every class, every queued message and
// every injected event, shuts SDL's video down when this layer started it and restores the
// defaults above.
void ResetWindows();
} // namespace win32test
