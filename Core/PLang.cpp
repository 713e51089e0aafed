/*
 * Turns language files into lists of keys and texts and answers lookups in the current one. Input
 * from disk, the virtual file system or memory is cut into lines, which a LangReader feeds into a
 * new language. That language joins the manager and gets its identifier only after the whole input
 * has been read, so an exception on the way leaves the list as it was. Loading selects nothing:
 * GetText finds a text only after SetCurrentLang has picked a language.
 */
#include "Core/PLang.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Core/PCore.h"
#include "Core/PException.h"
#include "Core/PTextLines.h"
#include "Core/PVFS.h"
#include "crt/PStdlib.h"

namespace
{
// The bytes after the next "<" from at, up to the next ">" or the end of the line; at moves to the
// ">" (or the end). Empty when no "<" follows.
std::string Bracketed(const char*& at)
{
    const char* open = std::strchr(at, '<');
    if (open == nullptr)
    {
        at += std::strlen(at);
        return {};
    }
    const char* start = open + 1;
    // Leaving the position on the ">" lets a second call go on to the next pair: "<A> <B>" gives
    // "A", then "B".
    at = start + std::strcspn(start, ">");
    return std::string(start, at);
}

// Collects the name and code page while entries go straight into the language; the caller copies
// both over after the last line, so these keys may stand anywhere and the last one counts.
struct LangReader
{
    PLang& lang;
    PString name{"Unknown"};
    uint32_t codePage = 0;

    void operator()(const char* line)
    {
        if (line[0] == '#' || line[0] == ';')
        {
            return;
        }
        const char* at = line;
        const std::string key = Bracketed(at);
        const std::string value = Bracketed(at);
        // An entry with an empty text, such as "<Key> <>", is dropped here, so looking it up later
        // gives "Text not found".
        if (key.empty() || value.empty())
        {
            return;
        }
        if (key == "Language")
        {
            name = value.c_str();
        }
        else if (key == "CodePage")
        {
            codePage = static_cast<uint32_t>(crt::Atol(value.c_str()));
        }
        else
        {
            PString text(value.c_str());
            text.ReplaceAll("\\n", "\n");
            lang.AddItem(new PLangItem(key.c_str(), text));
        }
    }
};
} // namespace

PLang::PLang(const char* langName, uint32_t langCodePage) : codePage(langCodePage), name(langName)
{
}

PLang::~PLang()
{
    items.DeleteAll();
}

PLangItem* PLang::FindItem(const char* key)
{
    for (uint32_t i = 0; i < items.GetSize(); ++i)
    {
        if (items[i]->key == key)
        {
            return items[i];
        }
    }
    return nullptr;
}

PLangMgr::~PLangMgr()
{
    Destroy();
}

uint32_t PLangMgr::AddLang(PLang* lang)
{
    // Counting starts at 1, which keeps 0 free for GetCurrentLang to mean that no language is
    // current.
    lang->id = GenerateID();
    Add(lang);
    return lang->id;
}

uint32_t PLangMgr::AddLangFileFromFile(const char* fileName)
{
    // Held by a smart pointer until AddLang takes over, so an exception while reading frees the
    // half-filled language.
    auto lang = std::make_unique<PLang>();
    LangReader reader{*lang};
    PTextLines::ReadFile(fileName, [&reader](const char* line) { reader(line); });
    lang->SetCodePage(reader.codePage);
    lang->SetLang(reader.name);
    return AddLang(lang.release());
}

uint32_t PLangMgr::AddLangFileFromBuffer(const uint8_t* data, uint32_t size)
{
    if (data == nullptr)
    {
        PTHROW("Null data buffer");
    }
    auto lang = std::make_unique<PLang>();
    LangReader reader{*lang};
    // Language texts from memory keep a carriage return before a line feed (a text without its
    // closing ">" ends with it), as they always have.
    PTextLines::ReadBuffer(data, size, false, [&reader](const char* line) { reader(line); });
    lang->SetCodePage(reader.codePage);
    lang->SetLang(reader.name);
    return AddLang(lang.release());
}

uint32_t PLangMgr::AddLangFile(const char* fileName, PVFSMgr& vfs)
{
    // A name the virtual file system does not know is tried as an ordinary file.
    if (vfs.Find(fileName) == nullptr)
    {
        return AddLangFileFromFile(fileName);
    }
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    vfs.Load(fileName, &buffer, &size);
    // Takes over the loaded array at once, so it is freed on every way out, including an exception
    // from the parsing.
    const std::unique_ptr<uint8_t[]> block(buffer);
    if (block == nullptr)
    {
        PString message;
        message.Format("VFS error: Couldn't load language file \"%s\"", fileName);
        PTHROW(message);
    }
    return AddLangFileFromBuffer(block.get(), size);
}

void PLangMgr::SetCurrentLang(uint32_t langId)
{
    // Cleared first, so an unknown identifier deselects the old language instead of keeping it.
    current = nullptr;
    for (uint32_t i = 0; i < GetSize(); ++i)
    {
        if ((*this)[i]->GetID() == langId)
        {
            current = (*this)[i];
            return;
        }
    }
}

uint32_t PLangMgr::GetCurrentLang() const
{
    return current != nullptr ? current->GetID() : 0;
}

PString PLangMgr::GetText(const char* key) const
{
    const PLangItem* item = current != nullptr ? current->FindItem(key) : nullptr;
    return item != nullptr ? item->text : PString("Text not found");
}

void PLangMgr::Destroy()
{
    // The pointer refers to a language in the list and must not outlive it. The identifier counter
    // is not reset: after languages 1 and 2 are destroyed, the next one gets 3.
    current = nullptr;
    DeleteAll();
}

uint32_t PLangMgr::AddLangFile(const char* fileName)
{
    return AddLangFile(fileName, *PCore::GetInstance().GetVFSMgr());
}
