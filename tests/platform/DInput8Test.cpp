/*
 * Tests DirectInput 8 keyboard and mouse devices through the calls of a client: create, set the
 * data format, cooperative level and buffer size, acquire, then read records or the immediate
 * state. The DInput8Test fixture is headless and injects focus, keys and mouse changes with times
 * chosen by the test. DInput8SDLTest derives from it and pushes SDL events instead, which reach
 * the same devices through the message pump. In both, Ready yields an acquired device, Take turns
 * its waiting records into comparable values, and TearDown releases what was made and checks that
 * no object is left.
 */
#include "dinput8/DInput8.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "Core/PInput.h"
#include "win32/Win32Module.h"

namespace
{
constexpr char WINDOW_CLASS[] = "InputWindow";
// A cooperative level names one flag of each pair, exclusive or not and foreground or background;
// these two differ only in the second.
constexpr DWORD FOREGROUND = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;
constexpr DWORD BACKGROUND = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;

// The part of DIDEVICEOBJECTDATA that most tests compare. The sequence number and the pointer's
// data are left out, so tests about those read the full structure themselves.
struct Record
{
    DWORD offset;
    DWORD data;
    DWORD time;

    bool operator==(const Record&) const = default;
};

// GoogleTest uses this to print records that differ. The data is shown signed, so that a motion of
// -3 reads as -3 and not as 4294967293.
std::ostream& operator<<(std::ostream& out, const Record& record)
{
    return out << "{" << record.offset << ", " << static_cast<int32_t>(record.data) << ", "
               << record.time << "}";
}

LRESULT InputWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

// A top-level window of the program, made active, and the input object; devices are made by the
// tests. Headless: input is injected.
class DInput8Test : public testing::Test
{
protected:
    void SetUp() override
    {
        win32test::ResetWindows();
        // The mode is set before the window is made. Headless() is virtual and asked here, not in
        // a constructor, so a derived fixture's answer counts.
        win32test::SetHeadless(Headless());
        dinput8test::ResetFailures();
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = InputWindowProc;
        windowClass.lpszClassName = WINDOW_CLASS;
        ASSERT_NE(0, RegisterClassA(&windowClass));
        window = MakeWindow();
        ASSERT_NE(nullptr, window);
        // A foreground device can be acquired only while its window is active, so each test starts
        // with the focus given. In the SDL fixture this call reaches the override, which sends an
        // SDL event.
        SetFocused(window, true);
        void* created = nullptr;
        ASSERT_EQ(DI_OK, DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION,
                                            IID_IDirectInput8A, &created, nullptr));
        input = static_cast<IDirectInput8A*>(created);
    }
    void TearDown() override
    {
        // The fixture owns one reference to each device that Create handed out, so a test must not
        // release those itself.
        for (IDirectInputDevice8A* const device : devices)
        {
            device->Release();
        }
        // Null when a test has released the object itself and cleared the pointer, or when SetUp
        // stopped before making it: GoogleTest runs TearDown even after a fatal failure in SetUp.
        if (input != nullptr)
        {
            input->Release();
        }
        EXPECT_EQ(0u, dinput8test::LiveObjects()) << "everything made was released";
        dinput8test::ResetFailures();
        win32test::ResetWindows();
    }

    virtual bool Headless() const { return true; }

    static HWND MakeWindow()
    {
        return CreateWindowExA(0, WINDOW_CLASS, "input", WS_POPUP, 0, 0, 320, 200, nullptr, nullptr,
                               nullptr, nullptr);
    }

    // The system gives or takes the focus; the pump tells the window layer.
    virtual void SetFocused(HWND target, bool focused)
    {
        win32test::InjectFocus(target, focused);
        Pump();
    }
    static void Pump()
    {
        // The messages are thrown away without being dispatched, as fetching them is what moves
        // pending events on. PeekMessageA does not wait, so the loop ends once the queue is empty.
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
        }
    }

    IDirectInputDevice8A* Create(REFGUID kind)
    {
        IDirectInputDevice8A* device = nullptr;
        EXPECT_EQ(DI_OK, input->CreateDevice(kind, &device, nullptr));
        if (device != nullptr)
        {
            // Noted for TearDown, which releases it; the caller gets the pointer without a
            // reference of its own.
            devices.push_back(device);
        }
        return device;
    }
    static HRESULT SetBuffer(IDirectInputDevice8A* device, DWORD records)
    {
        DIPROPDWORD size{};
        // Both sizes must be exact: 20 bytes for the whole structure, 16 for its header. The
        // object field stays 0 from the initialiser, as DIPH_DEVICE addresses the device as a
        // whole. A count of 0 leaves the device unbuffered, readable only through GetDeviceState.
        size.diph.dwSize = sizeof(DIPROPDWORD);
        size.diph.dwHeaderSize = sizeof(DIPROPHEADER);
        size.diph.dwHow = DIPH_DEVICE;
        size.dwData = records;
        return device->SetProperty(DIPROP_BUFFERSIZE, &size.diph);
    }
    // Set up as the plug-in sets its devices up, acquired.
    IDirectInputDevice8A* Ready(REFGUID kind, DWORD level = FOREGROUND, DWORD buffer = 32)
    {
        IDirectInputDevice8A* const device = Create(kind);
        const bool keyboard = kind == GUID_SysKeyboard;
        // The order is needed: Acquire fails without a data format, and once it has succeeded the
        // format, the level and the buffer size are refused with DIERR_ACQUIRED. The format must
        // also fit the kind of device.
        EXPECT_EQ(DI_OK, device->SetDataFormat(keyboard ? &c_dfDIKeyboard : &c_dfDIMouse2));
        EXPECT_EQ(DI_OK, device->SetCooperativeLevel(window, level));
        EXPECT_EQ(DI_OK, SetBuffer(device, buffer));
        EXPECT_EQ(DI_OK, device->Acquire());
        return device;
    }

    // Every record waiting (up to 64), taken out.
    static std::vector<Record> Take(IDirectInputDevice8A* device, HRESULT expected = DI_OK,
                                    DWORD flags = 0)
    {
        DIDEVICEOBJECTDATA data[64] = {};
        // Goes in as the room in the array and comes back as the number of records. The loop below
        // trusts it after a failed read too, so a test that expects a failure and an empty result
        // also checks that the count came back as 0.
        DWORD count = 64;
        EXPECT_EQ(expected, device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, flags));
        std::vector<Record> records;
        for (DWORD i = 0; i < count; ++i)
        {
            records.push_back({data[i].dwOfs, data[i].dwData, data[i].dwTimeStamp});
        }
        return records;
    }

    HWND window = nullptr;
    IDirectInput8A* input = nullptr;
    std::vector<IDirectInputDevice8A*> devices;
};

TEST_F(DInput8Test, CreateRefusesWrongVersionInterfaceAndAggregation)
{
    struct Case
    {
        DWORD version;
        const GUID* iid;
        bool withOuter;
        HRESULT expected;
    };
    // Serves only through its address: as the outer object of the aggregation case, and as the
    // value the result pointer holds before each call.
    int outer = 0;
    // Each row has one thing wrong and the rest right, so the expected code can come only from
    // that argument: an older version, a GUID that is no interface of the object, an outer object.
    const Case cases[] = {
        {0x0700, &IID_IDirectInput8A, false, DIERR_OLDDIRECTINPUTVERSION},
        {DIRECTINPUT_VERSION, &GUID_SysMouse, false, DIERR_NOINTERFACE},
        {DIRECTINPUT_VERSION, &IID_IDirectInput8A, true, DIERR_INVALIDPARAM},
    };
    for (const Case& c : cases)
    {
        void* created = &outer;
        EXPECT_EQ(c.expected, DirectInput8Create(GetModuleHandleA(nullptr), c.version, *c.iid,
                                                 &created, c.withOuter ? &outer : nullptr));
        // The pointer may be cleared or left alone; a third value would mean that an object was
        // handed out along with an error.
        EXPECT_TRUE(created == nullptr || created == &outer) << "no object on failure";
    }
    EXPECT_EQ(1u, dinput8test::LiveObjects()) << "only the fixture's object";
}

TEST_F(DInput8Test, OnlyTheSystemKeyboardAndMouseExist)
{
    // What the caller's pointer held before is not left there as if it were a device.
    int before = 0;
    auto* device = reinterpret_cast<IDirectInputDevice8A*>(&before);
    // An interface id serves as a GUID that names neither the keyboard nor the mouse.
    EXPECT_EQ(DIERR_DEVICENOTREG, input->CreateDevice(IID_IDirectInput8A, &device, nullptr));
    EXPECT_EQ(nullptr, device);
    EXPECT_EQ(DIERR_INVALIDPARAM, input->CreateDevice(GUID_SysMouse, nullptr, nullptr));
    IDirectInputDevice8A* const keyboard = Create(GUID_SysKeyboard);
    IDirectInputDevice8A* const mouse = Create(GUID_SysMouse);
    // Each kind takes only its own format. The refused call must also leave the mouse without one,
    // which its failed Acquire below shows.
    EXPECT_EQ(DIERR_INVALIDPARAM, keyboard->SetDataFormat(&c_dfDIMouse2));
    EXPECT_EQ(DIERR_INVALIDPARAM, mouse->SetDataFormat(&c_dfDIKeyboard));
    EXPECT_EQ(DIERR_NOTINITIALIZED, mouse->Acquire()) << "no data format yet";
    EXPECT_EQ(DI_OK, keyboard->SetDataFormat(&c_dfDIKeyboard));
    EXPECT_EQ(DI_OK, mouse->SetDataFormat(&c_dfDIMouse2));
}

TEST_F(DInput8Test, CooperativeLevelNeedsOneOfEachPairAndAWindowForTheForeground)
{
    // A real window but not a top-level one, which is what a foreground device needs.
    const HWND child = CreateWindowExA(0, WINDOW_CLASS, "", WS_CHILD, 0, 0, 10, 10, window, nullptr,
                                       nullptr, nullptr);
    struct Case
    {
        HWND target;
        DWORD level;
        HRESULT expected;
    };
    // The accepted rows show that exclusive access and the extra DISCL_NOWINKEY flag are allowed,
    // and that a background device may do without a window. Of the refused ones, DISCL_FOREGROUND
    // alone names nothing from the exclusive pair, two rows name both flags of a pair, and the
    // last adds a bit that is none of the flags.
    const Case cases[] = {
        {window, FOREGROUND, DI_OK},
        {window, FOREGROUND | DISCL_NOWINKEY, DI_OK},
        {window, DISCL_EXCLUSIVE | DISCL_FOREGROUND, DI_OK},
        {nullptr, BACKGROUND, DI_OK},
        {nullptr, FOREGROUND, DIERR_INVALIDPARAM},
        {child, FOREGROUND, DIERR_INVALIDPARAM},
        {window, DISCL_FOREGROUND, DIERR_INVALIDPARAM},
        {window, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DIERR_INVALIDPARAM},
        {window, FOREGROUND | DISCL_BACKGROUND, DIERR_INVALIDPARAM},
        {window, FOREGROUND | 0x100, DIERR_INVALIDPARAM},
    };
    // One device can serve all the rows because it is not acquired here, so its level may be set
    // again and again.
    IDirectInputDevice8A* const keyboard = Create(GUID_SysKeyboard);
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, keyboard->SetCooperativeLevel(c.target, c.level))
            << "level " << c.level;
    }
}

TEST_F(DInput8Test, BufferSizeIsAWholeDevicePropertyWithinItsLimit)
{
    IDirectInputDevice8A* const keyboard = Create(GUID_SysKeyboard);
    struct Case
    {
        DWORD size;
        DWORD headerSize;
        DWORD how;
        DWORD records;
        HRESULT expected;
    };
    // The sizes are written out as numbers, which also pins the layout: a header of four DWORDs is
    // 16 bytes, and one DWORD more makes 20. The limit itself is allowed and one above it is not.
    // The last three rows spoil the structure size, the header size and the scope, one at a time.
    const Case cases[] = {
        {20, 16, DIPH_DEVICE, 32, DI_OK},
        {20, 16, DIPH_DEVICE, DIBUFFERSIZE_LIMIT, DI_OK},
        {20, 16, DIPH_DEVICE, DIBUFFERSIZE_LIMIT + 1, DIERR_INVALIDPARAM},
        {16, 16, DIPH_DEVICE, 32, DIERR_INVALIDPARAM},
        {20, 20, DIPH_DEVICE, 32, DIERR_INVALIDPARAM},
        {20, 16, 1, 32, DIERR_INVALIDPARAM},
    };
    for (const Case& c : cases)
    {
        DIPROPDWORD property{};
        property.diph = {c.size, c.headerSize, 0, c.how};
        property.dwData = c.records;
        EXPECT_EQ(c.expected, keyboard->SetProperty(DIPROP_BUFFERSIZE, &property.diph))
            << c.size << " " << c.headerSize << " " << c.how << " " << c.records;
    }
    DIPROPDWORD property{{20, 16, 0, DIPH_DEVICE}, 32};
    EXPECT_EQ(DIERR_INVALIDPARAM, keyboard->SetProperty(GUID_SysMouse, &property.diph))
        << "no other property";
    EXPECT_EQ(DIERR_INVALIDPARAM, keyboard->SetProperty(DIPROP_BUFFERSIZE, nullptr));
}

TEST_F(DInput8Test, SettingsCannotChangeWhileAcquired)
{
    IDirectInputDevice8A* const keyboard = Ready(GUID_SysKeyboard);
    // DI_NOEFFECT is a success code: acquiring twice is harmless and does not nest, so the one
    // Unacquire below is enough to open the settings again.
    EXPECT_EQ(DI_NOEFFECT, keyboard->Acquire());
    EXPECT_EQ(DIERR_ACQUIRED, keyboard->SetDataFormat(&c_dfDIKeyboard));
    EXPECT_EQ(DIERR_ACQUIRED, keyboard->SetCooperativeLevel(window, FOREGROUND));
    EXPECT_EQ(DIERR_ACQUIRED, SetBuffer(keyboard, 8));
    EXPECT_EQ(DI_OK, keyboard->Unacquire());
    EXPECT_EQ(DI_NOEFFECT, keyboard->Unacquire());
    // The same call that was refused above now works, so it was the acquisition that stood in its
    // way.
    EXPECT_EQ(DI_OK, SetBuffer(keyboard, 8));
}

TEST_F(DInput8Test, RecordsComeOldestFirstWithTimeAndRisingSequence)
{
    IDirectInputDevice8A* const keyboard = Ready(GUID_SysKeyboard);
    IDirectInputDevice8A* const mouse = Ready(GUID_SysMouse);
    // The mouse's change falls between two of the keyboard's, so that the sequence numbers can be
    // compared across the devices: A down, motion, S down, A up.
    dinput8test::InjectKey(PInput::KEY_A, true, 100);
    // Motion is signed but travels in a DWORD, so -3 is carried as 0xFFFFFFFD.
    dinput8test::InjectMouse(DIMOFS_X, static_cast<DWORD>(-3), 105);
    dinput8test::InjectKey(PInput::KEY_S, true, 110);
    dinput8test::InjectKey(PInput::KEY_A, false, 120);

    DIDEVICEOBJECTDATA data[4] = {};
    // Room for four records while three wait: the count that comes back must be the number
    // delivered and not the room offered.
    DWORD count = 4;
    ASSERT_EQ(DI_OK, keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0));
    ASSERT_EQ(3u, count);
    EXPECT_EQ((Record{PInput::KEY_A, DI_KEY_DOWN, 100}),
              (Record{data[0].dwOfs, data[0].dwData, data[0].dwTimeStamp}));
    EXPECT_EQ((Record{PInput::KEY_S, DI_KEY_DOWN, 110}),
              (Record{data[1].dwOfs, data[1].dwData, data[1].dwTimeStamp}));
    EXPECT_EQ((Record{PInput::KEY_A, 0, 120}),
              (Record{data[2].dwOfs, data[2].dwData, data[2].dwTimeStamp}));
    DIDEVICEOBJECTDATA motion{};
    // The keyboard's read left 3 here, but motion has room for one record only.
    count = 1;
    ASSERT_EQ(DI_OK, mouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), &motion, &count, 0));
    // One count for all devices orders records across them.
    EXPECT_LT(data[0].dwSequence, motion.dwSequence);
    EXPECT_LT(motion.dwSequence, data[1].dwSequence);
    EXPECT_LT(data[1].dwSequence, data[2].dwSequence);
    EXPECT_EQ(static_cast<DWORD>(-3), motion.dwData);
    EXPECT_TRUE(Take(keyboard).empty()) << "read records are gone";
}

// Clicks read together must each keep where the pointer was when they happened.
TEST_F(DInput8Test, MouseRecordsCarryTheCursorAtTheirChangeWhenItCanBeRead)
{
    IDirectInputDevice8A* const mouse = Ready(GUID_SysMouse);
    dinput8test::InjectMouse(DIMOFS_BUTTON0, DI_KEY_DOWN, 1);
    // The pointer moves between the injections while the reading waits until the end. A device
    // that asked for the position only when read would give (-5, 700) for both placed records.
    win32test::SetCursorPos(30, 40);
    dinput8test::InjectMouse(DIMOFS_BUTTON0, 0, 2);
    win32test::SetCursorPos(-5, 700);
    dinput8test::InjectMouse(DIMOFS_Z, WHEEL_DELTA, 3);

    DIDEVICEOBJECTDATA data[3] = {};
    DWORD count = 3;
    ASSERT_EQ(DI_OK, mouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0));
    ASSERT_EQ(3u, count);
    EXPECT_EQ(0u, data[0].dwAppData) << "a headless pointer before any placing cannot be read";
    // The first record has no position, so expected[i] belongs to data[i + 1].
    const POINT expected[] = {{30, 40}, {-5, 700}};
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const DIDEVICEOBJECTDATA& record = data[i + 1];
        EXPECT_EQ(DIMS_CURSOR, record.dwAppData) << i;
        EXPECT_EQ(expected[i].x, record.ptCursor.x) << i;
        EXPECT_EQ(expected[i].y, record.ptCursor.y) << i;
    }
}

TEST_F(DInput8Test, UnchangedStateMakesNoRecord)
{
    IDirectInputDevice8A* const keyboard = Ready(GUID_SysKeyboard);
    IDirectInputDevice8A* const mouse = Ready(GUID_SysMouse);
    // Two of the seven injections change something, those at times 1 and 4. The others press what
    // is already down (2 and 5), release a key that was up (3), move by 0 (6) or name an offset
    // outside the state (7).
    dinput8test::InjectKey(PInput::KEY_A, true, 1);
    dinput8test::InjectKey(PInput::KEY_A, true, 2);
    dinput8test::InjectKey(PInput::KEY_S, false, 3);
    dinput8test::InjectMouse(DIMOFS_BUTTON0 + 1, DI_KEY_DOWN, 4);
    dinput8test::InjectMouse(DIMOFS_BUTTON0 + 1, DI_KEY_DOWN, 5);
    dinput8test::InjectMouse(DIMOFS_Y, 0, 6);
    // The first offset past the end of the structure, so it belongs to no axis or button and must
    // be ignored.
    dinput8test::InjectMouse(sizeof(DIMOUSESTATE2), DI_KEY_DOWN, 7);
    EXPECT_EQ((std::vector<Record>{{PInput::KEY_A, DI_KEY_DOWN, 1}}), Take(keyboard));
    EXPECT_EQ((std::vector<Record>{{DIMOFS_BUTTON0 + 1, DI_KEY_DOWN, 4}}), Take(mouse));
}

TEST_F(DInput8Test, PeekLeavesTheRecordsAndANullArrayFlushesThem)
{
    IDirectInputDevice8A* const keyboard = Ready(GUID_SysKeyboard);
    dinput8test::InjectKey(PInput::KEY_A, true, 1);
    dinput8test::InjectKey(PInput::KEY_S, true, 2);
    // With DIGDD_PEEK, Take copies the records without removing them, which is why the next call
    // still counts two.
    EXPECT_EQ(2u, Take(keyboard, DI_OK, DIGDD_PEEK).size());
    // With a null array this value asks for all the records; the call replaces it with how many
    // there were. It has to be set again before the flush, or that would ask for just 2.
    DWORD count = DI_ALL_RECORDS;
    EXPECT_EQ(DI_OK,
              keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &count, DIGDD_PEEK));
    EXPECT_EQ(2u, count) << "counted, still there";
    count = DI_ALL_RECORDS;
    EXPECT_EQ(DI_OK, keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &count, 0));
    EXPECT_EQ(2u, count);
    EXPECT_TRUE(Take(keyboard).empty()) << "flushed";
}

TEST_F(DInput8Test, ReadsCheckRecordSizeFlagsAndBuffer)
{
    IDirectInputDevice8A* const keyboard = Ready(GUID_SysKeyboard);
    // Acquired like the other device, but with a buffer of 0 records, so a buffered read has
    // nothing to work on and says so with a code of its own.
    IDirectInputDevice8A* const unbuffered = Ready(GUID_SysMouse, FOREGROUND, 0);
    DIDEVICEOBJECTDATA data[2] = {};
    DWORD count = 2;
    EXPECT_EQ(DIERR_INVALIDPARAM, keyboard->GetDeviceData(16, data, &count, 0));
    EXPECT_EQ(DIERR_INVALIDPARAM,
              keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, nullptr, 0));
    EXPECT_EQ(DIERR_INVALIDPARAM,
              keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0x10));
    EXPECT_EQ(DIERR_NOTBUFFERED,
              unbuffered->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0));
    // Left without values, since both calls below must be refused: one for a size that belongs to
    // the mouse's state, the other for a null pointer.
    BYTE keys[DIKEYBOARD_STATE_SIZE];
    EXPECT_EQ(DIERR_INVALIDPARAM, keyboard->GetDeviceState(sizeof(DIMOUSESTATE2), keys));
    EXPECT_EQ(DIERR_INVALIDPARAM, keyboard->GetDeviceState(DIKEYBOARD_STATE_SIZE, nullptr));
}

TEST_F(DInput8Test, FullBufferKeepsTheOlderRecordsAndTellsOnce)
{
    IDirectInputDevice8A* const keyboard = Ready(GUID_SysKeyboard, FOREGROUND, 4);
    for (DWORD time = 1; time <= 6; ++time)
    {
        // Odd times press and even times release, so each call is a real change; the same state
        // twice would make no record and never fill the buffer. Times 1 to 4 take the four places,
        // 5 and 6 find none.
        dinput8test::InjectKey(PInput::KEY_A, time % 2 == 1, time);
    }
    // DI_BUFFEROVERFLOW is a success code, so the four records kept are delivered together with
    // the news of the loss.
    EXPECT_EQ((std::vector<Record>{{PInput::KEY_A, DI_KEY_DOWN, 1},
                                   {PInput::KEY_A, 0, 2},
                                   {PInput::KEY_A, DI_KEY_DOWN, 3},
                                   {PInput::KEY_A, 0, 4}}),
              Take(keyboard, DI_BUFFEROVERFLOW));
    // Room was made by the read, and the overflow is not reported a second time.
    dinput8test::InjectKey(PInput::KEY_S, true, 7);
    EXPECT_EQ((std::vector<Record>{{PInput::KEY_S, DI_KEY_DOWN, 7}}), Take(keyboard, DI_OK));
}

TEST_F(DInput8Test, ImmediateStateHoldsKeysButtonsAndTheMotionSinceTheLastRead)
{
    // Without a buffer the devices still follow each change in their immediate state, which is all
    // this test reads.
    IDirectInputDevice8A* const keyboard = Ready(GUID_SysKeyboard, FOREGROUND, 0);
    IDirectInputDevice8A* const mouse = Ready(GUID_SysMouse, FOREGROUND, 0);
    dinput8test::InjectKey(PInput::KEY_A, true, 1);
    dinput8test::InjectKey(PInput::KEY_S, true, 2);
    dinput8test::InjectKey(PInput::KEY_A, false, 3);
    dinput8test::InjectMouse(DIMOFS_X, 5, 4);
    // Motions add up until they are read: 5 and -2 give the 3 expected in lX.
    dinput8test::InjectMouse(DIMOFS_X, static_cast<DWORD>(-2), 5);
    dinput8test::InjectMouse(DIMOFS_Z, 240, 6);
    dinput8test::InjectMouse(DIMOFS_BUTTON0 + 2, DI_KEY_DOWN, 7);

    BYTE keys[DIKEYBOARD_STATE_SIZE] = {};
    ASSERT_EQ(DI_OK, keyboard->GetDeviceState(sizeof keys, keys));
    EXPECT_EQ(0, keys[PInput::KEY_A]);
    EXPECT_EQ(DI_KEY_DOWN, keys[PInput::KEY_S]);
    DIMOUSESTATE2 state{};
    ASSERT_EQ(DI_OK, mouse->GetDeviceState(sizeof state, &state));
    EXPECT_EQ(3, state.lX);
    EXPECT_EQ(0, state.lY);
    EXPECT_EQ(240, state.lZ);
    EXPECT_EQ(DI_KEY_DOWN, state.rgbButtons[2]);
    // Nothing was injected since the read before, so this shows what reading itself changes: the
    // axes start over, while a button stays down until it is released.
    ASSERT_EQ(DI_OK, mouse->GetDeviceState(sizeof state, &state));
    EXPECT_EQ(0, state.lX) << "motion starts again from 0";
    EXPECT_EQ(DI_KEY_DOWN, state.rgbButtons[2]) << "buttons stay";
}

TEST_F(DInput8Test, ForegroundDeviceTakesInputOnlyWhileItsWindowIsActive)
{
    IDirectInputDevice8A* const keyboard = Ready(GUID_SysKeyboard);
    dinput8test::InjectKey(PInput::KEY_A, true, 1);
    SetFocused(window, false);
    dinput8test::InjectKey(PInput::KEY_S, true, 2);
    // The press of A came while the window was active, yet it is not delivered: once the
    // acquisition is lost, the read returns the error and no records. The next read answers
    // DIERR_NOTACQUIRED, and Acquire is refused until the window is active again.
    EXPECT_TRUE(Take(keyboard, DIERR_INPUTLOST).empty()) << "the loss is told once";
    EXPECT_TRUE(Take(keyboard, DIERR_NOTACQUIRED).empty());
    EXPECT_EQ(DIERR_OTHERAPPHASPRIO, keyboard->Acquire());

    SetFocused(window, true);
    EXPECT_EQ(DI_OK, keyboard->Acquire());
    BYTE keys[DIKEYBOARD_STATE_SIZE] = {};
    ASSERT_EQ(DI_OK, keyboard->GetDeviceState(sizeof keys, keys));
    // The release of A may have happened unseen in the meantime, so keeping the old state could
    // leave the key down for good.
    EXPECT_EQ(0, keys[PInput::KEY_A]) << "acquired again with a clear state";
    dinput8test::InjectKey(PInput::KEY_S, true, 3);
    EXPECT_EQ((std::vector<Record>{{PInput::KEY_S, DI_KEY_DOWN, 3}}), Take(keyboard));

    // Text that comes while the window is not active costs the acquisition as a key does.
    SetFocused(window, false);
    dinput8test::InjectText(U'é', 4);
    // The focus is back before the next read, so looking at the active window at that moment would
    // not reveal the loss; it has to be remembered.
    SetFocused(window, true);
    EXPECT_TRUE(Take(keyboard, DIERR_INPUTLOST).empty());
    EXPECT_EQ(DI_OK, keyboard->Acquire());

    DestroyWindow(window);
    EXPECT_TRUE(Take(keyboard, DIERR_INPUTLOST).empty()) << "its window is gone";
}

TEST_F(DInput8Test, BackgroundDeviceTakesInputWithoutTheFocus)
{
    IDirectInputDevice8A* const mouse = Ready(GUID_SysMouse, BACKGROUND);
    // The same step costs a foreground device its acquisition. Here the press that follows is
    // recorded and read with DI_OK.
    SetFocused(window, false);
    dinput8test::InjectMouse(DIMOFS_BUTTON0, DI_KEY_DOWN, 9);
    EXPECT_EQ((std::vector<Record>{{DIMOFS_BUTTON0, DI_KEY_DOWN, 9}}), Take(mouse));
}

TEST_F(DInput8Test, ReleaseFreesDevicesApartFromTheirInputObject)
{
    IDirectInputDevice8A* const keyboard = Ready(GUID_SysKeyboard);
    // The input object and the keyboard.
    EXPECT_EQ(2u, dinput8test::LiveObjects());
    // Release returns the references left. The 0 shows that the device made from the object does
    // not count as one, so clients may drop the two in either order.
    EXPECT_EQ(0u, input->Release());
    // Keeps TearDown from releasing the object a second time.
    input = nullptr;
    dinput8test::InjectKey(PInput::KEY_A, true, 1);
    EXPECT_EQ((std::vector<Record>{{PInput::KEY_A, DI_KEY_DOWN, 1}}), Take(keyboard))
        << "a device outlives the object that made it";
}

TEST_F(DInput8Test, ScriptedFailuresAnswerTheirCalls)
{
    dinput8test::SetFailure(dinput8test::Call::CreateDevice, DIERR_INVALIDPARAM);
    IDirectInputDevice8A* device = nullptr;
    EXPECT_EQ(DIERR_INVALIDPARAM, input->CreateDevice(GUID_SysKeyboard, &device, nullptr));
    // Needed before Create below, which would otherwise meet the scripted failure. The failures
    // set after this are cleared by TearDown.
    dinput8test::ResetFailures();
    dinput8test::SetFailure(dinput8test::Call::SetCooperativeLevel, DIERR_OTHERAPPHASPRIO);
    IDirectInputDevice8A* const keyboard = Create(GUID_SysKeyboard);
    EXPECT_EQ(DIERR_OTHERAPPHASPRIO, keyboard->SetCooperativeLevel(window, FOREGROUND));
    dinput8test::SetFailure(dinput8test::Call::Create, DIERR_OLDDIRECTINPUTVERSION);
    void* created = nullptr;
    EXPECT_EQ(DIERR_OLDDIRECTINPUTVERSION,
              DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                 &created, nullptr));
    EXPECT_EQ(nullptr, created);
}

// The real event source: SDL's events on its offscreen driver, taken by the window layer's pump.
class DInput8SDLTest : public DInput8Test
{
protected:
    void SetUp() override
    {
        // SDL reads the variable when its video part starts, so it is set before the base class
        // makes the window. The 1 replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        DInput8Test::SetUp();
    }
    bool Headless() const override { return false; }

    void SetFocused(HWND target, bool focused) override
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        // The event names its window by SDL's id, so the HWND is first turned into the SDL window
        // behind it. Pushing only queues the event; the pump makes the change take effect before
        // the caller goes on.
        event.window.windowID = SDL_GetWindowID(PlatGetSDLWindow(target));
        event.window.event = focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&event);
        Pump();
    }
    static void PushKey(SDL_Scancode key, bool down, Uint8 repeat = 0)
    {
        // The key's symbol stays 0, which will do for tests that look at key codes and not at
        // text; Key sets the symbol too.
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.repeat = repeat;
        event.key.keysym.scancode = key;
        SDL_PushEvent(&event);
    }
    // A key as SDL reports it with its symbol in the layout.
    static void Key(Uint32 type, SDL_Scancode code, SDL_Keycode symbol, Uint8 repeat = 0)
    {
        SDL_Event event{};
        event.type = type;
        event.key.repeat = repeat;
        event.key.keysym.scancode = code;
        event.key.keysym.sym = symbol;
        SDL_PushEvent(&event);
    }
    // The text the window system reports typed, in UTF-8.
    static void Text(const char* typed)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::snprintf(event.text.text, sizeof event.text.text, "%s", typed);
        SDL_PushEvent(&event);
    }
    // Every record waiting (up to 64) as its offset, data and character, taken out.
    using Typed = std::vector<std::vector<DWORD>>;
    // Keeps dwAppData, where a keyboard record carries its character, and drops the time, which is
    // SDL's and cannot be foreseen. Otherwise it reads as Take does.
    static Typed TakeTyped(IDirectInputDevice8A* device, HRESULT expected = DI_OK)
    {
        DIDEVICEOBJECTDATA data[64] = {};
        DWORD count = 64;
        EXPECT_EQ(expected, device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0));
        Typed records;
        for (DWORD i = 0; i < count; ++i)
        {
            records.push_back({data[i].dwOfs, data[i].dwData, data[i].dwAppData});
        }
        return records;
    }
    // SDL stamps pushed events with its own clock; the records carry that time.
    static std::vector<Record> Untimed(std::vector<Record> records)
    {
        for (Record& record : records)
        {
            record.time = 0;
        }
        return records;
    }
};

TEST_F(DInput8SDLTest, KeysBecomeKeyCodeRecordsWithoutSDLRepeats)
{
    IDirectInputDevice8A* const keyboard = Ready(GUID_SysKeyboard);
    // Five events give three records: the repeat of A is dropped, and SDL_SCANCODE_AC_BACK has no
    // key code. Right control arrives as 0x9D.
    PushKey(SDL_SCANCODE_A, true);
    PushKey(SDL_SCANCODE_A, true, 1);
    PushKey(SDL_SCANCODE_RCTRL, true);
    PushKey(SDL_SCANCODE_AC_BACK, true);
    PushKey(SDL_SCANCODE_A, false);
    EXPECT_TRUE(Take(keyboard).empty()) << "nothing before the pump";
    Pump();
    EXPECT_EQ((std::vector<Record>{
                  {PInput::KEY_A, DI_KEY_DOWN, 0}, {0x9D, DI_KEY_DOWN, 0}, {PInput::KEY_A, 0, 0}}),
              Untimed(Take(keyboard)));
}

// The window system reports the text a press typed right after the press: the press's record
// carries its character. Text after anything else (a key that types nothing, a release, an input
// method's) is a record of its own; the text of SDL's repeats of a held key is no one's.
TEST_F(DInput8SDLTest, TypedTextGoesWithItsPressOrIntoARecordOfItsOwn)
{
    IDirectInputDevice8A* const keyboard = Ready(GUID_SysKeyboard);
    // Each key as SDL reports it, then the text the window system reports after it.
    const struct
    {
        Uint32 type;
        SDL_Scancode code;
        SDL_Keycode symbol;
        Uint8 repeat;
        const char* text;
    } script[] = {
        {SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 0, "a"},
        {SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 1, "a"},
        {SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0, "B"},
        {SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, 0, "é"},
        {SDL_KEYDOWN, SDL_SCANCODE_S, SDLK_s, 0, "sЖ"},
        {SDL_KEYDOWN, SDL_SCANCODE_D, SDLK_d, 0, "\xFF"},
        // Down again without SDL's mark of a repeat: no change, so the text is no press's.
        {SDL_KEYDOWN, SDL_SCANCODE_D, SDLK_d, 0, "d"},
        // The space types; the delete key types nothing, though its symbol is a character.
        {SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE, 0, " "},
        {SDL_KEYDOWN, SDL_SCANCODE_DELETE, SDLK_DELETE, 0, "ö"},
    };
    // Everything is queued before the single pump, so the text finds its press by the order of the
    // events alone.
    for (const auto& step : script)
    {
        Key(step.type, step.code, step.symbol, step.repeat);
        Text(step.text);
    }
    Pump();
    // The text of the repeated A appears nowhere. Of the two characters after S, the first joins
    // the press and the second gets a record of its own. The press of D (0x20) has no character
    // because the byte 0xFF is not valid UTF-8, and its second press makes no record, which leaves
    // the letter d alone.
    const Typed expected = {
        {PInput::KEY_A, DI_KEY_DOWN, U'a'},
        {PInput::KEY_LSHIFT, DI_KEY_DOWN, 0},
        {DIKOFS_TEXT, 0, U'B'},
        {PInput::KEY_A, 0, 0},
        {DIKOFS_TEXT, 0, U'é'},
        {PInput::KEY_S, DI_KEY_DOWN, U's'},
        {DIKOFS_TEXT, 0, U'Ж'},
        {0x20, DI_KEY_DOWN, 0},
        {DIKOFS_TEXT, 0, U'd'},
        {PInput::KEY_SPACE, DI_KEY_DOWN, U' '},
        {0xD3, DI_KEY_DOWN, 0},
        {DIKOFS_TEXT, 0, U'ö'},
    };
    EXPECT_EQ(expected, TakeTyped(keyboard)) << "text that is no UTF-8 types nothing";

    // A press already read takes no text, nor one from before the device was acquired again: the
    // text has a record of its own.
    Key(SDL_KEYDOWN, SDL_SCANCODE_Z, SDLK_z);
    Pump();
    EXPECT_EQ(1u, Take(keyboard).size());
    Text("z");
    Pump();
    // Record has no field for the character, so this checks only that one text record came and
    // that the press was not delivered again.
    EXPECT_EQ((std::vector<Record>{{DIKOFS_TEXT, 0, 0}}), Untimed(Take(keyboard)));
    Key(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x);
    Pump();
    EXPECT_EQ(DI_OK, keyboard->Unacquire());
    // The press of X was still waiting at this point, but the read below does not return it: a
    // device acquired again starts with an empty buffer.
    EXPECT_EQ(DI_OK, keyboard->Acquire());
    Text("x");
    Pump();
    EXPECT_EQ((Typed{{DIKOFS_TEXT, 0, U'x'}}), TakeTyped(keyboard));

    // An input method's longest text (SDL's event holds 31 bytes of it) comes whole.
    Text(std::string(31, 'q').c_str());
    Pump();
    // Each of the 31 characters takes a record, which just fits the 32 that Ready asks for by
    // default.
    EXPECT_EQ(Typed(31, {DIKOFS_TEXT, 0, U'q'}), TakeTyped(keyboard));
}

// A press that the full buffer had no room for takes its text along: no older record gets it.
TEST_F(DInput8SDLTest, TheTextOfAPressLostToAFullBufferIsLostWithIt)
{
    // With room for one record, A and its text fill the buffer. S finds no place, so its text must
    // neither replace the letter a nor make a record.
    IDirectInputDevice8A* const keyboard = Ready(GUID_SysKeyboard, FOREGROUND, 1);
    Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
    Text("a");
    Key(SDL_KEYDOWN, SDL_SCANCODE_S, SDLK_s);
    Text("s");
    Pump();
    EXPECT_EQ((Typed{{PInput::KEY_A, DI_KEY_DOWN, U'a'}}), TakeTyped(keyboard, DI_BUFFEROVERFLOW));
}

TEST_F(DInput8SDLTest, MouseEventsBecomeAxisAndButtonRecords)
{
    IDirectInputDevice8A* const mouse = Ready(GUID_SysMouse);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 7;
    motion.motion.yrel = -4;
    SDL_PushEvent(&motion);
    // SDL_PushEvent copies the event, so the same variable can be changed and pushed again. An
    // event makes a record for each axis that moved: the first gives x and then y, this one with
    // no x movement gives only y.
    motion.motion.xrel = 0;
    motion.motion.yrel = 2;
    SDL_PushEvent(&motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // A notch of the wheel counts 120, so 2 becomes 240.
    wheel.wheel.y = 2;
    SDL_PushEvent(&wheel);
    wheel.wheel.y = 1;
    // A flipped wheel reports the opposite sign, so the 1 pushed here must arrive as -120.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&wheel);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&button);
    button.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&button);
    button.button.button = SDL_BUTTON_X2;
    button.type = SDL_MOUSEBUTTONDOWN;
    SDL_PushEvent(&button);
    Pump();
    EXPECT_EQ((std::vector<Record>{{DIMOFS_X, 7, 0},
                                   {DIMOFS_Y, static_cast<DWORD>(-4), 0},
                                   {DIMOFS_Y, 2, 0},
                                   {DIMOFS_Z, 240, 0},
                                   {DIMOFS_Z, static_cast<DWORD>(-120), 0},
                                   {DIMOFS_BUTTON0 + 1, DI_KEY_DOWN, 0},
                                   {DIMOFS_BUTTON0 + 1, 0, 0},
                                   {DIMOFS_BUTTON0 + 4, DI_KEY_DOWN, 0}}),
              Untimed(Take(mouse)));
}

// SDL numbers the buttons left, middle, right, then the side ones; the device numbers them left,
// right, middle, side ones. A button SDL has no name for changes nothing.
TEST_F(DInput8SDLTest, EverySDLButtonPressesItsDeviceButton)
{
    IDirectInputDevice8A* const mouse = Ready(GUID_SysMouse);
    const struct
    {
        Uint8 sdl;
        DWORD offset;
    } buttons[] = {
        {SDL_BUTTON_LEFT, DIMOFS_BUTTON0},      {SDL_BUTTON_MIDDLE, DIMOFS_BUTTON0 + 2},
        {SDL_BUTTON_RIGHT, DIMOFS_BUTTON0 + 1}, {SDL_BUTTON_X1, DIMOFS_BUTTON0 + 3},
        {SDL_BUTTON_X2, DIMOFS_BUTTON0 + 4},
    };
    std::vector<Record> expected;
    for (const auto& button : buttons)
    {
        // Down and then up, so both events change the button's state; a second press in a row
        // would leave no record.
        for (const bool down : {true, false})
        {
            SDL_Event event{};
            event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.button = button.sdl;
            SDL_PushEvent(&event);
            expected.push_back({button.offset, down ? DI_KEY_DOWN : 0, 0});
        }
    }
    SDL_Event unnamed{};
    unnamed.type = SDL_MOUSEBUTTONDOWN;
    // One past the last button that SDL names. Nothing is added to expected for it, so a record
    // made from it would fail the comparison.
    unnamed.button.button = SDL_BUTTON_X2 + 1;
    SDL_PushEvent(&unnamed);
    Pump();
    EXPECT_EQ(expected, Untimed(Take(mouse)));
}

// The pump may take a click, a move and a second click before a read: each record keeps the
// pointer its own event placed.
TEST_F(DInput8SDLTest, MouseRecordsCarryThePointerTheirEventPlaced)
{
    IDirectInputDevice8A* const mouse = Ready(GUID_SysMouse);
    const Uint32 windowId = SDL_GetWindowID(PlatGetSDLWindow(window));
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    // SDL gives x and y relative to the window of this id, so the id is needed to place the
    // pointer on the screen.
    button.button.windowID = windowId;
    button.button.button = SDL_BUTTON_LEFT;
    button.button.x = 10;
    button.button.y = 20;
    SDL_PushEvent(&button);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = windowId;
    motion.motion.x = 150;
    motion.motion.y = 25;
    // Matches the move from (10, 20) to (150, 25). As both parts differ from 0, the event makes
    // two records, and these must share one position.
    motion.motion.xrel = 140;
    motion.motion.yrel = 5;
    SDL_PushEvent(&motion);
    button.type = SDL_MOUSEBUTTONUP;
    button.button.x = 160;
    button.button.y = 30;
    SDL_PushEvent(&button);
    Pump();

    DIDEVICEOBJECTDATA data[4] = {};
    DWORD count = 4;
    ASSERT_EQ(DI_OK, mouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0));
    ASSERT_EQ(4u, count) << "press, x, y, release";
    const POINT expected[] = {{10, 20}, {150, 25}, {150, 25}, {160, 30}};
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        POINT client = data[i].ptCursor;
        ASSERT_EQ(DIMS_CURSOR, data[i].dwAppData) << i;
        // Records hold screen coordinates, while the events were given in the window's own.
        // Converting back keeps the test independent of where the window lies.
        ASSERT_NE(0, ScreenToClient(window, &client));
        EXPECT_EQ(expected[i].x, client.x) << i;
        EXPECT_EQ(expected[i].y, client.y) << i;
    }
}

TEST_F(DInput8SDLTest, FocusLostAndRegainedBetweenReadsCostsTheAcquisition)
{
    IDirectInputDevice8A* const keyboard = Ready(GUID_SysKeyboard);
    // The whole sequence is queued before one pump, so the window is active both before and after
    // it. The device must notice the loss as the events go by, since the state at the time of the
    // read shows nothing of it.
    PushKey(SDL_SCANCODE_A, true);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.windowID = SDL_GetWindowID(PlatGetSDLWindow(window));
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    PushKey(SDL_SCANCODE_S, true);
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&focus);
    Pump();
    // The press of A came before the loss, but it is given up with the acquisition and not
    // delivered.
    EXPECT_TRUE(Take(keyboard, DIERR_INPUTLOST).empty());
    EXPECT_EQ(DI_OK, keyboard->Acquire());
    PushKey(SDL_SCANCODE_S, false);
    Pump();
    EXPECT_TRUE(Take(keyboard).empty()) << "S went down unseen; its release is no change";
}
} // namespace
