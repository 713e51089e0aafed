/*
 * Reads tokens and numbers from a private copy of a text. Both kinds of read share one position,
 * so they can be mixed freely and each goes on where the last one stopped. A token ends at white
 * space but a number at the first character that cannot belong to it: after reading 12 from
 * "12abc" the next token is "abc". Running out of text is reported by false, while an overlong
 * token throws.
 */
#include "Core/PMeshText.h"

#include <cerrno>
#include <cstdlib>

#include "Core/PMeshFiles.h"
#include "Core/PString.h"

namespace
{
// White space as the C locale has it.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
} // namespace

PMeshTextReader::PMeshTextReader(const char* text, size_t size, const char* source, size_t maxToken)
    : m_text(text, size), m_source(source != nullptr ? source : ""), m_maxToken(maxToken)
{
}

void PMeshTextReader::Fail(const char* reason) const
{
    PMeshFiles::ThrowDamaged(m_source.c_str(), reason);
}

void PMeshTextReader::SkipSpace()
{
    while (m_position < m_text.size() && IsSpace(m_text[m_position]))
    {
        ++m_position;
    }
}

bool PMeshTextReader::AtEnd()
{
    SkipSpace();
    return m_position >= m_text.size();
}

bool PMeshTextReader::NextToken()
{
    SkipSpace();
    const size_t start = m_position;
    while (m_position < m_text.size() && !IsSpace(m_text[m_position]))
    {
        ++m_position;
    }
    if (m_position == start)
    {
        // Token() is empty after the end, not the last token read.
        m_token.clear();
        return false;
    }
    // The limit itself is allowed: with a limit of 4, "abcd" passes and "abcde" throws.
    if (m_position - start > m_maxToken)
    {
        PString reason;
        reason.Format("token longer than %zu characters", m_maxToken);
        Fail(reason);
    }
    m_token.assign(m_text, start, m_position - start);
    return true;
}

bool PMeshTextReader::Find(const char* keyword)
{
    while (NextToken())
    {
        // On a match the position is just behind the keyword, so the next read gets what follows
        // it. The search only goes forward.
        if (m_token == keyword)
        {
            return true;
        }
    }
    return false;
}

bool PMeshTextReader::Skip(int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (!NextToken())
        {
            return false;
        }
    }
    return true;
}

bool PMeshTextReader::ReadInteger(int64_t& value)
{
    value = 0;
    SkipSpace();
    // The text is zero-terminated (std::string), so the conversion stops at its end.
    const char* const start = m_text.c_str() + m_position;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it; a leftover ERANGE would reject a good
    // number.
    errno = 0;
    const long long parsed = std::strtoll(start, &end, 10);
    if (end == start || errno == ERANGE)
    {
        return false;
    }
    m_position += static_cast<size_t>(end - start);
    value = parsed;
    return true;
}

bool PMeshTextReader::ReadInt(int32_t& value)
{
    int64_t parsed = 0;
    value = 0;
    // Parsing in 64 bits lets the range be tested before narrowing: 3000000000 parses, fails here
    // and leaves value at 0.
    if (!ReadInteger(parsed) || parsed < INT32_MIN || parsed > INT32_MAX)
    {
        return false;
    }
    value = static_cast<int32_t>(parsed);
    return true;
}

bool PMeshTextReader::ReadUnsigned(uint32_t& value)
{
    int64_t parsed = 0;
    value = 0;
    if (!ReadInteger(parsed) || parsed < 0 || parsed > UINT32_MAX)
    {
        return false;
    }
    value = static_cast<uint32_t>(parsed);
    return true;
}

bool PMeshTextReader::ReadFloat(float& value)
{
    value = 0.0f;
    SkipSpace();
    const char* const start = m_text.c_str() + m_position;
    char* end = nullptr;
    const float parsed = std::strtof(start, &end);
    if (end == start)
    {
        return false;
    }
    m_position += static_cast<size_t>(end - start);
    value = parsed;
    return true;
}
