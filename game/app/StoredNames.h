// Names the player's file keeps across runs (the high scores' and the seats' default names), and
// the code page of the language this computer runs, in which it shows every name.
#pragma once

#include <cstdint>

#include "game/rules/NameCodePage.h"

// The fonts' character set of the Russian language, whose texts are Windows-1251.
inline constexpr uint32_t CHARSET_CYRILLIC = 204;

// The code page the running language's texts are drawn in: Windows-1251 while the fonts use the
// Cyrillic character set, else Windows-1252.
uint32_t RunningNameCodePage();
