// What the program shows while it waits on something outside it, in each language at 800 x 600
// and 1024 x 768, written as PNG files for a person to look at: the lobby of a joining player, the
// screen a close of the network leaves from, under the note of each wait. The pictures are
// "wait-<key>-<language>-<width>x<height>.png" in the folder named by QEL_SHOT_DIR (else the
// build's). That every note's text fits its box is measured in data_tests (TextFitTest).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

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

// Virtual points of the lobby around the note's box.
constexpr std::pair<int, int> VEILED_POINTS[] = {{50, 50}, {500, 150}, {900, 150}, {500, 700}};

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

    // Beside the note the screen shows through the veil, once: each colour of the bare screen
    // at the veil's share of its light.
    static void ExpectVeiled(const rendershot::Picture& bare, const rendershot::Picture& veiled,
                             float scale)
    {
        // Off by the rounding of a blend or two.
        constexpr int SLACK = 3;
        const float through = 1.0f - WaitNote::VEIL_ALPHA;
        for (const auto& [x, y] : VEILED_POINTS)
        {
            const auto px = static_cast<uint32_t>(static_cast<float>(x) * scale);
            const auto py = static_cast<uint32_t>(static_cast<float>(y) * scale);
            for (const int shift : {16, 8, 0})
            {
                const auto channel = [&](const rendershot::Picture& picture)
                { return static_cast<int>(picture.At(px, py) >> shift & 0xffu); };
                EXPECT_NEAR(channel(veiled), static_cast<float>(channel(bare)) * through, SLACK)
                    << "at " << x << "," << y;
            }
        }
    }

    std::unique_ptr<PWindowMgr> root;
    UserFolder user;
    BareApp app;
};

TEST_F(WaitNoteShotTest, TheNoteOfEachWaitShowsOverTheLobbyInEveryLanguageAtBothSizes)
{
    for (const NoteLanguage& language : NOTE_LANGUAGES)
    {
        for (const NoteDisplay& display : NOTE_DISPLAYS)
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
                SCOPED_TRACE(std::string(key) + " " + language.code + " " +
                             std::to_string(display.width));
                system.Clear(PRGBA::DARKGRAY);
                system.BeginScene();
                root->Render();
                note.Render(key);
                system.EndScene();
                const rendershot::Picture picture = Write(
                    std::string("wait-") + key + "-" + language.code + "-" +
                    std::to_string(display.width) + "x" + std::to_string(display.height) + ".png");
                EXPECT_GT(LightPixelsIn(picture, system.GetScale().x), 0)
                    << "the note's text is drawn";
                ExpectVeiled(bare, picture, system.GetScale().x);
            }
        }
    }
}
} // namespace
