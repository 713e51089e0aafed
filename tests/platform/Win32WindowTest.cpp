/*
 * Checks a Win32-style window layer: classes, creation and destruction, the message queue,
 * geometry, focus, edit controls and the tie to SDL windows. WindowsTest resets the layer and
 * registers a class whose procedure, RecorderProc, notes what it is sent in gCalls, while Drain
 * empties the queue without dispatching; comparing the two tells sent messages from posted ones.
 * HeadlessWindowsTest works without SDL windows and injects system events, and SDLWindowsTest
 * pushes real SDL events on the offscreen driver. The recorder's globals and the layer's state are
 * shared by the process, so tests depend on the reset in SetUp.
 */
#include "win32/Win32Window.h"

#include "win32/Win32Module.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr char RECORDER_CLASS[] = "Recorder";

// A message reduced to the parts the tests compare. lParam is left out, since it may hold a
// pointer or a packed size; gLastSize keeps the one that matters. The defaulted comparison lets
// whole vectors be checked with EXPECT_EQ.
struct Call
{
    HWND window;
    UINT message;
    WPARAM wParam;

    bool operator==(const Call&) const = default;
};

// Calls of RecorderProc in the order they began. Creating a window adds WM_CREATE, so a test that
// is interested only in later messages clears this after making its windows.
std::vector<Call> gCalls;
LPARAM gLastSize = 0; // lParam of the last WM_SIZE
// What the recorder does with WM_CREATE; default processing when empty.
std::function<LRESULT(HWND, const CREATESTRUCTA&)> gOnCreate;
// What the recorder does on WM_DESTROY besides recording it.
std::function<void(HWND)> gOnDestroy;
// The colour the recorder gives a read-only edit control that asks for it.
constexpr COLORREF STATIC_BACKGROUND = 0x00123456;

// The window procedure of the recorder class. It notes the message before acting on it, so a
// message sent from inside another comes after its cause: closing a window gives WM_CLOSE and then
// WM_DESTROY, although the second is sent while the first is still being handled.
LRESULT RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    gCalls.push_back({window, message, wParam});
    if (message == WM_CREATE && gOnCreate)
    {
        // The hook's answer becomes the answer to WM_CREATE, so a test can make the creation fail
        // by returning -1.
        return gOnCreate(window, *reinterpret_cast<const CREATESTRUCTA*>(lParam));
    }
    if (message == WM_DESTROY && gOnDestroy)
    {
        // Runs while the window is being torn down; the message then goes on to default
        // processing.
        gOnDestroy(window);
    }
    if (message == WM_SIZE)
    {
        gLastSize = lParam;
    }
    if (message == WM_CTLCOLORSTATIC)
    {
        // wParam carries the edit control's drawing context. The colour set here stays in it,
        // where the painting test finds it again.
        SetBkColor(reinterpret_cast<HDC>(wParam), STATIC_BACKGROUND);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

WNDCLASSA RecorderClass(const char* name)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = RecorderProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = name;
    return windowClass;
}

// The shared fixture. It has no choice of backend of its own; the two derived fixtures make that
// choice before or after calling this SetUp.
class WindowsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The reset must come before the registration, since a class name left from an earlier
        // test would make RegisterClassA fail.
        win32test::ResetWindows();
        gCalls.clear();
        gOnCreate = nullptr;
        gOnDestroy = nullptr;
        const WNDCLASSA windowClass = RecorderClass(RECORDER_CLASS);
        ASSERT_NE(0, RegisterClassA(&windowClass));
    }
    void TearDown() override
    {
        win32test::ResetWindows();
        // The hooks are lambdas that mostly refer to the locals of the test that set them, and
        // those locals are gone by now.
        gOnCreate = nullptr;
        gOnDestroy = nullptr;
    }

    // Makes a window of the recorder class with the five-letter text "title", which the tests on
    // window text count on. Sizes are those of the whole window, frame included, and a WS_CHILD
    // style needs a parent.
    static HWND Make(DWORD style, int x = 0, int y = 0, int width = 320, int height = 200,
                     HWND parent = nullptr)
    {
        return CreateWindowExA(0, RECORDER_CLASS, "title", style, x, y, width, height, parent,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    // Makes an edit control. It has the built-in class's procedure and not RecorderProc, so
    // messages to the control itself do not show up in gCalls; what it asks its parent does.
    static HWND MakeEdit(HWND parent, DWORD style = WS_CHILD | WS_VISIBLE | ES_MULTILINE)
    {
        return CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", style, 0, 0, 100, 50, parent, nullptr,
                               nullptr, nullptr);
    }
    // Every message waiting, taken out of the queue.
    static std::vector<Call> Drain()
    {
        std::vector<Call> taken;
        MSG msg{};
        // Peeking is also what takes in injected and SDL events, so tests call Drain to let those
        // take effect, even when they ignore the result. Nothing is dispatched, so gCalls does not
        // grow from the messages taken here.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            taken.push_back({msg.hwnd, msg.message, msg.wParam});
        }
        return taken;
    }
};

class HeadlessWindowsTest : public WindowsTest
{
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        // Switched on after the shared reset and not before it: SDLWindowsTest calls that same
        // reset and nothing else to get real windows.
        win32test::SetHeadless(true);
    }
};

TEST_F(HeadlessWindowsTest, CreateSendsCreateBeforeReturningAndMayShowTheWindowThen)
{
    HWND seen = nullptr;
    CREATESTRUCTA record{};
    int param = 0;
    // The hook runs inside CreateWindowExA, so the handle must already be usable there: showing
    // the window from it has to work although the caller has not received the handle yet.
    gOnCreate = [&](HWND window, const CREATESTRUCTA& create)
    {
        seen = window;
        record = create;
        ShowWindow(window, SW_SHOWNORMAL);
        return LRESULT{0};
    };
    const HWND window = CreateWindowExA(0, RECORDER_CLASS, "Main", WS_POPUP | WS_CAPTION, 10, 20,
                                        640, 480, nullptr, nullptr, nullptr, &param);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(window, seen);
    EXPECT_EQ(&param, record.lpCreateParams);
    EXPECT_EQ(10, record.x);
    EXPECT_EQ(20, record.y);
    EXPECT_EQ(640, record.cx);
    EXPECT_EQ(480, record.cy);
    EXPECT_STREQ("Main", record.lpszName);
    // One entry only: showing the window inside WM_CREATE sent the procedure nothing.
    EXPECT_EQ((std::vector<Call>{{window, WM_CREATE, 0}}), gCalls);
    EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(HeadlessWindowsTest, WindowsStartHiddenUnlessVisibleIsAsked)
{
    const HWND hidden = Make(WS_POPUP);
    const HWND shown = Make(WS_POPUP | WS_VISIBLE);
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_TRUE(IsWindowVisible(shown));
    // ShowWindow answers whether the window was visible before the call, not whether it worked. So
    // the first show gives false, and the minimize after it gives true. A minimized window still
    // counts as visible.
    EXPECT_FALSE(ShowWindow(hidden, SW_SHOW));
    EXPECT_TRUE(ShowWindow(hidden, SW_MINIMIZE));
    EXPECT_TRUE(IsIconic(hidden));
    EXPECT_TRUE(IsWindowVisible(hidden));
    ShowWindow(hidden, SW_SHOWNORMAL);
    EXPECT_FALSE(IsIconic(hidden));
    EXPECT_TRUE(ShowWindow(hidden, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(hidden));
}

TEST_F(HeadlessWindowsTest, CursorPositionIsTurnedIntoClientCoordinates)
{
    POINT point{};
    EXPECT_FALSE(GetCursorPos(&point)) << "no cursor without a display";
    win32test::SetCursorPos(500, 400);
    ASSERT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(500, point.x);
    EXPECT_EQ(400, point.y);

    const HWND popup = Make(WS_POPUP, 100, 50);
    const HWND captioned = Make(WS_POPUP | WS_CAPTION, 100, 50);
    POINT inPopup = point;
    POINT inCaptioned = point;
    ASSERT_TRUE(ScreenToClient(popup, &inPopup));
    ASSERT_TRUE(ScreenToClient(captioned, &inCaptioned));
    EXPECT_EQ(400, inPopup.x);
    EXPECT_EQ(350, inPopup.y);
    // The client area starts inside the frame and below the caption. With a frame of 3 and a
    // caption of 19 the point 500, 400 becomes 500 - 100 - 3 = 397 and 400 - 50 - 19 - 3 = 328.
    EXPECT_EQ(400 - FRAME_SIZE, inCaptioned.x);
    EXPECT_EQ(350 - CAPTION_HEIGHT - FRAME_SIZE, inCaptioned.y);
    EXPECT_FALSE(ScreenToClient(nullptr, &point));
}

TEST_F(HeadlessWindowsTest, CreateFailsWhenCreateAnswersMinusOne)
{
    gOnCreate = [](HWND, const CREATESTRUCTA&) { return LRESULT{-1}; };
    EXPECT_EQ(nullptr, Make(WS_POPUP));
    // The failed creation still sends WM_DESTROY, so a procedure can release what it set up in
    // WM_CREATE. The caller got null, so the handle has to be taken from the recorded call.
    ASSERT_EQ(2u, gCalls.size());
    EXPECT_EQ(WM_CREATE, gCalls[0].message);
    EXPECT_EQ(WM_DESTROY, gCalls[1].message);
    EXPECT_FALSE(IsWindow(gCalls[0].window));
}

TEST_F(HeadlessWindowsTest, CreateRefusesUnknownClassesAndChildrenWithoutParent)
{
    const HWND parent = Make(WS_POPUP);
    struct Case
    {
        const char* className;
        DWORD style;
        HWND parent;
    };
    // The edit class can only be used for children, so it is refused as a popup and also without a
    // parent. The call after the loop uses a real parent and a lower-case name, which shows that
    // the refusals are not due to the class.
    const Case cases[] = {
        {"NoSuchClass", WS_POPUP, nullptr},
        {nullptr, WS_POPUP, nullptr},
        {RECORDER_CLASS, WS_CHILD, nullptr},
        {RECORDER_CLASS, WS_CHILD, reinterpret_cast<HWND>(0x1234)},
        {"EDIT", WS_POPUP, nullptr},
        {"EDIT", WS_CHILD, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.className == nullptr ? "null" : c.className);
        EXPECT_EQ(nullptr, CreateWindowExA(0, c.className, "", c.style, 0, 0, 10, 10, c.parent,
                                           nullptr, nullptr, nullptr));
    }
    EXPECT_NE(nullptr, CreateWindowExA(0, "edit", "", WS_CHILD, 0, 0, 10, 10, parent, nullptr,
                                       nullptr, nullptr));
}

TEST_F(HeadlessWindowsTest, ClassNamesAreUniqueAndAClassWithWindowsStays)
{
    // Differs from the fixture's class only in case, and names are compared without regard to it.
    const WNDCLASSA again = RecorderClass("RECORDER");
    EXPECT_EQ(0, RegisterClassA(&again));

    WNDCLASSEXA extended{};
    extended.lpfnWndProc = RecorderProc;
    extended.lpszClassName = "Extended";
    EXPECT_EQ(0, RegisterClassExA(&extended)) << "cbSize not set";
    extended.cbSize = sizeof extended;
    const ATOM atom = RegisterClassExA(&extended);
    EXPECT_NE(0, atom);
    const WNDCLASSA edit = RecorderClass("Edit");
    EXPECT_EQ(0, RegisterClassA(&edit)) << "the built-in class";

    const HWND window = CreateWindowExA(0, "extended", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    // A class cannot go while a window still uses it. Once the window is destroyed the class can
    // be removed exactly once, after which its name is free to be registered again.
    EXPECT_FALSE(UnregisterClassA("Extended", nullptr));
    DestroyWindow(window);
    EXPECT_TRUE(UnregisterClassA("Extended", nullptr));
    EXPECT_FALSE(UnregisterClassA("Extended", nullptr));
    EXPECT_NE(0, RegisterClassExA(&extended));
}

// Registered classes are numbered from the first class atom up, the lowest free number first; a
// class can be named by its atom wherever its name is taken.
TEST_F(HeadlessWindowsTest, ClassAtomsCountUpFromTheFirstAndNameTheirClass)
{
    constexpr ATOM FIRST_ATOM = 0xC000;
    // An atom takes the place of a name by being passed as the pointer's own value, so it is never
    // read as text.
    const auto byAtom = [](ATOM atom) { return reinterpret_cast<const char*>(uintptr_t{atom}); };
    const WNDCLASSA second = RecorderClass("Second");
    const WNDCLASSA third = RecorderClass("Third");
    const WNDCLASSA fourth = RecorderClass("Fourth");
    EXPECT_EQ(FIRST_ATOM + 1, RegisterClassA(&second)) << "the fixture's class has the first";
    EXPECT_EQ(FIRST_ATOM + 2, RegisterClassA(&third));

    gCalls.clear();
    const HWND window = CreateWindowExA(0, byAtom(FIRST_ATOM + 1), "", WS_POPUP, 0, 0, 10, 10,
                                        nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ((std::vector<Call>{{window, WM_CREATE, 0}}), gCalls) << "the class's procedure";
    EXPECT_EQ(0, UnregisterClassA(byAtom(FIRST_ATOM + 1), nullptr)) << "a window uses it";
    DestroyWindow(window);
    EXPECT_EQ(1, UnregisterClassA(byAtom(FIRST_ATOM + 1), nullptr));
    EXPECT_EQ(nullptr, CreateWindowExA(0, byAtom(FIRST_ATOM + 1), "", WS_POPUP, 0, 0, 10, 10,
                                       nullptr, nullptr, nullptr, nullptr))
        << "the atom names nothing now";
    EXPECT_EQ(0, UnregisterClassA(byAtom(FIRST_ATOM + 1), nullptr));
    // The fixture's class holds 0xC000, and Second and Third took 0xC001 and 0xC002. With Second
    // gone, Fourth gets 0xC001, not 0xC003, so an atom kept after its class was removed may later
    // name another class.
    EXPECT_EQ(FIRST_ATOM + 1, RegisterClassA(&fourth)) << "the freed number is taken again";
    EXPECT_EQ(1, UnregisterClassA("third", nullptr));
    EXPECT_EQ(nullptr, CreateWindowExA(0, byAtom(FIRST_ATOM + 2), "", WS_POPUP, 0, 0, 10, 10,
                                       nullptr, nullptr, nullptr, nullptr));
    EXPECT_NE(nullptr, CreateWindowExA(0, byAtom(FIRST_ATOM), "", WS_POPUP, 0, 0, 10, 10, nullptr,
                                       nullptr, nullptr, nullptr));
}

// A handle kept after its window went names nothing: every call on it fails and writes nothing.
TEST_F(HeadlessWindowsTest, CallsOnAWindowThatIsGoneFailAndWriteNothing)
{
    const HWND gone = Make(WS_POPUP | WS_VISIBLE);
    ASSERT_TRUE(DestroyWindow(gone));
    // Known values go into the buffers that the calls might write, so that the checks after the
    // loop can show them untouched.
    RECT rect{1, 2, 3, 4};
    POINT point{5, 6};
    char text[4] = "abc";
    gCalls.clear();
    const struct
    {
        const char* call;
        std::function<LRESULT()> run;
    } calls[] = {
        {"GetClientRect", [&] { return GetClientRect(gone, &rect); }},
        {"GetWindowRect", [&] { return GetWindowRect(gone, &rect); }},
        {"ScreenToClient", [&] { return ScreenToClient(gone, &point); }},
        {"ShowWindow", [&] { return ShowWindow(gone, SW_SHOW); }},
        {"IsWindowVisible", [&] { return IsWindowVisible(gone); }},
        {"IsIconic", [&] { return IsIconic(gone); }},
        {"UpdateWindow", [&] { return UpdateWindow(gone); }},
        {"SetWindowPos", [&] { return SetWindowPos(gone, nullptr, 1, 1, 50, 50, 0); }},
        {"SetWindowTextA", [&] { return SetWindowTextA(gone, "new"); }},
        {"GetWindowTextA", [&] { return GetWindowTextA(gone, text, 4); }},
        {"GetWindowTextLengthA", [&] { return GetWindowTextLengthA(gone); }},
        {"FlashWindow", [&] { return FlashWindow(gone, 1); }},
        {"IsWindow", [&] { return IsWindow(gone); }},
        {"DestroyWindow", [&] { return DestroyWindow(gone); }},
        {"PostMessageA", [&] { return PostMessageA(gone, WM_USER, 0, 0); }},
        {"SendMessageA", [&] { return SendMessageA(gone, WM_GETTEXTLENGTH, 0, 0); }},
        {"GetParent", [&] { return reinterpret_cast<LRESULT>(GetParent(gone)); }},
        {"SetFocus", [&] { return reinterpret_cast<LRESULT>(SetFocus(gone)); }},
        {"GetSDLWindow", [&] { return reinterpret_cast<LRESULT>(PlatGetSDLWindow(gone)); }},
    };
    // The calls differ in type, so each lambda turns its result into an LRESULT, where failure is
    // 0 or a null handle.
    for (const auto& c : calls)
    {
        EXPECT_EQ(0, c.run()) << c.call;
    }
    EXPECT_EQ(1, rect.left);
    EXPECT_EQ(2, rect.top);
    EXPECT_EQ(3, rect.right);
    EXPECT_EQ(4, rect.bottom);
    EXPECT_EQ(5, point.x);
    EXPECT_EQ(6, point.y);
    EXPECT_STREQ("abc", text);
    EXPECT_TRUE(gCalls.empty()) << "no procedure was called";
    EXPECT_EQ(nullptr, GetFocus());

    // The opposite case: the window exists, but there is nowhere to write the answer.
    const HWND live = Make(WS_POPUP);
    EXPECT_EQ(0, GetClientRect(live, nullptr));
    EXPECT_EQ(0, GetWindowRect(live, nullptr));
    EXPECT_EQ(0, ScreenToClient(live, nullptr));
}

TEST_F(HeadlessWindowsTest, PostedMessagesComeOutInPostedOrder)
{
    const HWND window = Make(WS_POPUP);
    ASSERT_TRUE(PostMessageA(window, WM_USER, 1, 0));
    ASSERT_TRUE(PostMessageA(nullptr, WM_USER, 2, 0));
    // The quit message takes its place in the queue like a posted one, with the exit code in
    // wParam, and the message posted after it still comes out after it.
    PostQuitMessage(7);
    ASSERT_TRUE(PostMessageA(window, WM_USER + 1, 3, 0));

    MSG msg{};
    // PM_NOREMOVE leaves the message in place, so Drain below finds it again as its first entry.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(WM_USER, msg.message);
    EXPECT_EQ(1u, msg.wParam);
    EXPECT_EQ((std::vector<Call>{{window, WM_USER, 1},
                                 {nullptr, WM_USER, 2},
                                 {nullptr, WM_QUIT, 7},
                                 {window, WM_USER + 1, 3}}),
              Drain());
}

TEST_F(HeadlessWindowsTest, PeekFiltersByWindowAndMessageRange)
{
    const HWND first = Make(WS_POPUP);
    const HWND second = Make(WS_POPUP);
    const HWND child = Make(WS_CHILD, 0, 0, 10, 10, first);
    PostMessageA(second, WM_USER, 1, 0);
    PostMessageA(child, WM_USER + 5, 2, 0);
    PostMessageA(first, WM_USER, 3, 0);

    MSG msg{};
    // The message for the second window was posted first but is passed over and stays in the
    // queue. A range of 0 to 0 means any message.
    ASSERT_TRUE(PeekMessageA(&msg, first, 0, 0, PM_REMOVE));
    EXPECT_EQ(child, msg.hwnd) << "a window's filter takes its children's messages";
    // The range holds just WM_USER, and two such messages wait. The older one, for the second
    // window, is taken, which leaves the one with wParam 3.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(second, msg.hwnd);
    EXPECT_EQ((std::vector<Call>{{first, WM_USER, 3}}), Drain());
}

TEST_F(HeadlessWindowsTest, SendCallsAtOnceAndPostWaitsForDispatch)
{
    const HWND window = Make(WS_POPUP);
    gCalls.clear();
    PostMessageA(window, WM_USER, 1, 0);
    // Sent after the post but handled before it: sending calls the procedure directly and returns
    // when it is done, while the posted message waits for a peek and a dispatch.
    SendMessageA(window, WM_USER, 2, 0);
    EXPECT_EQ((std::vector<Call>{{window, WM_USER, 2}}), gCalls);

    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(TranslateMessage(&msg));
    DispatchMessageA(&msg);
    EXPECT_EQ((std::vector<Call>{{window, WM_USER, 2}, {window, WM_USER, 1}}), gCalls);
}

TEST_F(HeadlessWindowsTest, MessagesWithoutWindowAreDispatchedNowhere)
{
    Make(WS_POPUP);
    gCalls.clear();
    PostQuitMessage(0);
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(nullptr, msg.hwnd);
    EXPECT_EQ(0, DispatchMessageA(&msg));
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(HeadlessWindowsTest, PostFailsForAMissingWindowAndAFullQueue)
{
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x4321), WM_USER, 0, 0));
    // Messages to no window are enough to fill the queue, and nothing here takes them out again.
    // Exactly POSTED_MESSAGE_LIMIT fit; the next post is refused and does not push out an older
    // one.
    for (unsigned i = 0; i < POSTED_MESSAGE_LIMIT; ++i)
    {
        ASSERT_TRUE(PostMessageA(nullptr, WM_USER, i, 0));
    }
    EXPECT_FALSE(PostMessageA(nullptr, WM_USER, 0, 0));
}

TEST_F(HeadlessWindowsTest, DestroyTellsTheParentFirstThenItsChildrenAndDropsTheirMessages)
{
    const HWND parent = Make(WS_POPUP);
    const HWND child = Make(WS_CHILD, 0, 0, 10, 10, parent);
    const HWND grandchild = Make(WS_CHILD, 0, 0, 5, 5, child);
    const HWND other = Make(WS_POPUP);
    PostMessageA(child, WM_USER, 1, 0);
    PostMessageA(other, WM_USER, 2, 0);
    gCalls.clear();

    EXPECT_TRUE(DestroyWindow(parent));
    // The order goes from the top down, so a parent's procedure hears WM_DESTROY before its
    // child's and grandchild's do.
    EXPECT_EQ((std::vector<Call>{
                  {parent, WM_DESTROY, 0}, {child, WM_DESTROY, 0}, {grandchild, WM_DESTROY, 0}}),
              gCalls);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
    EXPECT_FALSE(DestroyWindow(parent));
    // The child's waiting message went with the child; the message for the unrelated window is
    // kept.
    EXPECT_EQ((std::vector<Call>{{other, WM_USER, 2}}), Drain());
    EXPECT_NE(parent, Make(WS_POPUP)) << "a handle is never given again";
}

TEST_F(HeadlessWindowsTest, DefaultProcedureDestroysTheWindowOnClose)
{
    const HWND window = Make(WS_POPUP);
    gCalls.clear();
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ((std::vector<Call>{{window, WM_CLOSE, 0}, {window, WM_DESTROY, 0}}), gCalls);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(HeadlessWindowsTest, InjectedSystemEventsBecomeMessagesInInjectionOrder)
{
    const HWND first = Make(WS_POPUP);
    const HWND second = Make(WS_POPUP);
    PostMessageA(first, WM_USER, 0, 0);
    win32test::InjectFocus(first, false);
    win32test::InjectCloseRequest(second);
    win32test::InjectQuitRequest();
    win32test::InjectFocus(first, true);
    // Injected events queue up behind the earlier post. A focus change carries 0 for lost or 1 for
    // gained in wParam, and the quit request becomes one WM_CLOSE for each of the two windows, in
    // the order they were made.
    EXPECT_EQ((std::vector<Call>{{first, WM_USER, 0},
                                 {first, WM_ACTIVATEAPP, 0},
                                 {second, WM_CLOSE, 0},
                                 {first, WM_CLOSE, 0},
                                 {second, WM_CLOSE, 0},
                                 {first, WM_ACTIVATEAPP, 1}}),
              Drain());
}

TEST_F(HeadlessWindowsTest, QuitRequestClosesTheTopLevelWindowsAndWithoutAnyIsAQuitMessage)
{
    const HWND window = Make(WS_POPUP);
    MakeEdit(window);
    Make(WS_CHILD, 0, 0, 10, 10, window);
    win32test::InjectQuitRequest();
    EXPECT_EQ((std::vector<Call>{{window, WM_CLOSE, 0}}), Drain()) << "children are not closed";

    DestroyWindow(window);
    win32test::InjectQuitRequest();
    // With no window left to ask, the request becomes the quit message itself, so a message loop
    // still ends.
    EXPECT_EQ((std::vector<Call>{{nullptr, WM_QUIT, 0}}), Drain());
}

TEST_F(HeadlessWindowsTest, AQuitRequestWhileAWindowIsDestroyedGoesToTheWindowsThatStay)
{
    struct Case
    {
        const char* windows;
        bool another;
    };
    const Case cases[] = {{"the last window", false}, {"one of two windows", true}};
    for (const Case& c : cases)
    {
        const HWND dying = Make(WS_POPUP);
        const HWND staying = c.another ? Make(WS_POPUP) : nullptr;
        // The window's procedure looks at the queue while it is torn down, as a modal loop
        // would; the system's quit request arrives just then.
        std::vector<Call> seen;
        gOnDestroy = [&](HWND window)
        {
            MSG msg{};
            if (window == dying && PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
            {
                seen.push_back({msg.hwnd, msg.message, msg.wParam});
            }
        };
        // Injected before the window is destroyed but turned into messages only when the hook
        // peeks. By then the dying window no longer counts, so the request goes to the other
        // window or, without one, becomes WM_QUIT.
        win32test::InjectQuitRequest();
        ASSERT_TRUE(DestroyWindow(dying)) << c.windows;
        // The hook refers to this round's locals, so it must not outlive the round.
        gOnDestroy = nullptr;
        const std::vector<Call> expected{c.another ? Call{staying, WM_CLOSE, 0}
                                                   : Call{nullptr, WM_QUIT, 0}};
        EXPECT_EQ(expected, seen) << c.windows << ": what the dying window's procedure sees";
        EXPECT_EQ(expected, Drain()) << c.windows << ": what is left once it is gone";
        if (staying != nullptr)
        {
            DestroyWindow(staying);
        }
    }
}

TEST_F(HeadlessWindowsTest, IdleHookRunsWhenThePeekFindsNothing)
{
    const HWND window = Make(WS_POPUP);
    int idle = 0;
    win32test::SetIdleHook(
        [&]
        {
            ++idle;
            PostMessageA(window, WM_USER, static_cast<WPARAM>(idle), 0);
        });
    MSG msg{};
    // The hook posts a message, yet this peek still answers false: it had already found nothing
    // when the hook ran. The message is there for the next peek.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(1, idle);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(1u, msg.wParam);
    EXPECT_EQ(1, idle) << "not called while a message waits";
}

TEST_F(HeadlessWindowsTest, WaitMessageReturnsAtOnceWithOrWithoutMessages)
{
    const HWND window = Make(WS_POPUP);
    // Headless, the wait does not block. The answer tells whether something is waiting, and an
    // injected event counts just as a posted message does.
    EXPECT_FALSE(WaitMessage());
    win32test::InjectCloseRequest(window);
    EXPECT_TRUE(WaitMessage());
    Drain();
    PostMessageA(window, WM_USER, 0, 0);
    EXPECT_TRUE(WaitMessage());
}

TEST_F(HeadlessWindowsTest, WindowTextIsKeptAndCopiedWithinTheBuffer)
{
    const HWND window = Make(WS_POPUP);
    EXPECT_EQ(5, GetWindowTextLengthA(window));
    EXPECT_TRUE(SetWindowTextA(window, "hello world"));
    EXPECT_EQ(11, GetWindowTextLengthA(window));
    // Six bytes take "hello" and the terminator. The answer is the 5 characters copied, not the 11
    // the window holds, and a buffer of size 0 receives nothing.
    char buffer[6] = "xxxxx";
    EXPECT_EQ(5, GetWindowTextA(window, buffer, sizeof buffer));
    EXPECT_STREQ("hello", buffer);
    EXPECT_EQ(0, GetWindowTextA(window, buffer, 0));
}

TEST_F(HeadlessWindowsTest, EditReplacesTheSelectionAndLeavesTheCaretAfterTheNewText)
{
    struct Case
    {
        const char* text;
        int32_t start;
        int32_t end;
        const char* insert;
        const char* expected; // after a second insert of "!" at the caret
    };
    // Ends in the wrong order are swapped: 4 to 1 replaces "bcd" and gives "aXef". An end of -1
    // means the end of the text, and positions past it are cut back to it, so 10 to 20 appends. A
    // start of -1 selects nothing, so the insert goes to the caret, which stands at the front
    // here.
    const Case cases[] = {
        {"abc", 3, 3, "de", "abcde!"},
        {"hello world", 0, 5, "HELLO", "HELLO! world"},
        {"abcdef", 4, 1, "X", "aX!ef"},
        {"abcdef", 2, -1, "X", "abX!"},
        {"abc", 10, 20, "d", "abcd!"},
        {"abcdef", -1, 3, "X", "X!abcdef"},
        {"line", 4, 4, "\r\nnext", "line\r\nnext!"},
    };
    const HWND parent = Make(WS_POPUP);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const HWND edit = MakeEdit(parent);
        ASSERT_NE(nullptr, edit);
        SetWindowTextA(edit, c.text);
        // The cast keeps the sign, so a start of -1 arrives as all bits set and not as a large
        // position.
        SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
        SendMessageA(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(c.insert));
        // The mark shows where the first insert left the caret, which the text alone would not
        // tell.
        SendMessageA(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("!"));
        char text[64] = {};
        GetWindowTextA(edit, text, sizeof text);
        EXPECT_STREQ(c.expected, text);
        // A line break counts as the two characters it is stored as.
        EXPECT_EQ(static_cast<int>(std::string(c.expected).size()), GetWindowTextLengthA(edit));
        DestroyWindow(edit);
    }
    // A new control's caret stands before the first letter of the text it was made with.
    const HWND made = CreateWindowExA(0, "EDIT", "abc", WS_CHILD, 0, 0, 100, 50, parent, nullptr,
                                      nullptr, nullptr);
    SendMessageA(made, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("x"));
    char text[8] = {};
    GetWindowTextA(made, text, sizeof text);
    EXPECT_STREQ("xabc", text);
}

TEST_F(HeadlessWindowsTest, ReadOnlyEditAsksItsParentForColoursWhenPainted)
{
    const HWND parent = Make(WS_POPUP | WS_VISIBLE);
    const HWND edit = MakeEdit(parent, WS_CHILD | WS_VISIBLE | ES_READONLY);
    EXPECT_EQ(0, SendMessageA(edit, WM_SETFONT,
                              reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0));
    gCalls.clear();
    // Updating the parent paints its child too. The recorder sees its own WM_PAINT first and then
    // the control's question for colours, which carries the control's context and not the
    // parent's.
    EXPECT_TRUE(UpdateWindow(parent));
    const HDC dc = win32test::WindowDC(edit);
    EXPECT_EQ((std::vector<Call>{{parent, WM_PAINT, 0},
                                 {parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc)}}),
              gCalls);
    // SetBkColor answers the colour it replaces, so this reads what the recorder set while the
    // control was painted.
    EXPECT_EQ(STATIC_BACKGROUND, SetBkColor(dc, 0));
    EXPECT_EQ(0u, SetBkColor(nullptr, 1));

    ShowWindow(parent, SW_HIDE);
    gCalls.clear();
    UpdateWindow(parent);
    EXPECT_TRUE(gCalls.empty()) << "a hidden window is not painted";
}

TEST_F(HeadlessWindowsTest, ContextsOfNoWindowKeepTheirBackgroundUntilDeleted)
{
    const HDC memory = PlatCreateDC();
    const HWND window = Make(WS_POPUP);
    const HDC windowDC = win32test::WindowDC(window);
    ASSERT_NE(nullptr, memory);
    EXPECT_EQ(0x00FFFFFFu, GetBkColor(memory));
    // Answers the previous colour, here the white that a new context starts with. A window's own
    // context starts with 0 instead.
    EXPECT_EQ(0x00FFFFFFu, SetBkColor(memory, 0x00010203));
    EXPECT_EQ(0x00010203u, GetBkColor(memory));
    EXPECT_EQ(0u, GetBkColor(windowDC));
    EXPECT_EQ(CLR_INVALID, GetBkColor(nullptr));
    // Only a context from PlatCreateDC may be deleted by its holder, and only once, as the second
    // delete further down shows.
    EXPECT_FALSE(PlatDeleteDC(windowDC)) << "a window's context is the window's";
    // A window reset leaves them alone.
    win32test::ResetWindows();
    EXPECT_EQ(CLR_INVALID, GetBkColor(windowDC));
    EXPECT_EQ(0x00010203u, GetBkColor(memory));
    EXPECT_TRUE(PlatDeleteDC(memory));
    EXPECT_FALSE(PlatDeleteDC(memory));
    EXPECT_EQ(CLR_INVALID, GetBkColor(memory));
    EXPECT_EQ(0u, SetBkColor(memory, 1));
}

TEST_F(HeadlessWindowsTest, FocusIsTheLastSetFocusUntilThatWindowGoes)
{
    const HWND window = Make(WS_POPUP);
    const HWND edit = MakeEdit(window);
    EXPECT_EQ(nullptr, GetFocus());
    // SetFocus answers the window that had the focus before, so the first call gives null and the
    // second gives the popup.
    EXPECT_EQ(nullptr, SetFocus(window));
    EXPECT_EQ(window, SetFocus(edit));
    EXPECT_EQ(edit, GetFocus());
    DestroyWindow(edit);
    EXPECT_EQ(nullptr, GetFocus());
}

TEST_F(HeadlessWindowsTest, ActiveWindowIsTheOneTheLastFocusEventFocused)
{
    const HWND first = Make(WS_POPUP);
    const HWND second = Make(WS_POPUP);
    EXPECT_EQ(nullptr, GetActiveWindow());
    win32test::InjectFocus(first, true);
    EXPECT_EQ(nullptr, GetActiveWindow()) << "not before the pump takes the event";
    Drain();
    EXPECT_EQ(first, GetActiveWindow());
    win32test::InjectFocus(second, true);
    // The second window's gain comes before the first one's loss. The loss may clear the active
    // window only if that window is still the active one; otherwise this order would leave none
    // active.
    win32test::InjectFocus(first, false);
    Drain();
    EXPECT_EQ(second, GetActiveWindow()) << "a window that had lost the focus loses nothing";
    win32test::InjectFocus(second, false);
    Drain();
    EXPECT_EQ(nullptr, GetActiveWindow());
    win32test::InjectFocus(first, true);
    Drain();
    DestroyWindow(first);
    EXPECT_EQ(nullptr, GetActiveWindow()) << "a destroyed window is never active";
}

TEST_F(HeadlessWindowsTest, CaptionedWindowsHaveFrameAndCaptionAroundTheClientArea)
{
    const HWND captioned = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU, 100, 50, 806, 625);
    const HWND overlapped = Make(WS_THICKFRAME, 0, 0, 400, 300);
    const HWND popup = Make(WS_POPUP, 5, 6, 640, 480);
    const HWND child = Make(WS_CHILD, 10, 20, 30, 40, captioned);
    struct Case
    {
        HWND window;
        RECT outer;
        RECT client;
    };
    // Frame and caption take 6 from the width and 25 from the height: 806 by 625 leaves 800 by
    // 600. A style without WS_POPUP is framed as well, so 400 by 300 leaves 394 by 275. The
    // child's place counts from its parent's client corner at 103, 72, so 10, 20 is 113, 92 on the
    // screen.
    const Case cases[] = {
        {captioned, {100, 50, 906, 675}, {0, 0, 800, 600}},
        {overlapped, {0, 0, 400, 300}, {0, 0, 394, 275}},
        {popup, {5, 6, 645, 486}, {0, 0, 640, 480}},
        {child, {113, 92, 143, 132}, {0, 0, 30, 40}},
    };
    for (const Case& c : cases)
    {
        RECT outer{};
        RECT client{};
        ASSERT_TRUE(GetWindowRect(c.window, &outer));
        ASSERT_TRUE(GetClientRect(c.window, &client));
        EXPECT_EQ(c.outer.left, outer.left);
        EXPECT_EQ(c.outer.top, outer.top);
        EXPECT_EQ(c.outer.right, outer.right);
        EXPECT_EQ(c.outer.bottom, outer.bottom);
        EXPECT_EQ(c.client.right, client.right);
        EXPECT_EQ(c.client.bottom, client.bottom);
    }
    EXPECT_EQ(captioned, GetParent(child));
    EXPECT_EQ(nullptr, GetParent(captioned));
}

TEST_F(HeadlessWindowsTest, AdjustWindowRectAddsFrameAndCaptionOnlyForCaptionedStyles)
{
    struct Case
    {
        DWORD style;
        RECT expected;
    };
    // The rectangle passed in is the wanted client area and grows outwards: left by the 3 of the
    // frame, top by frame and caption together, 22, right and bottom by 3 each. WS_OVERLAPPED has
    // no caption bit of its own and still gets both.
    const Case cases[] = {
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, {-3, -22, 803, 603}},
        {WS_POPUP, {0, 0, 800, 600}},
        {WS_OVERLAPPED, {-3, -22, 803, 603}},
    };
    for (const Case& c : cases)
    {
        RECT rect{0, 0, 800, 600};
        ASSERT_TRUE(AdjustWindowRect(&rect, c.style, 0));
        EXPECT_EQ(c.expected.left, rect.left);
        EXPECT_EQ(c.expected.top, rect.top);
        EXPECT_EQ(c.expected.right, rect.right);
        EXPECT_EQ(c.expected.bottom, rect.bottom);
    }
    EXPECT_FALSE(AdjustWindowRect(nullptr, WS_POPUP, 0));
}

TEST_F(HeadlessWindowsTest, SetWindowPosMovesAndTellsANewSize)
{
    const HWND window = Make(WS_POPUP | WS_CAPTION, 0, 0, 400, 300);
    gCalls.clear();
    // The client area grows from 394 by 275 to 400 by 300, so this call sends WM_SIZE. The next
    // call keeps the size and only moves the window, which sends nothing.
    EXPECT_TRUE(SetWindowPos(window, nullptr, 7, 8, 406, 325, SWP_NOZORDER));
    EXPECT_TRUE(SetWindowPos(window, nullptr, 9, 9, 406, 325, SWP_NOZORDER));
    ASSERT_EQ(1u, gCalls.size()) << "a move alone sends no WM_SIZE";
    EXPECT_EQ(WM_SIZE, gCalls[0].message);
    // WM_SIZE carries the client size and not the window's: the width in the low word and the
    // height in the high word.
    EXPECT_EQ(400, LOWORD(static_cast<uintptr_t>(gLastSize)));
    EXPECT_EQ(300, HIWORD(static_cast<uintptr_t>(gLastSize)));
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(9, rect.left);
    EXPECT_EQ(334, rect.bottom);
}

TEST_F(HeadlessWindowsTest, ScreenSizeCanBeReplaced)
{
    win32test::SetScreenSize(1280, 1024);
    EXPECT_EQ(1280, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(1024, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(0, GetSystemMetrics(99));
}

TEST_F(HeadlessWindowsTest, StockHandlesAreStableAndUnknownNamesGiveNull)
{
    EXPECT_NE(nullptr, LoadCursorA(nullptr, IDC_ARROW));
    // Asking twice gives the same handle, so callers may compare handles.
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_NE(nullptr, LoadIconA(nullptr, IDI_WINLOGO));
    EXPECT_EQ(LoadIconA(nullptr, IDI_WINLOGO), LoadIconA(nullptr, IDI_WINLOGO));
    EXPECT_EQ(nullptr, LoadCursorA(nullptr, "custom"));
    EXPECT_NE(nullptr, GetStockObject(BLACK_BRUSH));
    EXPECT_NE(GetStockObject(BLACK_BRUSH), GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(nullptr, GetStockObject(-1));
    EXPECT_NE(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_BTNFACE));
}

// The real backend, on SDL's offscreen video driver.
class SDLWindowsTest : public WindowsTest
{
protected:
    void SetUp() override
    {
        // Set before anything can start video, because SDL picks its driver at that moment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowsTest::SetUp();
    }

    // Null for children and for windows that are gone, so a result may be used only for a live
    // top-level window.
    static SDL_Window* SDLOf(HWND window) { return PlatGetSDLWindow(window); }
    // Queues an SDL window event as the system would send it. The window is named by its SDL id,
    // so it must have an SDL window. A failed ASSERT here leaves only this function; the calling
    // test goes on.
    static void Push(HWND window, Uint8 windowEvent)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(SDLOf(window));
        event.window.event = windowEvent;
        ASSERT_EQ(1, SDL_PushEvent(&event));
    }
};

TEST_F(SDLWindowsTest, CaptionedWindowGetsADecoratedSDLWindowOfItsClientSize)
{
    const HWND window = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU, 100, 50, 806, 625);
    ASSERT_NE(nullptr, SDLOf(window));
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(SDLOf(window), &width, &height);
    EXPECT_EQ(800, width);
    EXPECT_EQ(600, height);
    const Uint32 flags = SDL_GetWindowFlags(SDLOf(window));
    // The SDL window has a decoration because the style has a caption, and it starts hidden
    // because WS_VISIBLE was not given.
    EXPECT_EQ(0u, flags & SDL_WINDOW_BORDERLESS);
    EXPECT_NE(0u, flags & SDL_WINDOW_HIDDEN);
    EXPECT_STREQ("title", SDL_GetWindowTitle(SDLOf(window)));
}

TEST_F(SDLWindowsTest, PopupWindowGetsABorderlessSDLWindowOfItsWholeSize)
{
    const HWND window = Make(WS_POPUP, 0, 0, 640, 480);
    ASSERT_NE(nullptr, SDLOf(window));
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(SDLOf(window), &width, &height);
    EXPECT_EQ(640, width);
    EXPECT_EQ(480, height);
    EXPECT_NE(0u, SDL_GetWindowFlags(SDLOf(window)) & SDL_WINDOW_BORDERLESS);
    EXPECT_EQ(nullptr, SDLOf(MakeEdit(window))) << "children have no SDL window";
}

TEST_F(SDLWindowsTest, ShowWindowShowsAndHidesTheSDLWindow)
{
    const HWND window = Make(WS_POPUP);
    SDL_Window* const sdl = SDLOf(window);
    ShowWindow(window, SW_SHOW);
    EXPECT_NE(0u, SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);
    ShowWindow(window, SW_HIDE);
    EXPECT_NE(0u, SDL_GetWindowFlags(sdl) & SDL_WINDOW_HIDDEN);
    SetWindowTextA(window, "renamed");
    EXPECT_STREQ("renamed", SDL_GetWindowTitle(sdl));
}

// The SDL window is the client area: framed unless the style has no caption, resizable exactly
// with a thick frame.
TEST_F(SDLWindowsTest, EveryStyleGetsItsSDLFrameAndClientSize)
{
    constexpr int FRAME_WIDTH = 2 * FRAME_SIZE;
    constexpr int FRAME_HEIGHT = CAPTION_HEIGHT + 2 * FRAME_SIZE;
    // A client of 640 by 480 loses 6 and 25 to a frame and caption, leaving 634 by 455. Border and
    // resizing are decided apart: a popup with a thick frame has no border, loses nothing and can
    // still be resized, while a style of 0 is framed like an overlapped window.
    const struct
    {
        DWORD style;
        bool borderless;
        bool resizable;
        int width;
        int height;
    } cases[] = {
        {WS_POPUP, true, false, 640, 480},
        {WS_POPUP | WS_THICKFRAME, true, true, 640, 480},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, false, false, 640 - FRAME_WIDTH, 480 - FRAME_HEIGHT},
        {WS_POPUP | WS_CAPTION | WS_THICKFRAME, false, true, 640 - FRAME_WIDTH, 480 - FRAME_HEIGHT},
        {0, false, false, 640 - FRAME_WIDTH, 480 - FRAME_HEIGHT},
        {WS_THICKFRAME, false, true, 640 - FRAME_WIDTH, 480 - FRAME_HEIGHT},
    };
    for (const auto& c : cases)
    {
        const HWND window = Make(c.style, 0, 0, 640, 480);
        ASSERT_NE(nullptr, SDLOf(window)) << c.style;
        const Uint32 flags = SDL_GetWindowFlags(SDLOf(window));
        EXPECT_EQ(c.borderless, (flags & SDL_WINDOW_BORDERLESS) != 0) << c.style;
        EXPECT_EQ(c.resizable, (flags & SDL_WINDOW_RESIZABLE) != 0) << c.style;
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(SDLOf(window), &width, &height);
        EXPECT_EQ(c.width, width) << c.style;
        EXPECT_EQ(c.height, height) << c.style;
        DestroyWindow(window);
    }
}

// Each show command in turn: what it answers (whether the window was visible) and what the
// window and its SDL window are afterwards.
TEST_F(SDLWindowsTest, ShowCommandsSetVisibilityAndIconicOfTheWindowAndItsSDLWindow)
{
    const HWND window = Make(WS_POPUP);
    SDL_Window* const sdl = SDLOf(window);
    // Each row starts from the state the row before it left, so the order matters. SW_SHOW leaves
    // a minimized window iconic and only SW_SHOWNORMAL restores it. An unknown command such as 99
    // changes nothing and still answers whether the window was visible.
    const struct
    {
        int command;
        BOOL wasVisible;
        BOOL visible;
        BOOL iconic;
    } steps[] = {
        {SW_SHOW, 0, 1, 0},       {SW_HIDE, 1, 0, 0},       {SW_MINIMIZE, 0, 1, 1},
        {SW_SHOW, 1, 1, 1},       {SW_SHOWNORMAL, 1, 1, 0}, {SW_HIDE, 1, 0, 0},
        {SW_SHOWNORMAL, 0, 1, 0}, {SW_HIDE, 1, 0, 0},       {99, 0, 0, 0},
    };
    for (const auto& step : steps)
    {
        EXPECT_EQ(step.wasVisible, ShowWindow(window, step.command)) << step.command;
        EXPECT_EQ(step.visible, IsWindowVisible(window)) << step.command;
        EXPECT_EQ(step.iconic, IsIconic(window)) << step.command;
        EXPECT_EQ(step.visible != 0, (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN) != 0)
            << step.command;
    }
}

TEST_F(SDLWindowsTest, SDLEventsBecomeMessagesToTheirWindows)
{
    const HWND first = Make(WS_POPUP);
    const HWND second = Make(WS_POPUP);
    ShowWindow(first, SW_SHOW);
    // Clears away what making and showing the windows may have queued, so that only the events
    // pushed below are compared.
    Drain();
    Push(second, SDL_WINDOWEVENT_CLOSE);
    Push(first, SDL_WINDOWEVENT_FOCUS_GAINED);
    Push(first, SDL_WINDOWEVENT_FOCUS_LOST);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ((std::vector<Call>{{second, WM_CLOSE, 0},
                                 {first, WM_ACTIVATEAPP, 1},
                                 {first, WM_ACTIVATEAPP, 0},
                                 {first, WM_CLOSE, 0},
                                 {second, WM_CLOSE, 0}}),
              Drain())
        << "the system's quit request closes every window as its close button does";
}

// Each event an observer saw: its type and the active window at that moment.
struct Observed
{
    Uint32 type;
    HWND active;

    bool operator==(const Observed&) const = default;
};
std::vector<Observed> gObserved;

// Reads the active window at the moment of the event, which shows whether the window layer had
// already dealt with a focus change when its observers were called. A plain function, since it is
// also the key by which the observer is removed.
void RecordObserved(const SDL_Event& event)
{
    gObserved.push_back({event.type, GetActiveWindow()});
}

// What the system does to a window, step by step: a new size of its client area is told by
// WM_SIZE (the size it has already is no news), a move places its frame around the client area,
// and minimizing and restoring change whether it is iconic.
TEST_F(SDLWindowsTest, SystemWindowEventsChangeTheWindowAndTellANewSize)
{
    const HWND window = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU, 100, 50, 806, 625);
    const HWND other = Make(WS_POPUP, 0, 0, 50, 50);
    Drain();
    // Sizes and places from SDL are the client area's, and the rectangles are the whole window's.
    // A client of 1024 by 768 makes 1030 by 793, so from 100, 50 the window ends at 1130, 843; a
    // move to 200, 150 puts its corner at 197, 128. The rows build on one another, and events for
    // the other window must leave this one as it is.
    const struct
    {
        HWND target;
        Uint8 event;
        int data1;
        int data2;
        std::vector<Call> messages;
        RECT rect; // the window's afterwards
        BOOL iconic;
    } steps[] = {
        {window, SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600, {}, {100, 50, 906, 675}, 0},
        {window,
         SDL_WINDOWEVENT_SIZE_CHANGED,
         1024,
         768,
         {{window, WM_SIZE, 0}},
         {100, 50, 1130, 843},
         0},
        {window, SDL_WINDOWEVENT_MOVED, 200, 150, {}, {197, 128, 1227, 921}, 0},
        {other, SDL_WINDOWEVENT_MOVED, 5, 5, {}, {197, 128, 1227, 921}, 0},
        {window, SDL_WINDOWEVENT_MINIMIZED, 0, 0, {}, {197, 128, 1227, 921}, 1},
        {other, SDL_WINDOWEVENT_RESTORED, 0, 0, {}, {197, 128, 1227, 921}, 1},
        {window, SDL_WINDOWEVENT_RESTORED, 0, 0, {}, {197, 128, 1227, 921}, 0},
        {window, SDL_WINDOWEVENT_MINIMIZED, 0, 0, {}, {197, 128, 1227, 921}, 1},
        {window, SDL_WINDOWEVENT_MAXIMIZED, 0, 0, {}, {197, 128, 1227, 921}, 0},
        {window, SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768, {}, {197, 128, 1227, 921}, 0},
        {window,
         SDL_WINDOWEVENT_SIZE_CHANGED,
         1024,
         700,
         {{window, WM_SIZE, 0}},
         {197, 128, 1227, 853},
         0},
    };
    for (const auto& step : steps)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(SDLOf(step.target));
        event.window.event = step.event;
        event.window.data1 = step.data1;
        event.window.data2 = step.data2;
        ASSERT_EQ(1, SDL_PushEvent(&event));
        std::vector<Call> messages;
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            messages.push_back({msg.hwnd, msg.message, msg.wParam});
            // Dispatched here, unlike in Drain, so that WM_SIZE reaches the recorder and sets
            // gLastSize for the check after the loop.
            DispatchMessageA(&msg);
        }
        EXPECT_EQ(step.messages, messages) << "event " << int{step.event};
        RECT rect{};
        ASSERT_TRUE(GetWindowRect(window, &rect));
        EXPECT_EQ(step.rect.left, rect.left) << "event " << int{step.event};
        EXPECT_EQ(step.rect.top, rect.top) << "event " << int{step.event};
        EXPECT_EQ(step.rect.right, rect.right) << "event " << int{step.event};
        EXPECT_EQ(step.rect.bottom, rect.bottom) << "event " << int{step.event};
        EXPECT_EQ(step.iconic, IsIconic(window)) << "event " << int{step.event};
    }
    EXPECT_EQ(MAKELPARAM(1024, 700), gLastSize);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(1024, client.right);
    EXPECT_EQ(700, client.bottom);
}

TEST_F(SDLWindowsTest, ObserversSeeInputEventsInOrderWithTheFocusChanges)
{
    const HWND window = Make(WS_POPUP);
    Drain();
    gObserved.clear();
    PlatAddEventObserver(RecordObserved);
    // Added a second time on purpose: the observer must still hear each event once, and the single
    // removal below must be enough to silence it.
    PlatAddEventObserver(RecordObserved);
    Push(window, SDL_WINDOWEVENT_FOCUS_GAINED);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_A;
    SDL_PushEvent(&key);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 4;
    SDL_PushEvent(&motion);
    Push(window, SDL_WINDOWEVENT_FOCUS_LOST);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    SDL_PushEvent(&wheel);
    const std::vector<Call> messages = Drain();
    PlatRemoveEventObserver(RecordObserved);

    EXPECT_EQ((std::vector<Call>{{window, WM_ACTIVATEAPP, 1}, {window, WM_ACTIVATEAPP, 0}}),
              messages)
        << "input events make no messages";
    EXPECT_EQ((std::vector<Observed>{{SDL_WINDOWEVENT, window},
                                     {SDL_KEYDOWN, window},
                                     {SDL_MOUSEMOTION, window},
                                     {SDL_WINDOWEVENT, nullptr},
                                     {SDL_MOUSEWHEEL, nullptr}}),
              gObserved)
        << "each event once, in order, after the window layer took it";

    gObserved.clear();
    SDL_PushEvent(&key);
    Drain();
    EXPECT_TRUE(gObserved.empty()) << "a removed observer hears nothing";
    // With no buffer and SDL_PEEKEVENT this only counts the events from key down to mouse wheel
    // that are still in SDL's queue.
    EXPECT_EQ(0u, SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_MOUSEWHEEL))
        << "input events are taken even without an observer";
}

std::vector<POINT> gSteps;

// Keeps the step of each mouse movement as observers receive it, which may differ from what was
// pushed when the window layer fills in a missing step.
void RecordStep(const SDL_Event& event)
{
    if (event.type == SDL_MOUSEMOTION)
    {
        gSteps.push_back({event.motion.xrel, event.motion.yrel});
    }
}

TEST_F(SDLWindowsTest, ThePointerIsWhereTheMouseEventsPutItAndAPlacedPointerCarriesItsStep)
{
    const HWND window = Make(WS_POPUP);
    Drain();
    gSteps.clear();
    PlatAddEventObserver(RecordStep);
    const auto motion = [&](int x, int y, int xrel, int yrel)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = SDL_GetWindowID(SDLOf(window));
        event.motion.x = x;
        event.motion.y = y;
        event.motion.xrel = xrel;
        event.motion.yrel = yrel;
        SDL_PushEvent(&event);
    };
    // Gives the pointer in the active window's client coordinates. It works only while a window is
    // active, which is why the focus event is pushed before the movements.
    const auto pointer = []
    {
        POINT at{-1, -1};
        EXPECT_TRUE(GetCursorPos(&at));
        EXPECT_TRUE(ScreenToClient(GetActiveWindow(), &at));
        return std::vector<LONG>{at.x, at.y};
    };
    Push(window, SDL_WINDOWEVENT_FOCUS_GAINED);
    motion(10, 20, 3, 4);
    // Placed by its position, as on entering the window or from a tablet: SDL reports no step.
    motion(100, 50, 0, 0);
    Drain();
    EXPECT_EQ((std::vector<LONG>{100, 50}), pointer());
    ASSERT_EQ(2u, gSteps.size());
    // The first step passes through as reported. The second was reported as 0, 0, so it is worked
    // out from the places: 100 - 10 = 90 and 50 - 20 = 30.
    EXPECT_EQ((std::vector<LONG>{3, 4, 90, 30}),
              (std::vector<LONG>{gSteps[0].x, gSteps[0].y, gSteps[1].x, gSteps[1].y}));

    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = SDL_GetWindowID(SDLOf(window));
    press.button.button = SDL_BUTTON_LEFT;
    // A button press carries a place too, and the pointer is taken to be there without any
    // movement event.
    press.button.x = 7;
    press.button.y = 8;
    SDL_PushEvent(&press);
    Drain();
    PlatRemoveEventObserver(RecordStep);
    EXPECT_EQ((std::vector<LONG>{7, 8}), pointer());

    // Leaving another window changes nothing; once the pointer leaves this one, only the system
    // knows where it is.
    const HWND other = Make(WS_POPUP, 300, 300, 50, 50);
    Push(other, SDL_WINDOWEVENT_LEAVE);
    Drain();
    EXPECT_EQ((std::vector<LONG>{7, 8}), pointer());
    Push(window, SDL_WINDOWEVENT_LEAVE);
    Drain();
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    POINT at{-1, -1};
    EXPECT_TRUE(GetCursorPos(&at));
    EXPECT_EQ((std::vector<LONG>{x, y}), (std::vector<LONG>{at.x, at.y}));
    EXPECT_NE((std::vector<LONG>{7, 8}), (std::vector<LONG>{at.x, at.y}));
}

TEST_F(SDLWindowsTest, WaitMessageReturnsWithinItsLimit)
{
    Make(WS_POPUP);
    // Events left from making the window would end the wait at once, so they are taken out first.
    Drain();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaitMessage());
    const auto waited = std::chrono::steady_clock::now() - start;
    // Generous: the point is that the wait ends by itself.
    EXPECT_LT(waited, std::chrono::milliseconds(20 * WAIT_MESSAGE_LIMIT_MS));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(WaitMessage());
}

TEST_F(SDLWindowsTest, DestroyWindowDestroysTheSDLWindow)
{
    const HWND window = Make(WS_POPUP);
    // The id is kept because it can be looked up after the SDL window is gone, while a kept
    // SDL_Window pointer would dangle.
    const Uint32 id = SDL_GetWindowID(SDLOf(window));
    ASSERT_NE(nullptr, SDL_GetWindowFromID(id));
    DestroyWindow(window);
    EXPECT_EQ(nullptr, SDL_GetWindowFromID(id));
    EXPECT_EQ(nullptr, SDLOf(window));
}

TEST_F(SDLWindowsTest, ScreenSizeComesFromTheDesktopUnlessReplaced)
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    SDL_DisplayMode mode{};
    ASSERT_EQ(0, SDL_GetDesktopDisplayMode(0, &mode));
    EXPECT_EQ(mode.w, width);
    EXPECT_EQ(mode.h, GetSystemMetrics(SM_CYSCREEN));
    win32test::SetScreenSize(1024, 768);
    EXPECT_EQ(1024, GetSystemMetrics(SM_CXSCREEN));
    // A size of 0 by 0 ends the replacement, and the desktop's own size is answered again.
    win32test::SetScreenSize(0, 0);
    EXPECT_EQ(mode.w, GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(SDLWindowsTest, TopLevelWindowFailsWhenVideoCannotStart)
{
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    const HWND window = Make(WS_POPUP);
    // The variable belongs to the whole process, so the working driver is put back before the
    // checks; the last line then shows that a failed start does not stop a later window from being
    // made.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_EQ(nullptr, window);
    EXPECT_TRUE(gCalls.empty()) << "no WM_CREATE for a window that was never made";
    EXPECT_NE(nullptr, Make(WS_POPUP));
}
} // namespace

// A top-level window placed anew puts its SDL window, which is its client area, at the client's
// place on the screen, at the client's size but never below a pixel.
TEST_F(SDLWindowsTest, SetWindowPosPlacesTheSDLWindowAtTheClientArea)
{
    const HWND captioned = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU, 100, 50, 806, 625);
    const HWND popup = Make(WS_POPUP, 0, 0, 640, 480);
    // The corner moves in by 3 and down by 22, so 10, 20 becomes 13, 42, and 406 by 325 shrinks to
    // 400 by 300. At 6 by 25 nothing is left for the client, and at -20 by -20 it would be
    // negative; both give one pixel. A popup has no frame, so its numbers pass through except for
    // that minimum.
    const struct
    {
        HWND window;
        int x, y, width, height;
        SDL_Rect sdl; // where the SDL window is afterwards, and its size
    } steps[] = {
        {captioned, 10, 20, 406, 325, {13, 42, 400, 300}},
        {captioned, -5, 0, 1030, 793, {-2, 22, 1024, 768}},
        {captioned, 0, 0, 6, 25, {3, 22, 1, 1}},
        {captioned, 7, 8, -20, -20, {10, 30, 1, 1}},
        {popup, 30, 40, 320, 200, {30, 40, 320, 200}},
        {popup, 1, 2, 0, 0, {1, 2, 1, 1}},
    };
    for (const auto& step : steps)
    {
        ASSERT_TRUE(SetWindowPos(step.window, nullptr, step.x, step.y, step.width, step.height,
                                 SWP_NOZORDER));
        SDL_Rect sdl{};
        SDL_GetWindowPosition(SDLOf(step.window), &sdl.x, &sdl.y);
        SDL_GetWindowSize(SDLOf(step.window), &sdl.w, &sdl.h);
        EXPECT_EQ(step.sdl.x, sdl.x) << step.x << " " << step.y << " " << step.width;
        EXPECT_EQ(step.sdl.y, sdl.y) << step.x << " " << step.y << " " << step.width;
        EXPECT_EQ(step.sdl.w, sdl.w) << step.x << " " << step.y << " " << step.width;
        EXPECT_EQ(step.sdl.h, sdl.h) << step.x << " " << step.y << " " << step.width;
    }
}
