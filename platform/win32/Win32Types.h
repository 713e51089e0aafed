// The fixed-size integer names, handles and small records of the Windows API that the engine's
// code is written against. The Windows program kept "long" at 32 bits; so do these.
#pragma once

#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using BOOL = int32_t;
using ATOM = uint16_t;
using COLORREF = uint32_t;

// Message parameters may carry pointers (WM_CREATE's creation record), so they are pointer-wide.
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

struct tagPOINT
{
    LONG x;
    LONG y;
};
using POINT = tagPOINT;

struct tagRECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using RECT = tagRECT;

// Sets the four edges of rc; fails (returns 0) only for a null rectangle.
BOOL SetRect(RECT* rc, int left, int top, int right, int bottom);

union LARGE_INTEGER
{
    struct
    {
        DWORD LowPart;
        LONG HighPart;
    };
    int64_t QuadPart;
};

struct SYSTEMTIME
{
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// The header of a device-independent bitmap: the glyph layer draws into one, the movie graphs
// describe their frames with one.
struct BITMAPINFOHEADER
{
    DWORD biSize;
    LONG biWidth;
    // Positive: the rows are stored bottom row first; negative: top row first.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
