// Conversion of the program's byte strings to wide strings. The system code page on Linux is
// UTF-8, so CP_ACP decodes UTF-8.
#pragma once

#include "win32/Win32Types.h"

using WCHAR = wchar_t;
using LPCWSTR = const wchar_t*;

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

// Decodes bytes characters of text (-1: up to and including its terminator) into wide, which
// holds wideCount characters. The number of characters written; 0 when the text is not valid in
// the code page, the code page is unknown, or wide is too small. A wideCount of 0 asks for the
// number needed.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int bytes, WCHAR* wide,
                        int wideCount);
// Encodes the wide string back into UTF-8 bytes; characters that cannot be encoded are dropped.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, char* text,
                        int bytes, const char* defaultChar, BOOL* usedDefault);
