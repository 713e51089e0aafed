// The engine application: owns the window, the frame timer, the frame listeners and the root window
// manager, and runs the main loop. The program derives its application class from QelLibApp,
// constructs one on the stack of its entry and calls Go.
#pragma once

#include <cstdint>
#include <string>

#include "Core/PArraySTL.h"
#include "Core/PFrameListener.h"
#include "Core/PString.h"
#include "Core/PUtils.h"
#include "win32/Win32Window.h"

class PConfig;
class PEventProcessor;
class PFontObjMgr;
class PInput;
class PMeshMgr;
class PRenderHelper;
class PRenderSystem;
class PRenderWindow;
class PSceneMgr;
class PTextureMgr;
class PVFSMgr;
class PWindowMgr;
struct PRenderSystemMode;

// A window class record: no class style or extra bytes, no icon or menu, a black background, and
// the given cursor or the standard arrow.
class PWin32WClass : public WNDCLASSA
{
public:
    PWin32WClass(HINSTANCE instance, WNDPROC procedure, const char* className, HCURSOR cursor);
    // The class atom, 0 on failure.
    ATOM Register() const { return RegisterClassA(this); }
};

// Creates a window of a given outer size centred on the primary screen (a window larger than the
// screen gets a negative position).
class PWin32WindowMaker
{
public:
    PWin32WindowMaker(uint32_t width, uint32_t height);

    // Non-zero when the window was created.
    int Create(HINSTANCE instance, DWORD style, const char* title, const char* className);
    void Show(int command);
    operator HWND() const { return m_window; }

    int GetX() const { return m_x; }
    int GetY() const { return m_y; }

private:
    HWND m_window = nullptr;
    int m_x;
    int m_y;
    int m_width;
    int m_height;
};

class QelLibApp
{
public:
    // A null title gives an empty one. Throws PException when the high-resolution counter is
    // missing.
    explicit QelLibApp(const char* title);
    QelLibApp(const QelLibApp&) = delete;
    QelLibApp& operator=(const QelLibApp&) = delete;
    virtual ~QelLibApp();

    // Start-up, main loop and end. Returns the parameter of the last message taken from the queue
    // (0 when none was taken or the start-up reported failure).
    uint32_t Go();

    static LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    void AddFrameListener(PFrameListener* listener);
    void RemoveFrameListener(PFrameListener* listener);

    // Only a cursor set before the window is created is used by it.
    void SetCursor(HCURSOR cursor) { m_cursor = cursor; }
    HCURSOR GetCursor() const { return m_cursor; }
    HWND GetHwnd() const { return m_window; }
    // Ends the loop before its next iteration.
    void Shutdown() { m_quit = 1; }

    int IsActive() const { return m_active; }
    int IsQuitting() const { return m_quit; }
    const PArraySTL<PFrameListener*>& GetFrameListeners() const { return m_frameListeners; }
    PWindowMgr* GetWindowMgr() const { return m_windowMgr; }

    // The options file the user keeps beside their saves: read here, once, and laid over the
    // program's configuration by every LoadConfiguration. A file left unread (not a regular file,
    // or too large for a configuration) is named on standard error with the reason, and the
    // program's own configuration stands alone.
    void SetUserConfigFile(const char* path);
    // The one way the configuration is loaded: CONFIG_FILE afresh, then the user's options over it,
    // so that they hold for the whole run however often the configuration is loaded.
    void LoadConfiguration();

    static QelLibApp* gWin32App;

    static constexpr const char* WINDOW_CLASS = "MyClass";
    static constexpr const char* RENDERER_PLUGIN = "QelD3D81.dll";
    static constexpr const char* INPUT_PLUGIN = "QelDI81.dll";
    static constexpr const char* CONFIG_FILE = "QelLib.cfg";
    static constexpr const char* DEFAULT_FONT_FACE = "Arial";
    static constexpr uint32_t DEFAULT_FONT_SIZE = 12;
    static constexpr uint32_t DOUBLE_CLICK_TIME = 200;
    // A windowed application gets a caption only on a screen wider than this.
    static constexpr int CAPTION_SCREEN_WIDTH = 1024;

protected:
    // The engine start-up: loads the renderer and input plug-ins, reads the configuration, wires
    // the frame listeners and the GUI's events, creates the window and starts the render system and
    // the devices. mode null: the display mode comes from the configuration. Returns 1; every
    // failure throws PException. A derived start-up that returns 0 ends Go at once.
    virtual int OnCreateApp(PRenderSystemMode* mode);
    virtual void OnCloseApp() {}
    virtual void OnLoopApp(float /*dt*/) {}
    // Waits until a window message arrives.
    virtual void OnLoopAppInactive(float dt);
    virtual LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Registers the window class and creates and shows the window; throws PException on failure.
    void _CreateWindow(const char* title, uint32_t width, uint32_t height, int32_t windowed,
                       HCURSOR cursor);

    PString m_title;
    HWND m_window = nullptr;
    HINSTANCE m_instance = nullptr;
    int m_active = 1;
    int m_quit = 0;
    int m_listenersChanged = 0;
    HCURSOR m_cursor = nullptr;
    PTimer m_frameTimer;
    std::string m_userConfig;                    // the bytes of the user's options file
    PArraySTL<PFrameListener*> m_frameListeners; // not owned

    // Copies of the engine core's services, filled by the start-up.
    PRenderSystem* m_renderSystem = nullptr;
    PRenderHelper* m_renderHelper = nullptr;
    PInput* m_input = nullptr;
    PTextureMgr* m_textureMgr = nullptr;
    PRenderWindow* m_renderWindow = nullptr;
    PEventProcessor* m_eventProcessor = nullptr;
    PConfig* m_config = nullptr;
    PVFSMgr* m_vfsMgr = nullptr;
    PWindowMgr* m_windowMgr = nullptr; // owned
    PFontObjMgr* m_fontObjMgr = nullptr;
    PSceneMgr* m_sceneMgr = nullptr;
    PMeshMgr* m_meshMgr = nullptr;

private:
    // Clears the copies of the core's services once the core is gone.
    void ForgetCoreServices();
};
