/*
 * Runs the application from start-up to shutdown: Go calls OnCreateApp, then alternates between
 * the message queue and frames until m_quit is set, and finally tears down the core and the
 * window. Window messages arrive at the static WndProc, which passes them to the instance in
 * gWin32App, so that pointer must be set before a window is created. OnCreateApp fills the service
 * pointers that other methods share, and they hold only until PCore::Shutdown.
 */
#include "Core/PWin32App.h"

#include <cstdio>

#include "Core/PAnimation.h"
#include "Core/PConfig.h"
#include "Core/PCore.h"
#include "Core/PEventProcessor.h"
#include "Core/PException.h"
#include "Core/PFont.h"
#include "Core/PInput.h"
#include "Core/PRenderHelper.h"
#include "Core/PRenderSystem.h"
#include "Core/PScene.h"
#include "Core/PView.h"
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
    // Only the pointer is stored, so the name must stay valid until Register has run.
    lpszClassName = className;
}

PWin32WindowMaker::PWin32WindowMaker(uint32_t width, uint32_t height)
    : m_width(static_cast<int>(width)), m_height(static_cast<int>(height))
{
    // Half of the space left over goes on each side: a width of 800 on a 1920 screen gives x =
    // 560, and a width of 1024 on an 800 screen gives -112.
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
    // Sends a pending WM_PAINT straight to the window procedure, without waiting for the loop in
    // Go.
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
    // From here on WndProc hands its messages to DefWindowProcA.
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
        // Each message restarts the loop, so a frame runs only once the queue is empty, and a
        // message that sets m_quit ends the loop without another frame.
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
            // Cleared just before the pass, so that changes made during start-up or by a message
            // don't cut it short. If listener 0 of 5 changes the list, the other four wait for the
            // next iteration.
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

    // OnCloseApp comes first because a derived class may still use the core's services there. The
    // pointers are cleared before DestroyWindow, which calls the window procedure before it
    // returns.
    OnCloseApp();
    PCore::Shutdown();
    ForgetCoreServices();
    if (m_window != nullptr)
    {
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    return static_cast<uint32_t>(lastParam);
}

void QelLibApp::ForgetCoreServices()
{
    // The plug-ins deleted their objects with the core: a message handled from here on (WM_DESTROY
    // of the window) must find no pointer to them.
    m_renderSystem = nullptr;
    m_renderHelper = nullptr;
    m_input = nullptr;
    m_textureMgr = nullptr;
    m_renderWindow = nullptr;
    m_eventProcessor = nullptr;
    m_config = nullptr;
    m_vfsMgr = nullptr;
    m_fontObjMgr = nullptr;
    m_sceneMgr = nullptr;
    m_meshMgr = nullptr;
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

void QelLibApp::SetUserConfigFile(const char* path)
{
    // An empty reason means success. The bytes are only kept here; they take effect at the next
    // LoadConfiguration, so a call made after start-up changes nothing until then.
    const PString reason = PConfig::ReadUserFile(path, m_userConfig);
    if (reason.IsEmpty() == 0)
    {
        std::fprintf(stderr, "Ignoring \"%s\": %s; the program's own configuration stands\n", path,
                     reason.Str().c_str());
    }
}

void QelLibApp::LoadConfiguration()
{
    PConfig& config = *PCore::GetInstance().GetConfig();
    config.Load(CONFIG_FILE, 1);
    // Must follow the program's file so that the user's values are laid over it. Without a user
    // file the buffer has size 0.
    config.LoadFromBuffer(reinterpret_cast<const uint8_t*>(m_userConfig.data()),
                          static_cast<uint32_t>(m_userConfig.size()));
}

int QelLibApp::OnCreateApp(PRenderSystemMode* mode)
{
    PCore& core = PCore::GetInstance();
    core.LoadPlugin(RENDERER_PLUGIN);
    core.LoadPlugin(INPUT_PLUGIN);

    // These getters run after both plug-ins have been loaded, because the renderer and input
    // objects come from them.
    m_renderSystem = core.GetRenderSystem();
    m_renderHelper = core.GetRenderHelper();
    m_input = core.GetInput();
    m_eventProcessor = core.GetEventProcessor();
    m_config = core.GetConfig();
    m_vfsMgr = core.GetVFSMgr();
    m_meshMgr = core.GetMeshMgr();
    // Every later step needs both plug-ins' objects: say which plug-in failed rather than
    // stumble over a null pointer.
    PString missing;
    if (m_renderSystem == nullptr || m_renderHelper == nullptr)
    {
        missing.Format("Couldn't start plug-in \"%s\"", RENDERER_PLUGIN);
        PTHROW(missing);
    }
    if (m_input == nullptr)
    {
        missing.Format("Couldn't start plug-in \"%s\"", INPUT_PLUGIN);
        PTHROW(missing);
    }

    LoadConfiguration();
    // Go walks the listeners by index, so the order of these calls matters: input is registered
    // ahead of the event processor it feeds, and the window manager comes after both.
    AddFrameListener(m_input);
    m_input->SetEventProcessor(m_eventProcessor);
    AddFrameListener(m_eventProcessor);
    m_windowMgr->SetEventProcessor(m_eventProcessor);
    AddFrameListener(m_windowMgr);

    PRenderSystemMode display{};
    if (mode != nullptr)
    {
        display = *mode;
    }
    else
    {
        display.width = m_config->GetInt("renderer.width", 1);
        display.height = m_config->GetInt("renderer.height", 1);
        display.bpp = m_config->GetInt("renderer.bpp", 1);
        display.windowed = m_config->GetBool("renderer.windowed", 1);
    }

    RECT outer{};
    // Starts as the client size. AdjustWindowRect can move the left and top edges below zero, so
    // the size is taken as a difference: edges of -3 and 803 give a width of 806 for an 800 pixel
    // client.
    SetRect(&outer, 0, 0, static_cast<int>(display.width), static_cast<int>(display.height));
    m_renderSystem->EnableScaling(1);
    // A captioned window grows by its frame so that its client area keeps the mode's size.
    if (display.windowed && GetSystemMetrics(SM_CXSCREEN) > CAPTION_SCREEN_WIDTH)
    {
        AdjustWindowRect(&outer, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0);
    }
    _CreateWindow(m_title, static_cast<uint32_t>(outer.right - outer.left),
                  static_cast<uint32_t>(outer.bottom - outer.top), display.windowed, m_cursor);

    // Needs the window handle, so the window must exist by now. It receives the mode's own size,
    // not the enlarged outer size.
    m_renderWindow = m_renderSystem->Init(m_window, display.width, display.height, display.bpp,
                                          display.windowed, 0, 0);
    core.SetRenderWindow(m_renderWindow);
    // The whole virtual screen, made current scaled; the render helper owns it from here on.
    m_renderHelper->SetDefaultView(new PView(0, 0, static_cast<int32_t>(VIRTUAL_SCREEN_WIDTH),
                                             static_cast<int32_t>(VIRTUAL_SCREEN_HEIGHT)));
    m_textureMgr = m_renderSystem->CreateTextureMgr();
    m_renderSystem->CreateIMRenderer();

    m_input->Init();
    m_input->CreateKeybDevice(PID_BUFFERED | PID_NOWINKEY);
    m_input->CreateMouseDevice(PID_BUFFERED);
    PIMouseDevice* const mouse = m_input->GetMouseDevice();
    if (mouse == nullptr)
    {
        missing.Format("Couldn't start plug-in \"%s\"", INPUT_PLUGIN);
        PTHROW(missing);
    }
    mouse->SetDoubleClickTime(DOUBLE_CLICK_TIME);

    m_fontObjMgr = core.GetFontObjMgr();
    m_fontObjMgr->SetFont(DEFAULT_FONT_FACE, DEFAULT_FONT_SIZE, 0);

    m_sceneMgr = core.GetSceneMgr();
    m_sceneMgr->SetRenderSystem(m_renderSystem);
    AddFrameListener(m_sceneMgr);
    AddFrameListener(core.GetAnimationMgr());

    POINT cursor{};
    // The cursor position is in screen coordinates and has to be converted to the client area
    // before it can seed the mouse device. If either call fails, the device keeps its own
    // position.
    if (GetCursorPos(&cursor) && ScreenToClient(m_window, &cursor))
    {
        mouse->SetPos(static_cast<float>(cursor.x), static_cast<float>(cursor.y), 0.0f);
    }
    // Without this setting the device keeps the sensitivity it already has.
    if (m_config->IsSet("input.mouse.sensitivity"))
    {
        mouse->SetSensitivity(m_config->GetFloat("input.mouse.sensitivity", 0));
    }
    return 1;
}

void QelLibApp::OnLoopAppInactive(float /*dt*/)
{
    // Blocks instead of spinning while the application is in the background. The frame listeners
    // still run once each time the loop gets past an empty queue.
    WaitMessage();
}

LRESULT QelLibApp::MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
        ShowWindow(window, SW_SHOWNORMAL);
        // Creation goes on, since only -1 from WM_CREATE makes it fail.
        return 1;
    case WM_DESTROY:
    case WM_CLOSE:
        // Closing ends the loop; the window itself is destroyed after the engine has shut down.
        m_quit = 1;
        return 0;
    case WM_ACTIVATEAPP:
        // A non-zero wParam means the application is being activated, and the display mode is then
        // set again with its current size. During window creation the render window is still null,
        // so only m_active changes.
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
    // This condition must match the one in OnCreateApp, which enlarges the size for the same
    // caption styles. If they differed, the client area would no longer have the mode's size.
    if (windowed && GetSystemMetrics(SM_CXSCREEN) > CAPTION_SCREEN_WIDTH)
    {
        style |= WS_CAPTION | WS_SYSMENU;
    }
    if (!maker.Create(m_instance, style, title, WINDOW_CLASS))
    {
        PTHROW("Couldn't create window");
    }
    maker.Show(SW_SHOW);
    // Set only after creation and showing, so messages handled during those calls find m_window
    // still null and must use their own window argument.
    m_window = maker;
}
