// Names the player's file keeps across runs (the high scores' and the seats' default names) are
// bytes in the code page of the language that ran when they were typed or defaulted: Windows-1252
// for English and German, Windows-1251 for Russian. Shown in another language's code page, the
// same bytes would be other letters; these functions give the name's own text where the running
// code page can show it, and a readable stand-in where it cannot.
#pragma once

#include <cstdint>

#include "mfc/MfcString.h"

inline constexpr uint32_t NAME_CODE_PAGE_WESTERN = 1252;
inline constexpr uint32_t NAME_CODE_PAGE_CYRILLIC = 1251;
// A name read from a file of an earlier version, which did not record it: it is taken to be in the
// code page of the language running when it is shown or written again, as those versions did.
inline constexpr uint32_t NAME_CODE_PAGE_UNKNOWN = 0;

// The fonts' character set of the Russian language, whose texts are Windows-1251.
inline constexpr uint32_t CHARSET_CYRILLIC = 204;

// The code page the running language's texts are drawn in: Windows-1251 while the fonts use the
// Cyrillic character set, else Windows-1252.
uint32_t RunningNameCodePage();
// 1252 or 1251 as they are, anything else unknown.
uint32_t KnownNameCodePage(uint32_t codePage);

// A name's bytes and the code page they are in.
struct StoredName
{
    CString bytes;
    uint32_t codePage = NAME_CODE_PAGE_UNKNOWN;

    bool operator==(const StoredName&) const = default;
};

// The name's text in the code page; false when one of its characters has no place there.
bool ConvertName(const StoredName& name, uint32_t codePage, CString& converted);
// The name's text in the code page, each character it lacks written with letters it has: Cyrillic
// in Latin letters, accented Latin letters without their accents, anything else as "?".
CString ShowName(const StoredName& name, uint32_t codePage);
