// A name is bytes in the code page of the language that ran where it was typed or defaulted:
// Windows-1252 for English and German, Windows-1251 for Russian. The player's file keeps names
// across runs and the network carries them between computers of different languages; shown in
// another language's code page, the same bytes would be other letters. These functions give the
// name's own text where a code page can show it, and a readable stand-in where it cannot.
#pragma once

#include <cstdint>
#include <string>

#include "mfc/MfcString.h"

inline constexpr uint32_t NAME_CODE_PAGE_WESTERN = 1252;
inline constexpr uint32_t NAME_CODE_PAGE_CYRILLIC = 1251;
// A name read from a file, or sent by a computer, of an earlier version, which did not record it:
// it is taken to be in the code page of the language running where it is shown, as those versions
// did.
inline constexpr uint32_t NAME_CODE_PAGE_UNKNOWN = 0;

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
// The name's characters: its bytes read in its code page (unknown: Western), a byte the code page
// leaves undefined as "?". A network session carries its name so, whatever language named it.
std::u32string NameCharacters(const StoredName& name);
// The characters in the code page, each one it lacks written with letters it has, as ShowName.
CString ShowCharacters(const std::u32string& characters, uint32_t codePage);
