// Windows and the message queue, on SDL2. Window classes, top-level windows (each an SDL window)
// and child windows, the thread's message queue fed from SDL's events, and the few stock objects
// the engine names. Numeric values of styles and messages are our own.
#pragma once

#include <functional>

#include "win32/Win32Types.h"

struct SDL_Window;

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

// Edit-control styles (the built-in "EDIT" class).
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

// Window classes. A class name is registered once per process; registering it again fails (0).
ATOM RegisterClassA(const WNDCLASSA* windowClass);
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
BOOL UnregisterClassA(const char* className, HINSTANCE instance);

// Creates a window of a registered class (or of the built-in "EDIT" class). A window without
// WS_CHILD is a top-level window backed by an SDL window of the given outer size; WM_CREATE
// reaches the window procedure before this returns, and a result of -1 from it fails the creation.
// Returns null on failure.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param);
// Sends WM_DESTROY, destroys the children and the SDL window; the handle is invalid afterwards.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// Returns non-zero when the window was visible before the call.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
// Sends WM_PAINT when the window is visible.
BOOL UpdateWindow(HWND window);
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
HWND SetFocus(HWND window);
BOOL FlashWindow(HWND window, BOOL invert);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The message queue of the process (the engine runs on one thread).
// Takes system events (SDL, or the scripted ones of a test) into the queue, then looks at the
// first message; with PM_REMOVE it is taken out. Returns 0 when no message is waiting.
BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlag);
BOOL TranslateMessage(const MSG* msg);
// Calls the procedure of msg->hwnd; a message without window (WM_QUIT) goes nowhere.
LRESULT DispatchMessageA(const MSG* msg);
// Returns when a message or system event is waiting, or after at most WAIT_MESSAGE_LIMIT_MS.
BOOL WaitMessage();
constexpr DWORD WAIT_MESSAGE_LIMIT_MS = 100;
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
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

// Cursors, icons, stock objects and system colours.
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);
HICON LoadIconA(HINSTANCE instance, const char* name);
HGDIOBJ GetStockObject(int object);
DWORD GetSysColor(int index);
COLORREF SetBkColor(HDC dc, COLORREF color);

// The SDL window behind a top-level window (null for a child or a headless window), for the
// renderer and the input devices.
SDL_Window* PlatGetSDLWindow(HWND window);

namespace win32test
{
// Windows made from now on get no SDL window; no SDL events are read. For tests of the exact
// message order without a display.
void SetHeadless(bool headless);
// Replaces the primary screen's size (0, 0 restores the real one).
void SetScreenSize(int width, int height);

// System events as SDL would report them, turned into messages by the next PeekMessageA.
void InjectCloseRequest(HWND window);          // WM_CLOSE to the window
void InjectFocus(HWND window, bool gained);    // WM_ACTIVATEAPP 1 or 0 to the window
void InjectQuit();                             // WM_QUIT

// Called once by each PeekMessageA that finds the queue empty, before it reports that; a test
// can post the next scripted message here.
void SetIdleHook(std::function<void()> hook);

// Destroys every window, forgets every class and every queued message and restores the
// defaults above.
void ResetWindows();
} // namespace win32test
