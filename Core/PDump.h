// The engine's trace function and the dumpers: outputs for diagnostic texts. The trace function
// discards every message (no log output exists); the dumpers are complete but nothing in the
// system creates one: a build that wants visible tracing connects them.
#pragma once

#include <cstdint>

#include "Core/PArraySTL.h"
#include "Core/PString.h"
#include "win32/Win32Window.h"

void PDumpMsg(const char* format, ...);

class PDumper
{
public:
    virtual ~PDumper() = default;
    // Writes the text to the output.
    virtual void Dump(const char* text) = 0;

protected:
    // Dumps the local time as "<yyyy/mm/dd hh:mm:ss> "; callers that want stamped lines call it
    // before each Dump.
    void DumpTimeStamp();
};

// Appends each text to a file in text mode (LF written as CR LF), opening and closing the file
// for every text, so nothing is held open between calls.
class PFileDumper : public PDumper
{
public:
    // The int is part of the interface and not used.
    PFileDumper(const char* fileName, int unused);
    ~PFileDumper() override = default;

    // Appends the text unchanged; an unopenable file is ignored.
    void Dump(const char* text) override;

private:
    PString m_fileName;
};

// Appends each text to a read-only text box in an output window of its own. All window dumpers
// share one output window: the first creates it (hidden), the first Dump shows it, and the
// destruction of any window dumper destroys it.
class PWindowDumper : public PDumper
{
public:
    explicit PWindowDumper(const char* title);
    ~PWindowDumper() override;

    void Dump(const char* text) override;

    static HWND GetHwnd() { return m_hwnd; }
    static HWND GetEditHwnd() { return m_hwndEdit; }

private:
    void _CreateWindow(const char* title);
    void _DestroyWindow();

    int32_t m_shown;

    static HWND m_hwnd;
    static HWND m_hwndEdit;
};

// The registered dumpers in registration order. Only RemoveDumpers deletes them; destroying or
// releasing the manager leaves them alive.
class PDumpManager : public PArraySTL<PDumper*>
{
public:
    PDumpManager() = default;
    ~PDumpManager() override = default;

    // Appends the dumper; RemoveDumpers will delete it.
    void AddDumper(PDumper* dumper);
    PArraySTL<PDumper*>& GetDumperList() { return *this; }
    // Deletes every dumper and empties the list.
    void RemoveDumpers();
    // Deletes the manager itself, which must have been made with new.
    void Release();
};
