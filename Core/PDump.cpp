/*
 * Writes diagnostic text to a file or to a read-only text box in a window of its own. A time stamp
 * is formatted once in the base class and goes out through the dumper's own Dump. The window
 * handles are static, so all window dumpers share one window, which the free window procedure can
 * reach too; Dump does nothing while there is no window. The manager collects dumpers and deletes
 * them together.
 */
#include "Core/PDump.h"

#include <cstdio>
#include <string>

#include "crt/PTextMode.h"
#include "win32/Win32Module.h"
#include "win32/Win32Time.h"

namespace
{
constexpr char OUTPUT_WINDOW_CLASS[] = "Output window";
constexpr int OUTPUT_WINDOW_WIDTH = 400;
constexpr int OUTPUT_WINDOW_HEIGHT = 300;
// The text box starts wider than the window; the first WM_SIZE fits it to the client area.
constexpr int OUTPUT_EDIT_WIDTH = 500;
constexpr int OUTPUT_EDIT_HEIGHT = 300;
// Room for the longest stamp the 16-bit fields can give.
constexpr size_t TIME_STAMP_SIZE = 64;

LRESULT OutputWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
    case WM_KILLFOCUS:
        return 0;
    // lParam packs the client size, width in the low word and height in the high word: 0x012C0190
    // means 400 by 300.
    case WM_SIZE:
        SetWindowPos(PWindowDumper::GetEditHwnd(), nullptr, 0, 0,
                     LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)),
                     SWP_NOZORDER);
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_CLOSE:
        // The output stays available: closing it only minimises it.
        ShowWindow(window, SW_MINIMIZE);
        // Returning here keeps DefWindowProcA from destroying the window, so m_hwnd stays valid
        // for later dumps.
        return 0;
    // A read-only text box sends this message instead of WM_CTLCOLOREDIT.
    case WM_CTLCOLORSTATIC:
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
} // namespace

// Discards the message, though callers still evaluate the arguments.
void PDumpMsg(const char* /*format*/, ...) {}

void PDumper::DumpTimeStamp()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // Six 16-bit fields print at most 5 digits each, 30 in all; with 8 separators and the
    // terminator that makes 39 bytes.
    char stamp[TIME_STAMP_SIZE];
    std::snprintf(stamp, sizeof stamp, "<%04d/%02d/%02d %02d:%02d:%02d> ", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond);
    // The stamp has no line break, so the next text dumped continues on the same line.
    Dump(stamp);
}

PFileDumper::PFileDumper(const char* fileName, int /*unused*/) : m_fileName(fileName) {}

void PFileDumper::Dump(const char* text)
{
    if (text == nullptr)
    {
        return;
    }
    crt::AppendText(m_fileName, text);
}

HWND PWindowDumper::m_hwnd = nullptr;
HWND PWindowDumper::m_hwndEdit = nullptr;

// m_shown must be set before _CreateWindow, which reads it to decide whether the window starts
// visible.
PWindowDumper::PWindowDumper(const char* title) : m_shown(0)
{
    _CreateWindow(title);
}

PWindowDumper::~PWindowDumper()
{
    _DestroyWindow();
}

void PWindowDumper::_CreateWindow(const char* title)
{
    // An existing window is kept and the new title ignored.
    if (m_hwnd != nullptr)
    {
        return;
    }
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_SAVEBITS;
    windowClass.lpfnWndProc = OutputWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = OUTPUT_WINDOW_CLASS;
    windowClass.hIconSm = LoadIconA(nullptr, IDI_WINLOGO);
    if (RegisterClassExA(&windowClass) == 0)
    {
        return;
    }
    m_hwnd = CreateWindowExA(
        0, OUTPUT_WINDOW_CLASS, title, WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME, 0, 0,
        OUTPUT_WINDOW_WIDTH, OUTPUT_WINDOW_HEIGHT, nullptr, nullptr, instance, nullptr);
    if (m_hwnd == nullptr)
    {
        return;
    }
    m_hwndEdit = CreateWindowExA(
        WS_EX_CLIENTEDGE, "EDIT", "",
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 0, 0,
        OUTPUT_EDIT_WIDTH, OUTPUT_EDIT_HEIGHT, m_hwnd, nullptr, instance, nullptr);
    if (m_hwndEdit == nullptr)
    {
        return;
    }
    PostMessageA(m_hwndEdit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 0);
    // With m_shown at 0 the window stays hidden until the first Dump.
    ShowWindow(m_hwnd, m_shown != 0 ? SW_SHOW : SW_HIDE);
    UpdateWindow(m_hwnd);
}

void PWindowDumper::_DestroyWindow()
{
    if (m_hwnd == nullptr)
    {
        return;
    }
    // Also destroys the text box, a child window. It has to come before UnregisterClassA, which
    // fails while a window of the class exists; a class left registered would make the next
    // RegisterClassExA fail.
    DestroyWindow(m_hwnd);
    UnregisterClassA(OUTPUT_WINDOW_CLASS, GetModuleHandleA(nullptr));
    m_hwnd = nullptr;
    m_hwndEdit = nullptr;
}

void PWindowDumper::Dump(const char* text)
{
    if (m_hwnd == nullptr || text == nullptr)
    {
        return;
    }
    // Happens once per dumper, so a window the user has minimised is not brought back by later
    // text.
    if (m_shown == 0)
    {
        m_shown = 1;
        ShowWindow(m_hwnd, SW_SHOW);
    }
    if (GetFocus() != m_hwnd)
    {
        FlashWindow(m_hwnd, 1);
    }
    // Appends whatever the selection was: the caret goes to the end first.
    const int length = GetWindowTextLengthA(m_hwndEdit);
    SendMessageA(m_hwndEdit, EM_SETSEL, static_cast<WPARAM>(length), length);
    // The text box breaks lines at CR LF.
    std::string copy;
    // "a\nb" becomes "a\r\nb"; a carriage return already in the text is copied unchanged.
    for (const char* c = text; *c != '\0'; ++c)
    {
        if (*c == '\n')
        {
            copy += '\r';
        }
        copy += *c;
    }
    SendMessageA(m_hwndEdit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(copy.c_str()));
}

void PDumpManager::AddDumper(PDumper* dumper)
{
    // The manager owns the dumper from here on, as RemoveDumpers deletes it; it must come from
    // new.
    Add(dumper);
}

void PDumpManager::RemoveDumpers()
{
    DeleteAll();
}

void PDumpManager::Release()
{
    // The manager itself must come from new and must not be used after this call.
    delete this;
}
