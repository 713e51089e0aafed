// The glyph layer: memory device contexts, 32-bit DIB sections and fonts that draw text into
// them, backed by FreeType and fontconfig. It holds what the renderer's font sheet needs: a font
// by face name, cell height, weight, italic and character set, the advance widths and the cell
// height of text, and anti-aliased coverage of the text colour over the pixels. Device contexts
// come from the window layer (SetBkColor works on them); fonts and bitmaps are handles of this
// layer. Everything here runs on one thread.
//
// Face names of the Windows fonts map to free faces of matching metrics: "Arial" to Liberation
// Sans, "Times New Roman" to Liberation Serif, "Courier New" to Liberation Mono, the other sans
// faces ("Tahoma", "Verdana", ...) to DejaVu Sans; any other name goes to fontconfig as it is, and
// a name it does not know falls back to its default face.
#pragma once

#include <cstddef>

#include "win32/Win32Types.h"
#include "win32/Win32Window.h"

using HBITMAP = PlatGdiObject*;
using HANDLE = void*;

struct SIZE
{
    LONG cx;
    LONG cy;
};

struct BITMAPINFOHEADER
{
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // negative: rows run top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD
{
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO
{
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

// Mapping modes: one logical unit is one pixel.
constexpr int MM_TEXT = 1;

// Text alignment: the reference point is the top-left corner of the text's cells.
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_TOP = 0;

// ExtTextOutA options.
constexpr UINT ETO_OPAQUE = 0x0002;

// CreateFontA arguments.
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr DWORD ANSI_CHARSET = 0;
constexpr DWORD DEFAULT_CHARSET = 1;
constexpr DWORD RUSSIAN_CHARSET = 204;
constexpr DWORD OUT_DEFAULT_PRECIS = 0;
constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
constexpr DWORD DEFAULT_QUALITY = 0;
constexpr DWORD NONANTIALIASED_QUALITY = 3;
constexpr DWORD ANTIALIASED_QUALITY = 4;
constexpr DWORD DEFAULT_PITCH = 0;
constexpr DWORD VARIABLE_PITCH = 2;

constexpr UINT GDI_ERROR = 0xFFFFFFFF;

// A colour as 0x00BBGGRR.
constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue)
{
    return static_cast<COLORREF>(red) | static_cast<COLORREF>(green) << 8 |
           static_cast<COLORREF>(blue) << 16;
}

// A memory context compatible with the screen (the argument is not used). It starts with a
// bitmap of no pixels and the stock font (which draws nothing), text colour black, background
// white, MM_TEXT and top-left alignment.
HDC CreateCompatibleDC(HDC dc);
// Deletes a memory context; the objects selected into it are free again, not deleted.
BOOL DeleteDC(HDC dc);

// A 32-bit BI_RGB DIB section of biWidth × |biHeight| pixels, zeroed, each pixel the bytes blue,
// green, red, 0; *bits receives the pixels (rows of biWidth × 4 bytes, top-down when biHeight is
// negative). Any other layout, a size of 0 or above MAX_DIB_SIDE on either side, or a section
// handle fails with null (and *bits null).
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
constexpr LONG MAX_DIB_SIDE = 8192;

// Selects a bitmap or a font and returns the one it replaces; null for an unknown context or
// object, and for a bitmap selected into another context.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Deletes a font or bitmap. Fails (0) for an unknown handle and for an object still selected
// into a context; stock objects are left alone and report success.
BOOL DeleteObject(HGDIOBJ object);

// Only MM_TEXT exists; any other mode fails (0). Returns the previous mode.
int SetMapMode(HDC dc, int mode);
// Returns the previous text colour, CLR_INVALID for an unknown context.
COLORREF SetTextColor(HDC dc, COLORREF color);
// Only TA_LEFT | TA_TOP | TA_NOUPDATECP exists; any other value fails (GDI_ERROR). Returns the
// previous alignment.
UINT SetTextAlign(HDC dc, UINT align);

// A font of the given cell height in pixels (height > 0), character height (height < 0: the
// em square) or a default height (0). Weight 600 and above is bold, italic non-zero is italic;
// both are synthesised where the face has no such style. The character set says how text bytes
// read: RUSSIAN_CHARSET through Windows-1251, any other through Windows-1252.
// NONANTIALIASED_QUALITY draws whole pixels, every other quality anti-aliases. Width,
// escapement, orientation, underline, strike-out, the precisions and the pitch are not used.
// Null when no face can be had or |height| is above MAX_FONT_HEIGHT.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* face);
constexpr int MAX_FONT_HEIGHT = 1024;

// The extent of count bytes of text in the selected font: the sum of the advance widths and the
// cell height. Fails for an unknown context, the stock font, a negative count or null arguments.
BOOL GetTextExtentPointA(HDC dc, const char* text, int count, SIZE* size);
// Draws count bytes of text with the top-left corner of its first cell at (x, y) in the text
// colour; each glyph's coverage blends the text colour over the pixels. ETO_OPAQUE first fills
// the rectangle, or without one the text's cells, with the background colour. Pixels outside the
// bitmap are never written. Fails for an unknown context, the stock font, options other than
// ETO_OPAQUE and per-character spacing (dx).
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                 const int* dx);

namespace gditest
{
// Contexts, fonts and bitmaps that exist now (stock objects not counted).
size_t LiveObjects();
} // namespace gditest
