/*
 * Checks the conversion between UTF-8 and wide text, including malformed input, short buffers and
 * length queries. A source length of -1 means the text runs to its terminator, which is then
 * converted and counted as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "win32/Win32Text.h"

namespace
{
struct DecodeCase
{
    const char* text;
    std::wstring wide; // with the terminator; empty: refused
};

TEST(Win32Text, DecodesUtf8AndRefusesMalformedText)
{
    const DecodeCase cases[] = {
        {"media/intro.avi", std::wstring(L"media/intro.avi") + L'\0'},
        {"caf\xC3\xA9", std::wstring(L"caf\u00E9") + L'\0'},
        {"\xE2\x82\xAC", std::wstring(L"\u20AC") + L'\0'},
        {"bad\xC3", L""},
        {"overlong\xC0\xAF", L""},
        {"surrogate\xED\xA0\x80", L""},
    };
    for (const DecodeCase& c : cases)
    {
        WCHAR wide[32];
        const int written = MultiByteToWideChar(CP_ACP, 0, c.text, -1, wide, 32);
        // A refused text writes 0 characters, so the string built here is empty and the unset
        // buffer is not read.
        EXPECT_EQ(std::wstring(wide, static_cast<size_t>(written)), c.wide) << c.text;
    }
}

TEST(Win32Text, ShortBufferFailsAndZeroAsksForTheLength)
{
    WCHAR wide[4];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdef", -1, wide, 4), 0);
    // Six letters and the terminator make 7.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdef", -1, nullptr, 0), 7);
    // "abc" and its terminator would fit the four places exactly, so this failure comes from the
    // code page.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, wide, 4), 0);
}

TEST(Win32Text, EncodesBackToTheSameBytes)
{
    const char* const text = "film/\xC3\xA9t\xC3\xA9.avi";
    WCHAR wide[32];
    ASSERT_NE(MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 32), 0);
    char back[32];
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, back, 32, nullptr, nullptr);
    EXPECT_EQ(std::string(back, static_cast<size_t>(bytes)), std::string(text) + '\0');
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, -1, back, 4, nullptr, nullptr), 0);
    // Every character has its bytes: no default character is ever used, whatever the call gives.
    for (const UINT codePage : {CP_UTF8, UINT{1252}})
    {
        // Starts at a value that is neither true nor false, so the check sees whether the call
        // really wrote 0.
        BOOL usedDefault = 7;
        WideCharToMultiByte(codePage, 0, wide, -1, back, 32, "?", &usedDefault);
        EXPECT_EQ(usedDefault, 0) << codePage;
    }
}
} // namespace
