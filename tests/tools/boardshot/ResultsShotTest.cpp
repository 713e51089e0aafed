// A five-seat game whose players have names as long as the name box takes, in each language at
// 800 x 600 and 1024 x 768, written as PNG files for a person to look at: the results window over
// the board at the end (every name stays in its own column), the board, the high scores and the 3D
// screen mid-way, and the lobby of a player who joins that game, its list of games found showing a
// German host's.
// The pictures are "<screen>-<language>-<width>x<height>.png" in the folder named by QEL_SHOT_DIR
// (else the build's).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/PCore.h"
#include "Core/PFont.h"
#include "Core/PMaterial.h"
#include "Core/PMeshMgr.h"
#include "Core/PRenderHelper.h"
#include "Core/PRenderSystem.h"
#include "Core/PScene.h"
#include "Core/PView.h"
#include "Core/PWindowMgr.h"
#include "ShotFixture.h"
#include "game/app/AppHelpers.h"
#include "game/app/StoredNames.h"
#include "game/rules/NameCodePage.h"
#include "game/screens/board/MenuFinish.h"
#include "game/screens/board/SelvanBoard.h"
#include "game/screens/island/Menu3D.h"
#include "game/screens/menus/HighScoresView.h"
#include "tests/support/game/AITestGame.h"
#include "tests/support/game/AppTestSupport.h"
#include "tests/support/game/JoiningLobby.h"

namespace
{
struct ResultsLanguage
{
    const char* code;
    const char* file;
    uint32_t charset;
    uint32_t codePage;
    const char* names[5];
};

// The widest letters, a long real name and two names that differ only at their end.
const ResultsLanguage RESULTS_LANGUAGES[] = {
    {"en",
     "lang_en.txt",
     0,
     NAME_CODE_PAGE_WESTERN,
     {"WWWWWWWWWWWWWWWWWWWWWWWWWWWW",
      "Bj\xF6rn Wei\xDF-M\xFCller-L\xFC"
      "denscheid",
      "Rosalind J\xFCrgen Gr\xF6\xDF"
      "e",
      "Noel Berenice 2", "No\xEBl B\xE9r\xE9nice"}},
    {"de",
     "lang_de.txt",
     0,
     NAME_CODE_PAGE_WESTERN,
     {"Bj\xF6rn Wei\xDF-M\xFCller-L\xFC"
      "densch 1",
      "Bj\xF6rn Wei\xDF-M\xFCller-L\xFC"
      "densch 2",
      "WWWWWWWWWWWWWWWWWWWWWWWWWWW1", "Esteban Nigel O'Neil", "Wilhelmina von Hohenstein"}},
    {"ru",
     "lang_ru.txt",
     CHARSET_CYRILLIC,
     NAME_CODE_PAGE_CYRILLIC,
     {"\xC6\xC6\xC6\xC6\xC6\xC6\xC6\xC6\xC6\xC6\xC6\xC6\xC6\xC6\xC6\xC6\xC6\xC6\xC6\xC6\xC6\xC6\xC6"
      "\xC6\xC6\xC6\xC6\xC6",
      "\xC5\xE2\xE4\xEE\xEA\xE8\xFF \xCA\xEE\xED\xF1\xF2\xE0\xED\xF2\xE8\xED\xEE\xEF\xEE\xEB\xFC"
      "\xF1\xEA\xE0\xFF",
      "\xC5\xE2\xE4\xEE\xEA\xE8\xFF \xCA\xEE\xED\xF1\xF2\xE0\xED\xF2\xE8\xED\xEE\xEF\xEE\xEB\xFC"
      "\xF1\xEA 1",
      "\xC5\xE2\xE4\xEE\xEA\xE8\xFF \xCA\xEE\xED\xF1\xF2\xE0\xED\xF2\xE8\xED\xEE\xEF\xEE\xEB\xFC"
      "\xF1\xEA 2",
      "\xC8\xE3\xEE\xF0\xFC \xA8\xE6\xE8\xEA\xEE\xE2"}},
};

struct ResultsDisplay
{
    uint32_t width;
    uint32_t height;
};
const ResultsDisplay RESULTS_DISPLAYS[] = {{800, 600}, {1024, 768}};

// The game's own configuration, then a player's that names the smaller display while the options
// keep theirs.
struct ResultsConfig
{
    const char* suffix;
    const char* lines;
};
const ResultsConfig RESULTS_CONFIGS[] = {
    {"", ""}, {"-cfg800", "renderer.width = \"800\"\nrenderer.height = \"600\"\n"}};

// Virtual points of the board beside the results window and the message box, out to the screen's
// right and bottom edges (beyond 800 x 600 of it).
const std::vector<std::pair<int, int>> BOARD_VEILED_POINTS = {
    {60, 60}, {1010, 100}, {1010, 700}, {300, 760}};

// The results grid's columns on the virtual screen: the window at (122, 123), the grid at
// (156, 38) in it, columns 113 wide; a name is written in the band above the first figures.
constexpr int COLUMNS_LEFT = 122 + 156;
constexpr int COLUMNS_TOP = 123 + 38;
constexpr int COLUMN_WIDTH = 113;
constexpr int NAME_BAND = 48;

class ResultsShotTest : public ShotFixture
{
protected:
    void TearDown() override
    {
        app.reset();
        root.reset();
        game.reset();
        PCore::GetInstance().GetSceneMgr()->SetRenderSystem(nullptr);
        PFontObjMgr::DefaultCharset = 0;
        CaptionFontFace = CAPTION_FACE;
        Stop();
    }

    // Light pixels (any channel above the window's browns) on the virtual column x, in the
    // virtual rows y1 to y2, as the display shows them.
    static int LightPixelsAt(const rendershot::Picture& picture, float scale, int x, int y1, int y2)
    {
        const auto px = static_cast<uint32_t>(static_cast<float>(x) * scale);
        int light = 0;
        for (auto y = static_cast<uint32_t>(static_cast<float>(y1) * scale);
             y < static_cast<uint32_t>(static_cast<float>(y2) * scale); ++y)
        {
            const uint32_t p = picture.At(px, y);
            light += std::max({p >> 16 & 0xffu, p >> 8 & 0xffu, p & 0xffu}) > 0xa0u ? 1 : 0;
        }
        return light;
    }

    // Starts the display, the program and the language anew, with a five-seat game of the
    // language's names mid-way and an empty screen; false when the archives are not built.
    bool StartIn(const ResultsLanguage& language, const ResultsDisplay& display,
                 std::initializer_list<const char*> packs)
    {
        app.reset();
        root.reset();
        game.reset();
        if (renderer != nullptr)
        {
            PCore::GetInstance().GetSceneMgr()->SetRenderSystem(nullptr);
            Stop();
        }
        if (!Start(packs, display.width, display.height))
        {
            return false;
        }
        app = std::make_unique<BareApp>();
        PControl::mLangMgr.Destroy();
        PControl::mLangMgr.SetCurrentLang(PControl::mLangMgr.AddLangFile(language.file));
        PFontObjMgr::DefaultCharset = language.charset;
        CaptionFontFace =
            language.charset == CHARSET_CYRILLIC ? CAPTION_FACE_CYRILLIC : CAPTION_FACE;
        game = std::make_unique<AITestGame>(5);
        for (int seat = 0; seat < 5; ++seat)
        {
            game->Seat(seat)->name = language.names[seat];
            game->Seat(seat)->vpChips = 3 * seat;
        }
        game->Seat(0)->SetSeatType(SeatLocalHuman);
        game->SetTurn(0, RoleMayor);
        game->doc.MainPlayer = 0;
        root = std::make_unique<PWindowMgr>();
        return true;
    }

    static std::string ShotName(const char* screen, const ResultsLanguage& language,
                                const ResultsDisplay& display)
    {
        return std::string(screen) + "-" + language.code + "-" + std::to_string(display.width) +
               "x" + std::to_string(display.height) + ".png";
    }

    // Draws a few frames of the windows (the board fades in from black once it has been drawn)
    // and reads the picture.
    rendershot::Picture Draw(PWindowMgr& windows)
    {
        PRenderSystem& system = renderer->System();
        for (int frame = 0; frame < 3; ++frame)
        {
            system.Clear(PRGBA::BLACK);
            system.BeginScene();
            windows.Render();
            system.EndScene();
            windows.OnLoop(1000.0f);
        }
        return renderer->Read();
    }
    // The same, written under the name.
    rendershot::Picture Shoot(const std::string& name, PWindowMgr* windows = nullptr)
    {
        Draw(windows != nullptr ? *windows : *root);
        return Write(name);
    }

    std::unique_ptr<AITestGame> game;
    std::unique_ptr<PWindowMgr> root;
    UserFolder user;
    // Made anew for each start, as the program starts: its windows are those a screen opens a
    // message box over.
    std::unique_ptr<BareApp> app;
};

TEST_F(ResultsShotTest, FiveLongNamesStayInTheirColumnsInEveryLanguageAtBothSizes)
{
    for (const ResultsLanguage& language : RESULTS_LANGUAGES)
    {
        for (const ResultsDisplay& display : RESULTS_DISPLAYS)
        {
            if (!StartIn(language, display, {"Preload.paq", "Selvan.paq"}))
            {
                GTEST_SKIP() << "the game's archives are not built";
            }
            game->game->gameOver = 1;
            game->game->ComputeFinalScores();
            new SelvanBoard(root.get());
            new MenuFinish(root.get(), 0);
            const std::string name = ShotName("results", language, display);
            const rendershot::Picture picture = Shoot(name);
            const float scale = static_cast<float>(display.width) / 1024.0f;
            // Where two columns meet, level with the names, nothing of either name is drawn.
            for (int column = 1; column < 5; ++column)
            {
                const int edge = COLUMNS_LEFT + column * COLUMN_WIDTH;
                for (const int x : {edge - 1, edge})
                {
                    EXPECT_EQ(
                        LightPixelsAt(picture, scale, x, COLUMNS_TOP, COLUMNS_TOP + NAME_BAND), 0)
                        << name << ": a name crosses the edge at " << x;
                }
            }
        }
    }
}

// The same names on the board (the seats' panels, the main seat's strip, the log), in the
// high-score list and on the 3D screen's tabs and seat strip, for a person to look at.
TEST_F(ResultsShotTest, TheBoardTheHighScoresAndThe3DScreenShowTheSameLongNames)
{
    for (const ResultsLanguage& language : RESULTS_LANGUAGES)
    {
        for (const ResultsDisplay& display : RESULTS_DISPLAYS)
        {
            if (!StartIn(language, display,
                         {"Preload.paq", "Selvan.paq", "Selvan3D.paq", "Selvan3D-hi.paq"}))
            {
                GTEST_SKIP() << "the game's archives are not built";
            }
            for (int seat = 0; seat < 5; ++seat)
            {
                game->game->AddLogLine(CString(language.names[seat]) + ": " +
                                       CString(language.names[(seat + 1) % 5]));
                game->doc.HighScores.Insert(language.names[seat], 60 - seat, seat + 1, 5, 0);
            }
            game->doc.HighScorePlayers = 5;
            game->doc.SelectedOpponent = 1;
            game->doc.GamePlayer = 2;
            new SelvanBoard(root.get());
            Shoot(ShotName("board", language, display));

            root = std::make_unique<PWindowMgr>();
            new HighScoresView(root.get());
            Shoot(ShotName("highscores", language, display));

            root = std::make_unique<PWindowMgr>();
            PCore& core = PCore::GetInstance();
            core.GetRenderHelper()->SetDefaultView(new PView(0, 0, 1024, 768));
            core.GetSceneMgr()->SetRenderSystem(&renderer->System());
            core.GetMeshMgr()->LoadMeshes("mesh.defs");
            core.GetMaterialMgr()->Load("materials.dat");
            new Menu3D(root.get());
            Shoot(ShotName("menu3d", language, display));
            root.reset();
            core.GetSceneMgr()->SetRenderSystem(nullptr);
        }
    }
}

// Behind the results and behind a message box the whole window darkens, with the game's
// configuration and with a player's that names 800 x 600 while the options choose the display.
TEST_F(ResultsShotTest, TheResultsAndAMessageBoxVeilTheWholeWindowWhateverSizeTheConfigNames)
{
    for (const ResultsLanguage& language : RESULTS_LANGUAGES)
    {
        for (const ResultsDisplay& display : RESULTS_DISPLAYS)
        {
            for (const ResultsConfig& config : RESULTS_CONFIGS)
            {
                if (!StartIn(language, display, {"Preload.paq", "Selvan.paq"}))
                {
                    GTEST_SKIP() << "the game's archives are not built";
                }
                AddConfigLines(config.lines);
                game->game->gameOver = 1;
                game->game->ComputeFinalScores();
                new SelvanBoard(root.get());
                const rendershot::Picture board = Draw(*root);
                new MenuFinish(root.get(), 0);
                std::string name = ShotName("veil-results", language, display);
                name.insert(name.size() - 4, config.suffix);
                SCOPED_TRACE(name);
                ExpectVeiled(board, Shoot(name), PWindowMgr::VEIL_ALPHA, BOARD_VEILED_POINTS);
                root.reset();

                // The board's question whether to quit, over the program's windows as its back
                // button opens it.
                PWindowMgr& windows = *app->GetWindowMgr();
                new SelvanBoard(&windows);
                const rendershot::Picture bare = Draw(windows);
                ShowMessageBox("QuitDlg", "Quit", true, true, 0);
                name = ShotName("veil-quit", language, display);
                name.insert(name.size() - 4, config.suffix);
                SCOPED_TRACE(name);
                ExpectVeiled(bare, Shoot(name, &windows), PWindowMgr::VEIL_ALPHA,
                             BOARD_VEILED_POINTS);
            }
        }
    }
}

// A player joining the game: the seats' names in their locked boxes, and the list of games found
// showing a German host's game, then the next one, each name fitted to its box, for a person to
// look at.
TEST_F(ResultsShotTest, TheLobbyShowsTheLongNamesAndTheGameFound)
{
    for (const ResultsLanguage& language : RESULTS_LANGUAGES)
    {
        for (const ResultsDisplay& display : RESULTS_DISPLAYS)
        {
            if (!StartIn(language, display, {"Preload.paq", "Selvan.paq"}))
            {
                GTEST_SKIP() << "the game's archives are not built";
            }
            JoiningLobby joining(root.get(), game->doc, language.codePage);
            joining.Find({{"Bj\xF6rn Wei\xDF-M\xFCller-L\xFC"
                           "denscheid",
                           NAME_CODE_PAGE_WESTERN},
                          {language.names[0], language.codePage},
                          {language.names[2], language.codePage}});
            joining.Seat(
                std::vector<std::string>(std::begin(language.names), std::end(language.names)));
            Shoot(ShotName("lobby", language, display));
            // The next game found: the language's widest name, cut.
            joining.Press("ServerIPArrow");
            Shoot(ShotName("lobby-next", language, display));
        }
    }
}
} // namespace
