// The single-byte code pages of the game's texts: Windows-1252 (Western) and Windows-1251
// (Cyrillic), as GDI fonts of the ANSI and the Russian character set read them; and UTF-8, the
// system's own, in which such texts leave the program (file names, window titles).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The Unicode character of a byte in a code page; 0 for a byte the code page leaves undefined.
// Any code page other than 1251 reads as 1252.
char32_t PlatCodePageToUnicode(uint32_t codePage, uint8_t byte);
// The byte of a Unicode character in a code page (read as above); -1 when the code page lacks it.
int PlatUnicodeToCodePage(uint32_t codePage, char32_t character);

constexpr uint32_t CODE_PAGE_WESTERN = 1252;
constexpr uint32_t CODE_PAGE_CYRILLIC = 1251;

// The character of the UTF-8 sequence at text[at], advancing at past it; -1 for a malformed,
// overlong or surrogate sequence.
long PlatDecodeUtf8(const unsigned char* text, size_t bytes, size_t& at);
// Appends the character's UTF-8 sequence; nothing for a value beyond Unicode.
void PlatEncodeUtf8(char32_t character, std::string& out);
// The code page's text in UTF-8; false when a byte of it is undefined in the code page.
bool PlatCodePageToUtf8(uint32_t codePage, const std::string& text, std::string& utf8);
// UTF-8 text in the code page; false when it is not UTF-8 or holds a character the code page
// lacks.
bool PlatUtf8ToCodePage(uint32_t codePage, const std::string& utf8, std::string& text);
