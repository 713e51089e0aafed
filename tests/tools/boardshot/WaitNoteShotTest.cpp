// What the program shows while it waits on something outside it, in each language at 800 x 600
// and 1024 x 768, with the game's configuration and with a player's that names 800 x 600, written
// as PNG files for a person to look at: the lobby of a joining player, the screen a close of the
// network leaves from, under the note of each wait. The pictures are
// "wait-<key>-<language>-<width>x<height>[-cfg800].png" in the folder named by QEL_SHOT_DIR (else
// the build's). That every note's text fits its box is measured in data_tests (TextFitTest).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/PFont.h"
#include "Core/PRenderSystem.h"
#include "Core/PWindowMgr.h"
#include "ShotFixture.h"
#include "game/app/Doc.h"
#include "game/app/GameApp.h"
#include "game/app/WaitNote.h"
#include "game/rules/NameCodePage.h"
#include "tests/support/game/AITestGame.h"
#include "tests/support/game/AppTestSupport.h"
#include "tests/support/game/JoiningLobby.h"

namespace
{
struct NoteLanguage
{
    const char* code;
    const char* file;
    uint32_t charset;
    uint32_t codePage;
};
const NoteLanguage NOTE_LANGUAGES[] = {
    {"en", "lang_en.txt", 0, NAME_CODE_PAGE_WESTERN},
    {"de", "lang_de.txt", 0, NAME_CODE_PAGE_WESTERN},
    {"ru", "lang_ru.txt", CHARSET_CYRILLIC, NAME_CODE_PAGE_CYRILLIC},
};

struct NoteDisplay
{
    uint32_t width;
    uint32_t height;
};
const NoteDisplay NOTE_DISPLAYS[] = {{800, 600}, {1024, 768}};

const char* const WAIT_KEYS[] = {GameApp::WAIT_NETWORK_KEY, Doc::WAIT_HIGH_SCORES_KEY};

// The note's text box on the virtual screen: the message box at (250, 250), its text at (24, 22)
// 476 wide (lua/MessageBox.lua), down to the same margin above the box's bottom at 230.
constexpr int TEXT_LEFT = 250 + 24, TEXT_TOP = 250 + 22, TEXT_RIGHT = 250 + 500,
              TEXT_BOTTOM = 250 + 208;

// Virtual points of the lobby around the note's box, out to the screen's right and bottom edges.
const std::vector<std::pair<int, int>> VEILED_POINTS = {{50, 50},   {500, 150}, {900, 150},
                                                        {500, 700}, {1020, 80}, {440, 764}};

// The game's own configuration, then a player's that names the smaller display while the options
// keep theirs.
struct NoteConfig
{
    const char* suffix;
    const char* lines;
};
const NoteConfig NOTE_CONFIGS[] = {
    {"", ""}, {"-cfg800", "renderer.width = \"800\"\nrenderer.height = \"600\"\n"}};

class WaitNoteShotTest : public ShotFixture
{
protected:
    void TearDown() override
    {
        root.reset();
        PFontObjMgr::DefaultCharset = 0;
        Stop();
    }

    // The pixels of the virtual rectangle, as the display shows them, that are as light as the
    // note's letters (the box's own browns are far darker).
    static int LightPixelsIn(const rendershot::Picture& picture, float scale)
    {
        int light = 0;
        for (auto y = static_cast<uint32_t>(TEXT_TOP * scale);
             y < static_cast<uint32_t>(TEXT_BOTTOM * scale); ++y)
        {
            for (auto x = static_cast<uint32_t>(TEXT_LEFT * scale);
                 x < static_cast<uint32_t>(TEXT_RIGHT * scale); ++x)
            {
                const uint32_t p = picture.At(x, y);
                light += std::min({p >> 16 & 0xffu, p >> 8 & 0xffu, p & 0xffu}) > 0xa0u ? 1 : 0;
            }
        }
        return light;
    }

    std::unique_ptr<PWindowMgr> root;
    UserFolder user;
    BareApp app;
};

// A player's configuration naming another size changes nothing: the veil covers the whole
// window the options chose.
TEST_F(WaitNoteShotTest, TheNoteOfEachWaitShowsOverTheLobbyInEveryLanguageAtBothSizes)
{
    for (const NoteLanguage& language : NOTE_LANGUAGES)
    {
        for (const NoteDisplay& display : NOTE_DISPLAYS)
        {
            for (const NoteConfig& config : NOTE_CONFIGS)
            {
                root.reset();
                if (renderer != nullptr)
                {
                    Stop();
                }
                if (!Start({"Preload.paq", "Selvan.paq"}, display.width, display.height))
                {
                    GTEST_SKIP() << "the game's archives are not built";
                }
                AddConfigLines(config.lines);
                PControl::mLangMgr.Destroy();
                PControl::mLangMgr.SetCurrentLang(PControl::mLangMgr.AddLangFile(language.file));
                PFontObjMgr::DefaultCharset = language.charset;
                root = std::make_unique<PWindowMgr>();
                AITestGame game(3);
                JoiningLobby lobby(root.get(), game.doc, language.codePage);
                PRenderSystem& system = renderer->System();
                system.Clear(PRGBA::DARKGRAY);
                system.BeginScene();
                root->Render();
                system.EndScene();
                const rendershot::Picture bare = renderer->Read();
                WaitNote note(WAIT_KEYS[0]);
                for (const char* key : WAIT_KEYS)
                {
                    const std::string name = std::string("wait-") + key + "-" + language.code +
                                             "-" + std::to_string(display.width) + "x" +
                                             std::to_string(display.height) + config.suffix +
                                             ".png";
                    SCOPED_TRACE(name);
                    system.Clear(PRGBA::DARKGRAY);
                    system.BeginScene();
                    root->Render();
                    note.Render(key);
                    system.EndScene();
                    const rendershot::Picture picture = Write(name);
                    EXPECT_GT(LightPixelsIn(picture, system.GetScale().x), 0)
                        << "the note's text is drawn";
                    ExpectVeiled(bare, picture, WaitNote::VEIL_ALPHA, VEILED_POINTS);
                }
            }
        }
    }
}
} // namespace
