/*
 * Feeds small language texts to the manager and checks the items, names and code pages that come
 * out. A load returns an identifier, and this must go to SetCurrentLang before GetCurrent or
 * GetText can see the new language. The grammar tests send the same text through memory and
 * through a file in a temporary folder, because the two paths treat line endings differently.
 * Later tests cover failed loads and the choice between an archive in a virtual file system and
 * the disk.
 */
#include "Core/PLang.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Core/PArchiveDIR.h"
#include "Core/PCore.h"
#include "Core/PException.h"
#include "Core/PVFS.h"
#include "support/MemoryArchive.h"
#include "support/TestFiles.h"
#include "support/Thrown.h"

namespace
{
using Items = std::vector<std::pair<std::string, std::string>>;

// The length is passed on its own, so the loader is not told of a terminating zero. An empty
// string still gives a non-null pointer with length 0, which loads as an empty language, whereas a
// null pointer throws.
uint32_t AddText(PLangMgr& mgr, const std::string& text)
{
    return mgr.AddLangFileFromBuffer(reinterpret_cast<const uint8_t*>(text.data()),
                                     static_cast<uint32_t>(text.size()));
}

// Copies the items into plain strings in list order, so one comparison covers the keys, the texts,
// their order and their number.
Items Contents(PLang& lang)
{
    Items out;
    PArraySTL<PLangItem*>& items = lang.GetItemList();
    for (uint32_t i = 0; i < items.GetSize(); ++i)
    {
        out.emplace_back(items[i]->key.Str(), items[i]->text.Str());
    }
    return out;
}

} // namespace

TEST(PLang, LineGrammarFromAFileAndFromMemory)
{
    // The key runs from the first '<' to the next '>', and the text from the '<' after that to its
    // '>' or to the end of the line. A further '<' inside either part is plain text, so "<a<b>"
    // gives the key "a<b". A '#' or ';' makes a comment only in the first column. A backslash
    // followed by n becomes a line break, while \t and \x stay as written. An empty key or text
    // drops the entry.
    const struct
    {
        const char* line;
        Items items;
    } cases[] = {
        {"<Start> <Start game>", {{"Start", "Start game"}}},
        {"<Start><Start game>", {{"Start", "Start game"}}},
        {"x<Start>--<Start game>tail", {{"Start", "Start game"}}},
        {" # <Start> <Go>", {{"Start", "Go"}}},
        {"<Two> <line\\nbreak\\n>", {{"Two", "line\nbreak\n"}}},
        {"<Path> <c:\\temp\\x>", {{"Path", "c:\\temp\\x"}}},
        {"<a<b> <x<y>", {{"a<b", "x<y"}}},
        {"<Open> <runs to the end", {{"Open", "runs to the end"}}},
        {"# <Start> <Go>", {}},
        {"; <Start> <Go>", {}},
        {"<OnlyKey>", {}},
        {"<Empty> <>", {}},
        {"<> <text>", {}},
        {"no brackets", {}},
        {"<Language> <English>", {}},
        {"<CodePage> <1252>", {}},
    };
    const TempFolder folder;
    for (const auto& c : cases)
    {
        const std::string text = std::string(c.line) + "\n";
        PLangMgr mgr;
        mgr.SetCurrentLang(AddText(mgr, text));
        EXPECT_EQ(c.items, Contents(*mgr.GetCurrent())) << "memory: " << c.line;

        WriteBytes(folder / "lang.txt", text);
        // The second load gets an identifier of its own in the same manager. Without selecting it,
        // Contents would read the items loaded from memory again.
        mgr.SetCurrentLang(mgr.AddLangFileFromFile((folder / "lang.txt").c_str()));
        EXPECT_EQ(c.items, Contents(*mgr.GetCurrent())) << "file: " << c.line;
    }
}

TEST(PLang, NameAndCodePageComeFromTheirEntries)
{
    const TempFolder folder;
    // The same texts read from memory and from a file.
    const std::function<uint32_t(PLangMgr&, const std::string&)> loaders[] = {
        AddText, [&folder](PLangMgr& mgr, const std::string& text)
        {
            WriteBytes(folder / "lang.txt", text);
            return mgr.AddLangFileFromFile((folder / "lang.txt").c_str());
        }};
    for (const auto& load : loaders)
    {
        PLangMgr mgr;
        // Both entries appear twice and the later one counts, so "Deutsch" and 1251 give way to
        // "German" and 1252.
        mgr.SetCurrentLang(load(mgr, "<Language> <Deutsch>\n<CodePage> <1251>\n"
                                     "<Language> <German>\n<CodePage> <1252>\n<Key> <Text>\n"));
        const PLang* lang = mgr.GetCurrent();
        EXPECT_STREQ("German", lang->GetLang());
        EXPECT_EQ(1252u, lang->GetCodePage());
        // These two entries become properties of the language and are not kept as items, so
        // looking up their keys gives the fallback text.
        EXPECT_STREQ("Text not found", mgr.GetText("Language"));
        EXPECT_STREQ("Text not found", mgr.GetText("CodePage"));

        mgr.SetCurrentLang(load(mgr, "<Key> <Text>\n"));
        EXPECT_STREQ("Unknown", mgr.GetCurrent()->GetLang());
        EXPECT_EQ(0u, mgr.GetCurrent()->GetCodePage());
        // Empty input is not an error: it adds a language with the default name and no items.
        mgr.SetCurrentLang(load(mgr, ""));
        EXPECT_STREQ("Unknown", mgr.GetCurrent()->GetLang());
        EXPECT_TRUE(mgr.GetCurrent()->GetItemList().IsEmpty());
    }
}

TEST(PLang, MemoryKeepsACarriageReturnOnlyWhereTheClosingBracketIsMissing)
{
    PLangMgr mgr;
    // From memory the '\r' stays part of the line. The closed text stops at '>' before it, but the
    // open one runs to the end of the line and takes it in. The same bytes read from a file give
    // "text" for both.
    mgr.SetCurrentLang(AddText(mgr, "<Closed> <text>\r\n<Open> <text\r\n"));
    EXPECT_EQ((Items{{"Closed", "text"}, {"Open", "text\r"}}), Contents(*mgr.GetCurrent()));

    const TempFolder folder;
    WriteBytes(folder / "lang.txt", "<Closed> <text>\r\n<Open> <text\r\n");
    mgr.SetCurrentLang(mgr.AddLangFileFromFile((folder / "lang.txt").c_str()));
    EXPECT_EQ((Items{{"Closed", "text"}, {"Open", "text"}}), Contents(*mgr.GetCurrent()));
}

TEST(PLang, IdentifiersCountUpAndAreNeverReused)
{
    PLangMgr mgr;
    EXPECT_EQ(1u, AddText(mgr, "<Language> <English>\n"));
    EXPECT_EQ(2u, AddText(mgr, "<Language> <Deutsch>\n"));
    EXPECT_EQ(3u, AddText(mgr, "<Language> <Russian>\n"));
    // Loading does not select anything; 0 stands for no current language.
    EXPECT_EQ(0u, mgr.GetCurrentLang());
    mgr.SetCurrentLang(2);
    EXPECT_EQ(2u, mgr.GetCurrentLang());
    EXPECT_STREQ("Deutsch", mgr.GetCurrent()->GetLang());
    EXPECT_EQ(2u, mgr.GetCurrent()->GetID());
    // Destroy empties the manager and drops the selection but does not restart the count. The next
    // language gets 4, so an identifier kept from before cannot name a newer language.
    mgr.Destroy();
    EXPECT_EQ(0u, mgr.GetSize());
    EXPECT_EQ(nullptr, mgr.GetCurrent());
    EXPECT_EQ(4u, AddText(mgr, ""));
}

TEST(PLang, GetTextLooksOnlyInTheCurrentLanguage)
{
    PLangMgr mgr;
    // "Start" is there twice to show that the first entry wins. "Only" is missing from the German
    // text, to show that a lookup does not fall back to another loaded language.
    const uint32_t english = AddText(mgr, "<Start> <Start game>\n<Start> <Second>\n<Only> <EN>\n");
    const uint32_t german = AddText(mgr, "<Start> <Spiel starten>\n");
    EXPECT_STREQ("Text not found", mgr.GetText("Start"));

    mgr.SetCurrentLang(english);
    EXPECT_STREQ("Start game", mgr.GetText("Start"));
    EXPECT_STREQ("Text not found", mgr.GetText("start"));
    mgr.SetCurrentLang(german);
    EXPECT_STREQ("Spiel starten", mgr.GetText("Start"));
    EXPECT_STREQ("Text not found", mgr.GetText("Only"));

    // An unknown identifier clears the selection; the German language does not stay current.
    mgr.SetCurrentLang(99);
    EXPECT_EQ(0u, mgr.GetCurrentLang());
    EXPECT_STREQ("Text not found", mgr.GetText("Start"));
}

TEST(PLang, LanguageItemsCanBeFoundAndAdded)
{
    PLang lang("English", 1252);
    EXPECT_STREQ("English", lang.GetLang());
    EXPECT_EQ(1252u, lang.GetCodePage());
    lang.AddItem(new PLangItem("a", "1"));
    // A second item with the same key is accepted, but FindItem keeps returning the first. For an
    // unknown key it returns null, unlike GetText with its fallback text.
    lang.AddItem(new PLangItem("a", "2"));
    EXPECT_STREQ("1", lang.FindItem("a")->text);
    EXPECT_EQ(nullptr, lang.FindItem("b"));
    // Identifiers are given out by the manager, so a language made on its own has 0.
    EXPECT_EQ(0u, lang.GetID());
    lang.SetLang("Russian");
    lang.SetCodePage(1251);
    EXPECT_STREQ("Russian", lang.GetLang());
    EXPECT_EQ(1251u, lang.GetCodePage());
}

TEST(PLang, FailedAddsThrowAndAddNothing)
{
    const TempFolder folder;
    PLangMgr mgr;
    const std::string missing = folder / "lang_xx.txt";
    EXPECT_EQ("Error opening file: \"" + missing + "\"",
              ThrownMessage([&] { mgr.AddLangFileFromFile(missing.c_str()); }));
    EXPECT_EQ("Null data buffer", ThrownMessage([&] { mgr.AddLangFileFromBuffer(nullptr, 3); }));
    EXPECT_EQ(0u, mgr.GetSize());
    // The failed adds used up no identifier, so the first successful one still gets 1.
    EXPECT_EQ(1u, AddText(mgr, ""));
}

TEST(PLang, AddLangFileTakesTheArchiveFirstThenTheDisk)
{
    const TempFolder folder;
    WriteBytes(folder / "data/lang_en.txt", "<Language> <Archive>\n");
    WriteBytes(folder / "lang_en.txt", "<Language> <Disk>\n");
    PVFSMgr vfs;
    PLangMgr mgr;
    // The file system holds no archive yet, so the name is used as a path on the disk.
    mgr.SetCurrentLang(mgr.AddLangFile((folder / "lang_en.txt").c_str(), vfs));
    EXPECT_STREQ("Disk", mgr.GetCurrent()->GetLang());
    vfs.AddArchive(new PArchiveDIR((folder / "data").c_str()));
    mgr.SetCurrentLang(mgr.AddLangFile("lang_en.txt", vfs));
    EXPECT_STREQ("Archive", mgr.GetCurrent()->GetLang());

    // An archive that lists the file but gives no bytes for it: no fall back to the disk.
    auto* const listing = new MemoryArchive;
    listing->Put("lang_en.txt", MemoryArchive::NO_DATA);
    PVFSMgr listed;
    listed.AddArchive(listing);
    // The count is taken before the failing call, to show that no half-loaded language is left
    // behind.
    const uint32_t languages = mgr.GetSize();
    EXPECT_EQ("VFS error: Couldn't load language file \"lang_en.txt\"",
              ThrownMessage([&] { mgr.AddLangFile("lang_en.txt", listed); }));
    EXPECT_EQ(languages, mgr.GetSize());
}

TEST(PLang, AddLangFileWithoutFileSystemUsesTheEngineCores)
{
    const TempFolder folder;
    WriteBytes(folder / "data/lang_de.txt", "<Language> <Core>\n");
    PCore::GetInstance().GetVFSMgr()->AddArchive(new PArchiveDIR((folder / "data").c_str()));
    PLangMgr mgr;
    mgr.SetCurrentLang(mgr.AddLangFile("lang_de.txt"));
    EXPECT_STREQ("Core", mgr.GetCurrent()->GetLang());
    // The archive went into the core shared by the whole process, so the core is shut down to keep
    // it from reaching later tests.
    PCore::Shutdown();
}
