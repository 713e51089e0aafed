#include "Core/PWin32App.h"

#include "Core/PCore.h"
#include "Core/PException.h"
#include "Core/PRenderSystem.h"
#include "Core/PWindowMgr.h"
#include "win32/Win32Module.h"

QelLibApp* QelLibApp::gWin32App = nullptr;

PWin32WClass::PWin32WClass(HINSTANCE instance, WNDPROC procedure, const char* className,
                           HCURSOR cursor)
    : WNDCLASSA{}
{
    style = 0;
    lpfnWndProc = procedure;
    cbClsExtra = 0;
    cbWndExtra = 0;
    hInstance = instance;
    hIcon = nullptr;
    hCursor = cursor != nullptr ? cursor : LoadCursorA(nullptr, IDC_ARROW);
    hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    lpszMenuName = nullptr;
    lpszClassName = className;
}

PWin32WindowMaker::PWin32WindowMaker(uint32_t width, uint32_t height)
    : m_width(static_cast<int>(width)), m_height(static_cast<int>(height))
{
    m_x = (GetSystemMetrics(SM_CXSCREEN) - m_width) / 2;
    m_y = (GetSystemMetrics(SM_CYSCREEN) - m_height) / 2;
}

int PWin32WindowMaker::Create(HINSTANCE instance, DWORD style, const char* title,
                              const char* className)
{
    m_window = CreateWindowExA(0, className, title, style, m_x, m_y, m_width, m_height, nullptr,
                               nullptr, instance, nullptr);
    return m_window != nullptr ? 1 : 0;
}

void PWin32WindowMaker::Show(int command)
{
    ShowWindow(m_window, command);
    UpdateWindow(m_window);
}

QelLibApp::QelLibApp(const char* title)
{
    m_instance = GetModuleHandleA(nullptr);
    gWin32App = this;
    m_title = title;
    m_windowMgr = new PWindowMgr;
}

QelLibApp::~QelLibApp()
{
    delete m_windowMgr;
    m_windowMgr = nullptr;
    gWin32App = nullptr;
}

uint32_t QelLibApp::Go()
{
    if (!OnCreateApp(nullptr))
    {
        return 0;
    }
    m_frameTimer.Reset();

    WPARAM lastParam = 0;
    while (!m_quit)
    {
        MSG msg{};
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            lastParam = msg.wParam;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }

        const float dt = static_cast<float>(m_frameTimer.Delta());
        if (!m_frameListeners.IsEmpty())
        {
            m_listenersChanged = 0;
            // A listener that adds or removes one ends the pass: the list it walks has changed.
            for (uint32_t i = 0; i < m_frameListeners.GetSize(); ++i)
            {
                m_frameListeners[i]->OnLoop(dt);
                if (m_listenersChanged)
                {
                    break;
                }
            }
        }
        if (m_active)
        {
            OnLoopApp(dt);
        }
        else
        {
            OnLoopAppInactive(dt);
        }
    }

    OnCloseApp();
    PCore::Shutdown();
    if (m_window != nullptr)
    {
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    return static_cast<uint32_t>(lastParam);
}

LRESULT QelLibApp::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (gWin32App != nullptr)
    {
        return gWin32App->MsgProc(window, message, wParam, lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void QelLibApp::AddFrameListener(PFrameListener* listener)
{
    m_frameListeners.Add(listener);
    m_listenersChanged = 1;
}

void QelLibApp::RemoveFrameListener(PFrameListener* listener)
{
    m_frameListeners.Remove(listener);
    m_listenersChanged = 1;
}

int QelLibApp::OnCreateApp(PRenderSystemMode* /*mode*/)
{
    PTHROW("Engine start-up needs the rendering interface, which this build does not have yet");
}

void QelLibApp::OnLoopAppInactive(float /*dt*/)
{
    WaitMessage();
}

LRESULT QelLibApp::MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
        ShowWindow(window, SW_SHOWNORMAL);
        return 1;
    case WM_DESTROY:
    case WM_CLOSE:
        // Closing ends the loop; the window itself is destroyed after the engine has shut down.
        m_quit = 1;
        return 0;
    case WM_ACTIVATEAPP:
        if (m_renderWindow != nullptr && m_renderSystem != nullptr && wParam != 0)
        {
            m_renderSystem->ChangeMode(m_renderWindow, m_renderWindow->GetWidth(),
                                       m_renderWindow->GetHeight(), m_renderWindow->IsWindowed());
        }
        m_active = static_cast<int>(wParam);
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void QelLibApp::_CreateWindow(const char* title, uint32_t width, uint32_t height, int32_t windowed,
                              HCURSOR cursor)
{
    const PWin32WClass windowClass(m_instance, WndProc, WINDOW_CLASS, cursor);
    if (windowClass.Register() == 0)
    {
        PTHROW("Couldn't register window class");
    }

    PWin32WindowMaker maker(width, height);
    DWORD style = WS_POPUP;
    if (windowed && GetSystemMetrics(SM_CXSCREEN) > CAPTION_SCREEN_WIDTH)
    {
        style |= WS_CAPTION | WS_SYSMENU;
    }
    if (!maker.Create(m_instance, style, title, WINDOW_CLASS))
    {
        PTHROW("Couldn't create window");
    }
    maker.Show(SW_SHOW);
    m_window = maker;
}
