// The high-score and credits screens over the recording render system: the menu fixture with an
// application (for the language texts), a document of its own in a scratch player folder, a
// language whose texts are "T:" and the key, the screens' pictures, and stand-in layout scripts
// that create the controls the screens look for.
#pragma once

#include <memory>
#include <string>

#include "game/app/Doc.h"
#include "support/game/AppTestSupport.h"
#include "support/game/MenuFixture.h"

class ExtrasFixture : public MenuFixture
{
public:
    // The height of every credits page.
    static constexpr uint32_t PAGE_HEIGHT = 900;

protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        app = std::make_unique<BareApp>();
        doc = std::make_unique<Doc>();
        UseKeyLanguage({"PlayerQty", "Expansion", "Standard", "1st", "2nd", "3rd", "4th", "5th"});
        Image("credits/credits.png", 1024, 768);
        for (const char* page : {"royaltiez_en.png", "royaltiez_de.png", "royaltiez_ru.png"})
        {
            Image(page, 600, PAGE_HEIGHT);
        }
        std::string scores;
        for (const char* button :
             {"Expansion", "ExpansionArrow", "PlayerQty", "PlayerQtyArrow", "Back"})
        {
            scores += std::string("AddButton('HighScoresView', '") + button +
                      "', 340, 186, 'b.png', '', '', '', '')\n";
        }
        archive->Put("lua/HighScoresView.lua", scores);
        CreditsScript(true);
    }
    void TearDown() override
    {
        PControl::mLangMgr.Destroy();
        doc.reset();
        app.reset();
        MenuFixture::TearDown();
    }

    // The credits' script, with or without its clipping area (212, 50) - (812, 716).
    void CreditsScript(bool withClipper)
    {
        std::string script = "AddButton('Credits', 'Cancel', 860, 710, 'b.png', '', '', '', '')\n";
        if (withClipper)
        {
            script += "AddClipper('Credits', 'clipper', 212, 50, 812, 716)\n";
        }
        archive->Put("lua/Credits.lua", script);
    }

    // Makes current a language of the given items ("<key> <text>" lines).
    static void UseLanguage(const std::string& items)
    {
        const std::string text = "<Language> <Test>\n<CodePage> <1252>\n" + items;
        PControl::mLangMgr.Destroy();
        PControl::mLangMgr.SetCurrentLang(PControl::mLangMgr.AddLangFileFromBuffer(
            reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size())));
    }

    UserFolder folder;
    std::unique_ptr<BareApp> app;
    std::unique_ptr<Doc> doc;
};
