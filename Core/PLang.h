// The texts the game shows, looked up by key in the current language. Each language file becomes
// one language with its own identifier; one language at a time is current.
//
// A language file has one entry a line: a key in angle brackets, then the text in angle brackets
// ("<MenuMain.Start> <Start game>"); "\n" in a text stands for a line break. A line whose first
// byte is "#" or ";" is a comment. The keys "Language" and "CodePage" name the language and its
// code page.
#pragma once

#include <cstdint>

#include "Core/PArraySTL.h"
#include "Core/PString.h"

class PVFSMgr;

class PLangItem
{
public:
    PLangItem(const char* itemKey, const char* itemText) : key(itemKey), text(itemText) {}
    PLangItem(const PLangItem&) = default;

    PString key;
    PString text; // line breaks already in place
};

class PLang
{
public:
    explicit PLang(const char* langName = nullptr, uint32_t langCodePage = 0);
    ~PLang();
    PLang(const PLang&) = delete;
    PLang& operator=(const PLang&) = delete;

    void SetLang(const char* langName) { name = langName; }
    PString GetLang() const { return name; }
    uint32_t GetID() const { return id; }
    void SetCodePage(uint32_t value) { codePage = value; }
    uint32_t GetCodePage() const { return codePage; }
    PArraySTL<PLangItem*>& GetItemList() { return items; }
    // Takes the item over; a key already present is not checked for.
    void AddItem(PLangItem* item) { items.Add(item); }
    // The first item with that key, else null.
    PLangItem* FindItem(const char* key);

private:
    friend class PLangMgr;

    uint32_t codePage = 0;
    PArraySTL<PLangItem*> items; // owned
    PString name;
    uint32_t id = 0;
};

// Owns its languages. Identifiers start at 1 and are never reused.
class PLangMgr : public PArraySTL<PLang*>
{
public:
    PLangMgr() = default;
    ~PLangMgr();

    // Each adds one language and returns its identifier; the current language does not change.
    // A file that cannot be opened throws PException "Error opening file: \"name\"", null data
    // "Null data buffer"; nothing is added then.
    uint32_t AddLangFile(const char* fileName, PVFSMgr& vfs);
    // The same through the engine core's file system.
    uint32_t AddLangFile(const char* fileName);
    uint32_t AddLangFileFromFile(const char* fileName);
    uint32_t AddLangFileFromBuffer(const uint8_t* data, uint32_t size);

    // The first language with that identifier becomes current; none when there is no such.
    void SetCurrentLang(uint32_t langId);
    // 0 when none is current.
    uint32_t GetCurrentLang() const;
    PLang* GetCurrent() const { return current; }
    // The code page of the current language's texts; 0 when none is current.
    uint32_t GetCurrentCodePage() const { return current != nullptr ? current->GetCodePage() : 0; }
    // The text of the first entry with that key in the current language, else "Text not found".
    PString GetText(const char* key) const;
    void Destroy();

private:
    uint32_t GenerateID() { return nextID++; }
    uint32_t AddLang(PLang* lang);

    PLang* current = nullptr;
    uint32_t nextID = 1;
};
