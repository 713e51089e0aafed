// The token reader of the text mesh formats (ASE, T3D): a text in memory read as white-space
// separated tokens and numbers, with a limit on the token length. Numbers are read the way the C
// library's scanf reads "%d" and "%f": white space is skipped, then the longest number that
// starts there is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class PMeshTextReader
{
public:
    // A token limit that no text reaches.
    static constexpr size_t ANY_LENGTH = SIZE_MAX;

    // Copies the text. source names the text in messages (the file's path).
    PMeshTextReader(const char* text, size_t size, const char* source, size_t maxToken);

    // The next token, or false at the end of the text. A token longer than the limit throws
    // PException "Damaged mesh file \"source\": token longer than N characters".
    bool NextToken();
    const std::string& Token() const { return m_token; }
    // Reads tokens until one equals keyword exactly; false at the end of the text.
    bool Find(const char* keyword);
    // Reads count tokens; false when the text ends first.
    bool Skip(int count);
    // A number at the position, after white space. False, with value 0, when none starts there
    // (the position stays after the white space) or when an integer lies outside the type's range
    // (it is passed over).
    bool ReadInt(int32_t& value);
    bool ReadUnsigned(uint32_t& value);
    bool ReadFloat(float& value);

    // True when nothing but white space is left.
    bool AtEnd();

    // Throws PException "Damaged mesh file \"source\": reason".
    [[noreturn]] void Fail(const char* reason) const;

private:
    void SkipSpace();
    bool ReadInteger(int64_t& value);

    std::string m_text;
    size_t m_position = 0;
    std::string m_source;
    size_t m_maxToken;
    std::string m_token;
};
