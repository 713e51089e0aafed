// The single-byte code pages of the game's texts: Windows-1252 (Western) and Windows-1251
// (Cyrillic), as GDI fonts of the ANSI and the Russian character set read them.
#pragma once

#include <cstdint>

// The Unicode character of a byte in a code page; 0 for a byte the code page leaves undefined.
// Any code page other than 1251 reads as 1252.
char32_t PlatCodePageToUnicode(uint32_t codePage, uint8_t byte);
// The byte of a Unicode character in a code page (read as above); -1 when the code page lacks it.
int PlatUnicodeToCodePage(uint32_t codePage, char32_t character);

constexpr uint32_t CODE_PAGE_WESTERN = 1252;
constexpr uint32_t CODE_PAGE_CYRILLIC = 1251;
