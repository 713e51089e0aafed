#pragma once

// Helpers the class library's own source files share; not part of its interface.

namespace mfc
{
// Case folding for ASCII letters only, whatever the locale.
inline char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace mfc
