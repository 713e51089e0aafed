/*
 * Exercises the trace output classes: the message formatter, the file and window dumpers, and the
 * manager that holds a list of dumpers. Small dumpers defined here record texts or count
 * deletions, while the win32test helpers replace the clock and the window system. The window
 * dumpers share one static window and text box, so their fixture resets all windows around each
 * test.
 */
#include "Core/PDump.h"

#include <gtest/gtest.h>

#include "support/TestFiles.h"
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "win32/Win32.h"

namespace
{
// Keeps each text as a separate entry, so a test can see how many Dump calls were made as well as
// what they carried. The using declaration makes DumpTimeStamp callable from the tests.
class RecordingDumper : public PDumper
{
public:
    void Dump(const char* text) override { texts.emplace_back(text); }
    using PDumper::DumpTimeStamp;

    std::vector<std::string> texts;
};

// Counts its destructions, to show who deletes a dumper.
class CountingDumper : public PDumper
{
public:
    explicit CountingDumper(int& deleted) : m_deleted(deleted) {}
    ~CountingDumper() override { ++m_deleted; }
    void Dump(const char* /*text*/) override {}

private:
    // A reference to the test's counter, which must therefore outlive the dumper.
    int& m_deleted;
};

std::string EditText()
{
    // GetWindowTextA cuts the text to fit, so at most 255 characters come back, followed by the
    // terminator.
    char text[256] = {};
    GetWindowTextA(PWindowDumper::GetEditHwnd(), text, sizeof text);
    return text;
}

TEST(PDumpMsg, FormatsAndWritesNothing)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    PDumpMsg("%s %d %f", "text", 42, 1.5);
    // A null argument for %s has to be survived too, again with no output.
    PDumpMsg("%s", nullptr);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST(PDumper, TimeStampIsTheLocalTimeInAngleBrackets)
{
    // The fields run year, month, weekday, day, hour, minute, second, millisecond. The single
    // digits 2, 3, 9, 7 and 5 show the zero padding, and the 250 milliseconds are dropped from the
    // stamp.
    win32test::SetLocalTime([](SYSTEMTIME* time)
                            { *time = SYSTEMTIME{2002, 2, 0, 3, 9, 7, 5, 250}; });
    RecordingDumper dumper;
    dumper.DumpTimeStamp();
    // The real clock returns before the assertions, because a failing ASSERT leaves the test at
    // once and would keep the fixed time for later tests.
    win32test::ResetClocks();
    ASSERT_EQ(1u, dumper.texts.size());
    EXPECT_EQ("<2002/02/03 09:07:05> ", dumper.texts[0]);
}

TEST(PFileDumper, AppendsEachTextInTextModeAndNothingElse)
{
    const std::string path = TempPath("filedumper");
    // The dumper appends, so a file left by an earlier run would spoil the comparison.
    std::remove(path.c_str());
    {
        PFileDumper dumper(path.c_str(), 0);
        dumper.Dump("first line\n");
        dumper.Dump("second");
    }
    // The first dumper is gone by now. Text mode has turned the \n into \r\n, and nothing was
    // added after "second".
    EXPECT_EQ("first line\r\nsecond", ReadBytes(path));
    PFileDumper again(path.c_str(), 1);
    again.Dump("\nthird");
    // Here the dumper is still alive, so a text must reach the file during Dump and not only at
    // destruction.
    EXPECT_EQ("first line\r\nsecond\r\nthird", ReadBytes(path));
    std::remove(path.c_str());
}

TEST(PFileDumper, UnopenableFileIsIgnored)
{
    PFileDumper dumper("/nonexistent-folder/trace.txt", 0);
    dumper.Dump("lost");
    // With no open file, a null text must be as harmless as a real one.
    dumper.Dump(nullptr);
    EXPECT_EQ("", ReadBytes("/nonexistent-folder/trace.txt"));
}

class PWindowDumperTest : public testing::Test
{
protected:
    void SetUp() override
    {
        win32test::ResetWindows();
        win32test::SetHeadless(true);
    }
    void TearDown() override { win32test::ResetWindows(); }
};

TEST_F(PWindowDumperTest, WindowStaysHiddenUntilTheFirstDumpThenShowsTheAppendedText)
{
    PWindowDumper dumper("Trace");
    const HWND window = PWindowDumper::GetHwnd();
    const HWND edit = PWindowDumper::GetEditHwnd();
    ASSERT_NE(nullptr, window);
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ(window, GetParent(edit));
    EXPECT_FALSE(IsWindowVisible(window));

    dumper.Dump("one\ntwo");
    EXPECT_TRUE(IsWindowVisible(window));
    // A selection moved elsewhere does not change where the next text goes.
    SendMessageA(edit, EM_SETSEL, 0, 2);
    // Characters 0 to 2 are selected at this point. Replacing the selection would overwrite "on",
    // so Dump has to move the caret to the end first.
    dumper.Dump(" three\n");
    EXPECT_EQ("one\r\ntwo three\r\n", EditText());

    char title[16] = {};
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ("Trace", title);
}

TEST_F(PWindowDumperTest, OutputWindowOpensAtTheScreenCornerWithTheTextBoxWiderThanIt)
{
    // Until the first resize the text box keeps its own size, wider than the window.
    PWindowDumper dumper("Trace");
    RECT window{};
    RECT edit{};
    GetWindowRect(PWindowDumper::GetHwnd(), &window);
    GetClientRect(PWindowDumper::GetEditHwnd(), &edit);
    // The first four numbers are the window's screen rectangle, the last four the text box's
    // client area, which starts at 0, 0 by definition.
    const LONG expected[] = {0, 0, 400, 300, 0, 0, 500, 300};
    const LONG actual[] = {window.left, window.top, window.right, window.bottom,
                           edit.left,   edit.top,   edit.right,   edit.bottom};
    EXPECT_EQ(std::vector<LONG>(std::begin(expected), std::end(expected)),
              std::vector<LONG>(std::begin(actual), std::end(actual)));
}

TEST_F(PWindowDumperTest, TextBoxGetsTheGuiFontThroughTheQueue)
{
    PWindowDumper dumper("Trace");
    MSG msg{};
    // PeekMessage finds only posted messages, so the font must be posted, and be first in the
    // queue. A zero lParam asks for no immediate redraw.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(PWindowDumper::GetEditHwnd(), msg.hwnd);
    EXPECT_EQ(WM_SETFONT, msg.message);
    EXPECT_EQ(reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), msg.wParam);
    EXPECT_EQ(0, msg.lParam);
}

// The window belongs to no particular dumper: the second one reuses it, and whichever is destroyed
// first closes it for all. The survivors must cope with null handles.
TEST_F(PWindowDumperTest, DumpersShareOneWindowThatTheFirstDestructionTakesAway)
{
    PWindowDumper* const first = new PWindowDumper("First");
    const HWND window = PWindowDumper::GetHwnd();
    {
        PWindowDumper second("Second");
        EXPECT_EQ(window, PWindowDumper::GetHwnd());
        first->Dump("a");
        second.Dump("b");
        EXPECT_EQ("ab", EditText());
    }
    EXPECT_EQ(nullptr, PWindowDumper::GetHwnd());
    EXPECT_EQ(nullptr, PWindowDumper::GetEditHwnd());
    EXPECT_FALSE(IsWindow(window));
    // Both this dump and the deletion after it run with the window already gone.
    first->Dump("nowhere");
    delete first;

    PWindowDumper fresh("Again");
    EXPECT_NE(nullptr, PWindowDumper::GetHwnd()) << "the class was unregistered with the window";
}

TEST_F(PWindowDumperTest, ClosingMinimisesInsteadOfDestroying)
{
    PWindowDumper dumper("Trace");
    dumper.Dump("x");
    const HWND window = PWindowDumper::GetHwnd();
    win32test::InjectCloseRequest(window);
    MSG msg{};
    // The close request waits in the queue, so it takes effect only once dispatched; the loop runs
    // until the queue is empty.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        DispatchMessageA(&msg);
    }
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(IsIconic(window));
}

TEST_F(PWindowDumperTest, ResizingFitsTheTextBoxToTheClientArea)
{
    PWindowDumper dumper("Trace");
    const HWND window = PWindowDumper::GetHwnd();
    // The frame takes 6 pixels of width and 25 of height here, so 606 by 425 leaves a client area
    // of 600 by 400.
    SetWindowPos(window, nullptr, 0, 0, 606, 425, SWP_NOZORDER);
    RECT client{};
    RECT edit{};
    GetClientRect(window, &client);
    GetClientRect(PWindowDumper::GetEditHwnd(), &edit);
    EXPECT_EQ(600, client.right);
    EXPECT_EQ(400, client.bottom);
    EXPECT_EQ(client.right, edit.right);
    EXPECT_EQ(client.bottom, edit.bottom);
}

TEST_F(PWindowDumperTest, ReadOnlyTextBoxIsPaintedOnTheButtonFaceColour)
{
    PWindowDumper dumper("Trace");
    dumper.Dump("x");
    UpdateWindow(PWindowDumper::GetHwnd());
    const HDC dc = win32test::WindowDC(PWindowDumper::GetEditHwnd());
    // SetBkColor returns the colour it replaces, which makes this call a way to read what painting
    // left in the device context.
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), SetBkColor(dc, 0));
}

TEST(PDumpManager, RemoveDumpersDeletesThemAndEmptiesTheList)
{
    // Declared before the manager and the dumpers, which count into it when deleted.
    int deleted = 0;
    PDumpManager manager;
    manager.RemoveDumpers();
    EXPECT_TRUE(manager.GetDumperList().IsEmpty());

    PDumper* const first = new CountingDumper(deleted);
    manager.AddDumper(first);
    // A null entry is stored and counted like the others, hence the size of 3, but only the two
    // real dumpers are deleted.
    manager.AddDumper(nullptr);
    manager.AddDumper(new CountingDumper(deleted));
    PArraySTL<PDumper*>& list = manager.GetDumperList();
    ASSERT_EQ(3u, list.GetSize());
    EXPECT_EQ(first, list[0]);

    manager.RemoveDumpers();
    EXPECT_EQ(2, deleted);
    EXPECT_TRUE(manager.GetDumperList().IsEmpty());
}

TEST(PDumpManager, ReleaseLeavesTheDumpersAlive)
{
    int deleted = 0;
    // Lives on the stack, so a manager that deleted its dumpers on Release would destroy an object
    // it must not.
    CountingDumper kept(deleted);
    PDumpManager* const manager = new PDumpManager;
    manager->AddDumper(&kept);
    manager->Release();
    EXPECT_EQ(0, deleted);
}
} // namespace
