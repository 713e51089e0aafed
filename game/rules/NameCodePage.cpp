#include "game/rules/NameCodePage.h"

#include <cctype>
#include <string>

#include "gdi/GdiCodePage.h"

namespace
{
constexpr const char* UNSHOWN = "?";

// The Russian alphabet, capitals U+0410 to U+042F in order, in Latin letters; the small letters
// (U+0430 to U+044F) are the same in lower case. The hard and soft signs are silent.
constexpr const char* CYRILLIC_IN_LATIN[] = {
    "A", "B", "V", "G", "D", "E",  "Zh", "Z",  "I",  "Y",    "K", "L", "M", "N", "O",  "P",
    "R", "S", "T", "U", "F", "Kh", "Ts", "Ch", "Sh", "Shch", "",  "Y", "",  "E", "Yu", "Ya",
};
constexpr char32_t CYRILLIC_CAPITAL_A = 0x0410;
constexpr char32_t CYRILLIC_SMALL_A = 0x0430;
constexpr char32_t CYRILLIC_CAPITAL_IO = 0x0401;
constexpr char32_t CYRILLIC_SMALL_IO = 0x0451;

// U+00C0 to U+00FF without their accents; the umlauts and the sharp s as German writes them
// without them.
constexpr const char* LATIN1_PLAIN[] = {
    "A", "A", "A", "A", "Ae", "A", "AE", "C", "E", "E", "E", "E", "I",  "I", "I",  "I",
    "D", "N", "O", "O", "O",  "O", "Oe", "x", "O", "U", "U", "U", "Ue", "Y", "Th", "ss",
    "a", "a", "a", "a", "ae", "a", "ae", "c", "e", "e", "e", "e", "i",  "i", "i",  "i",
    "d", "n", "o", "o", "o",  "o", "oe", "?", "o", "u", "u", "u", "ue", "y", "th", "y",
};
constexpr char32_t LATIN1_FIRST_LETTER = 0x00C0;

// The Latin letters of Windows-1252's upper rows that Windows-1251 lacks.
struct Plain
{
    char32_t character;
    const char* letters;
};
constexpr Plain UPPER_ROW_PLAIN[] = {{0x0160, "S"},  {0x0161, "s"},  {0x017D, "Z"}, {0x017E, "z"},
                                     {0x0152, "OE"}, {0x0153, "oe"}, {0x0178, "Y"}};

std::string LettersFor(char32_t character)
{
    if (character >= CYRILLIC_CAPITAL_A && character < CYRILLIC_SMALL_A)
    {
        return CYRILLIC_IN_LATIN[character - CYRILLIC_CAPITAL_A];
    }
    if (character >= CYRILLIC_SMALL_A && character < CYRILLIC_SMALL_A + 32)
    {
        std::string letters = CYRILLIC_IN_LATIN[character - CYRILLIC_SMALL_A];
        for (char& letter : letters)
        {
            letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        }
        return letters;
    }
    if (character == CYRILLIC_CAPITAL_IO)
    {
        return "Yo";
    }
    if (character == CYRILLIC_SMALL_IO)
    {
        return "yo";
    }
    if (character >= LATIN1_FIRST_LETTER && character <= 0x00FF)
    {
        return LATIN1_PLAIN[character - LATIN1_FIRST_LETTER];
    }
    for (const Plain& plain : UPPER_ROW_PLAIN)
    {
        if (plain.character == character)
        {
            return plain.letters;
        }
    }
    return UNSHOWN;
}

// Appends the character in the code page, or letters the code page has for it; false when it
// lacked the character.
bool AppendIn(uint32_t codePage, char32_t character, std::string& text)
{
    const int target = PlatUnicodeToCodePage(codePage, character);
    if (target >= 0)
    {
        text += static_cast<char>(target);
        return true;
    }
    text += LettersFor(character);
    return false;
}

CString ToCString(const std::string& text)
{
    return CString(text.data(), static_cast<int>(text.size()));
}

// The code page the name's bytes are in: its own, else the one it is shown in.
uint32_t SourceCodePage(const StoredName& name, uint32_t shownIn)
{
    const uint32_t known = KnownNameCodePage(name.codePage);
    return known == NAME_CODE_PAGE_UNKNOWN ? shownIn : known;
}

// The name in the code page, each character it lacks in letters it has; true when none lacked.
bool Transcribe(const StoredName& name, uint32_t codePage, CString& out)
{
    const uint32_t from = SourceCodePage(name, codePage);
    if (from == codePage)
    {
        out = name.bytes;
        return true;
    }
    bool exact = true;
    std::string text;
    const char* const bytes = name.bytes;
    for (int i = 0; i < name.bytes.GetLength(); ++i)
    {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        const char32_t character = PlatCodePageToUnicode(from, byte);
        // A byte its own code page leaves undefined stands for no character at all.
        if (character == 0 && byte != 0)
        {
            exact = false;
            text += UNSHOWN;
            continue;
        }
        exact = AppendIn(codePage, character, text) && exact;
    }
    out = ToCString(text);
    return exact;
}
} // namespace

uint32_t KnownNameCodePage(uint32_t codePage)
{
    return codePage == NAME_CODE_PAGE_WESTERN || codePage == NAME_CODE_PAGE_CYRILLIC
               ? codePage
               : NAME_CODE_PAGE_UNKNOWN;
}

bool ConvertName(const StoredName& name, uint32_t codePage, CString& converted)
{
    return Transcribe(name, codePage, converted);
}

CString ShowName(const StoredName& name, uint32_t codePage)
{
    CString shown;
    Transcribe(name, codePage, shown);
    return shown;
}

std::u32string NameCharacters(const StoredName& name)
{
    const uint32_t from = SourceCodePage(name, NAME_CODE_PAGE_WESTERN);
    std::u32string characters;
    const char* const bytes = name.bytes;
    for (int i = 0; i < name.bytes.GetLength(); ++i)
    {
        const char32_t character = PlatCodePageToUnicode(from, static_cast<uint8_t>(bytes[i]));
        characters += character != 0 ? character : U'?';
    }
    return characters;
}

CString ShowCharacters(const std::u32string& characters, uint32_t codePage)
{
    std::string text;
    for (const char32_t character : characters)
    {
        AppendIn(codePage, character, text);
    }
    return ToCString(text);
}
