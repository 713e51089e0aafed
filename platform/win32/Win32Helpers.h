#pragma once

// Helpers the window layer's own source files share; not part of its interface.

#include <cstdint>

namespace win32
{
// A name pointer below this is a number (an ordinal, an atom or a resource number), not a name.
inline constexpr uintptr_t FIRST_NAME_ADDRESS = 0x10000;
} // namespace win32
