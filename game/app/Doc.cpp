#include "game/app/Doc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "Core/PAnimation.h"
#include "Core/PControl.h"
#include "Core/PCore.h"
#include "Core/PException.h"
#include "Core/PInput.h"
#include "Core/PRenderSystem.h"
#include "Core/PTools.h"
#include "Core/PVFS.h"
#include "Core/PWin32App.h"
#include "Core/PWindowMgr.h"
#include "game/app/AppHelpers.h"
#include "game/net/NetHost.h"
#include "game/rules/Game.h"
#include "game/rules/SavedGame.h"
#include "mfc/MfcException.h"
#include "mfc/MfcFile.h"
#include "mfc/MfcMemFile.h"
#include "win32/Win32Shell.h"

namespace
{
Doc* gDocument = nullptr;
DocHost* gHost = nullptr;
Doc::LostGameScreen gLostGameScreen = nullptr;

constexpr const char* USER_FOLDER = "selvan";
constexpr const char* PLANT_SOUND = "sound/plant.wav";

// The windows in which computer seats move and Shift holds them back.
constexpr const char* BOARD_WINDOWS[] = {"SelvanBoard", "Menu3D", "TutorialDlg"};

int32_t SeatIndex(const Game& game, const Player* player)
{
    return player != nullptr ? ListIndexOf(game.players, player) : -1;
}

// The active window of the root window manager, when the application runs one.
PControl* FocusWindow()
{
    if (QelLibApp::gWin32App == nullptr || QelLibApp::gWin32App->GetWindowMgr() == nullptr)
    {
        return nullptr;
    }
    return QelLibApp::gWin32App->GetWindowMgr()->GetFocus();
}

// The board screen under the root, when one shows, as the views that follow the local seat.
LocalSeatViews* BoardSeatViews()
{
    if (QelLibApp::gWin32App == nullptr || QelLibApp::gWin32App->GetWindowMgr() == nullptr)
    {
        return nullptr;
    }
    PWindowMgr* const root = QelLibApp::gWin32App->GetWindowMgr();
    for (const char* name : {BOARD_WINDOWS[0], BOARD_WINDOWS[1]})
    {
        if (auto* const views = dynamic_cast<LocalSeatViews*>(root->GetDescendant(name)))
        {
            return views;
        }
    }
    return nullptr;
}

bool IsBoardWindow(const PControl* window)
{
    if (window == nullptr)
    {
        return false;
    }
    for (const char* name : BOARD_WINDOWS)
    {
        if (window->GetName() == name)
        {
            return true;
        }
    }
    return false;
}

// The engine's services, only while the engine runs: a headless document creates nothing.
PAnimationMgr* Animations()
{
    return PCore::singleton != nullptr ? PCore::singleton->GetAnimationMgr() : nullptr;
}

bool ShiftHeld()
{
    if (PCore::singleton == nullptr || PCore::singleton->GetInput() == nullptr)
    {
        return false;
    }
    PIKeybDevice* const keyboard = PCore::singleton->GetInput()->GetKeybDevice();
    return keyboard != nullptr &&
           (keyboard->KeyDown(PInput::KEY_LSHIFT) || keyboard->KeyDown(PInput::KEY_RSHIFT));
}

bool CanExtraGoodBeTaken(const Game& game)
{
    for (int32_t good = 0; good < GOOD_COUNT; ++good)
    {
        if (game.CanTakeExtraGood(good))
        {
            return true;
        }
    }
    return false;
}
} // namespace

void TextLineList::DeleteAll()
{
    while (!IsEmpty())
    {
        delete RemoveHead();
    }
}

Doc::Doc()
{
    HighScores.Load(UserFilePath(HIGH_SCORE_FILE, false));
    m_storedOptions = *GetOptions();
    for (int& good : m_selectedGood)
    {
        good = -1;
    }
    m_game = new Game;
    m_ownGame = m_game;
    if (gDocument == nullptr)
    {
        gDocument = this;
        SetAIDocument(this);
    }
}

Doc::~Doc()
{
    HighScores.Clear();
    if (gDocument == this)
    {
        gDocument = nullptr;
        SetAIDocument(nullptr);
    }
    delete m_ownGame;
}

void Doc::SetHost(DocHost* host)
{
    gHost = host;
}

DocHost* Doc::GetHost()
{
    return gHost;
}

void Doc::SetLostGameScreen(LostGameScreen open)
{
    gLostGameScreen = open;
}

void Doc::PlantAt(int slot, bool mayEndTurn)
{
    if (!m_game->CanTakePlantation(slot) || !m_game->TakePlantation(slot))
    {
        return;
    }
    const Player* const current = m_game->currentPlayer;
    if (current != nullptr && current->GetSeatType() == SeatLocalHuman && SelectedIsland == -1 &&
        gHost != nullptr)
    {
        gHost->PlaySound(PLANT_SOUND);
    }
    if (mayEndTurn && !m_game->forestChoicePending && !m_game->CanUseGuesthouse(current))
    {
        ResetAiDelay();
    }
}

void Doc::OnFrame(float dt)
{
    Game& game = *m_game;
    m_leftToPersonAt.reset();
    // The application ends a lost game at its next frame; until then nothing moves or goes out.
    if (SessionLost)
    {
        return;
    }
    // Only animations that end hold the turn back: the endless cursor trail never would let go.
    PAnimationMgr* const animations = Animations();
    if (!game.plantationEvents.IsEmpty() ||
        (animations != nullptr && animations->GetEndingQty() != 0))
    {
        SendChangedState();
        return;
    }
    if (game.awaitingGoAhead)
    {
        m_leftToPersonAt = game.changeCounter;
        return;
    }
    const int32_t currentSeat = SeatIndex(game, game.currentPlayer);
    if (!HasGameChanged())
    {
        GamePlayer = currentSeat;
        if (game.currentPlayer != nullptr && game.currentPlayer->GetSeatType() == SeatLocalHuman &&
            MainPlayer != currentSeat)
        {
            MainPlayer = currentSeat;
            if (LocalSeatViews* const views = BoardSeatViews())
            {
                views->FollowMainPlayer();
            }
        }
    }
    if (m_aiDelay > 0)
    {
        // The move that started the delay goes to the other computers now, in the frame it was
        // made, rather than with the end of the turn.
        if (CountDownDelay(dt))
        {
            SendChangedState();
        }
        return;
    }
    const bool waitForGoAhead = WantsGoAhead();
    if (PlayAutoMove(waitForGoAhead))
    {
        SendChangedState();
        return;
    }
    // Nothing below moves a person's turn on: only his own move does.
    if (game.currentPlayer != nullptr && game.currentPlayer->GetSeatType() == SeatLocalHuman)
    {
        m_leftToPersonAt = game.changeCounter;
    }
    if (game.currentPlayer != nullptr && IsBoardWindow(FocusWindow()))
    {
        BotLock = ShiftHeld();
        if (!BotLock)
        {
            PlayComputerTurn(waitForGoAhead);
        }
        SendChangedState();
    }
    if (m_game->gameOver)
    {
        GamePlayer = -1;
    }
}

void Doc::SendChangedState()
{
    if (gHost != nullptr &&
        gHost->GetLastSyncCounter() != static_cast<int32_t>(m_game->changeCounter))
    {
        gHost->SendGameState();
    }
}

bool Doc::OwnsCurrentSeat() const
{
    // A remote seat's turn is its own computer's to end: the delay and the automatic moves act
    // only for the seats this computer plays.
    const Player* const current = m_game->currentPlayer;
    return current != nullptr && current->GetSeatType() != SeatRemoteHuman &&
           current->GetSeatType() != SeatFree;
}

bool Doc::WantsGoAhead() const
{
    return GetOptions()->requireGo != 0 && (gHost == nullptr || !gHost->HasTutorialStep()) &&
           (gHost == nullptr || !gHost->IsNetworkActive());
}

bool Doc::CountDownDelay(float dt)
{
    if (!OwnsCurrentSeat())
    {
        m_aiDelay = 0;
        return false;
    }
    // Whole milliseconds, towards zero; a delay that lands on 0 has still run out.
    m_aiDelay = static_cast<int>(std::trunc(static_cast<float>(m_aiDelay) - dt));
    if (m_aiDelay == 0)
    {
        m_aiDelay = -1;
    }
    if (m_aiDelay < 0)
    {
        m_game->EndTurn();
        m_aiDelay = 0;
        GuesthouseMode = false;
    }
    return true;
}

bool Doc::PlayAutoMove(bool waitForGoAhead)
{
    Game& game = *m_game;
    if (!OwnsCurrentSeat() || !game.TryAutoMove())
    {
        return false;
    }
    ResetAiDelay();
    if (game.autoPlacedForAi)
    {
        if (waitForGoAhead)
        {
            game.awaitingGoAhead = 1;
        }
        game.autoPlacedForAi = 0;
        SelectedOpponent = SeatIndex(game, game.currentPlayer);
    }
    return true;
}

bool Doc::PlayComputerTurn(bool waitForGoAhead)
{
    const Player* const current = m_game->currentPlayer;
    if (current == nullptr || !IsAiPlayerType(current->GetSeatType()))
    {
        return false;
    }
    const int32_t mover = SeatIndex(*m_game, current);
    SelectedOpponent = mover;
    const CPickParameters& picks = LevelPickParameters[current->GetSeatType()];
    // A fault in the computer player's thinking must not end the program or stop the game: it is
    // reported, and the seat makes the simplest move the rules allow. A look-ahead has handed the
    // live game back by the time the exception arrives here.
    std::string fault;
    bool failed = true;
    try
    {
        ai.TakeTurn(picks.p1, picks.p2, picks.p3);
        failed = false;
    }
    catch (const std::exception& e)
    {
        fault = e.what();
    }
    catch (const PException& e)
    {
        fault = static_cast<const char*>(e.GetMessage());
    }
    if (failed)
    {
        std::fprintf(stderr,
                     "Selvan: the computer player of seat %d failed (%s) and makes the simplest "
                     "move\n",
                     mover, fault.c_str());
        m_game->PlaySimplestMove();
    }
    // The turn is the live game's: a look-ahead has handed it back by now.
    if (waitForGoAhead && SeatIndex(*m_game, m_game->currentPlayer) != mover)
    {
        if (!m_game->skipGoAhead)
        {
            m_game->awaitingGoAhead = 1;
        }
        m_game->skipGoAhead = 0;
    }
    return true;
}

bool Doc::WaitsForPerson() const
{
    return m_leftToPersonAt == m_game->changeCounter;
}

void Doc::MarkGameSeen()
{
    m_lastSeenCounter = m_game->changeCounter;
}

bool Doc::HasGameChanged() const
{
    // The counters are compared as the difference of two unsigned counts, so a counter that
    // passes the largest signed value still reads as newer.
    return static_cast<int32_t>(m_game->changeCounter - m_lastSeenCounter) > 0;
}

void Doc::ResetAiDelay()
{
    m_aiDelay = GetOptions()->aiDelay;
}

CString Doc::GetHint(const Player* player)
{
    const Game& game = *m_game;
    if (game.awaitingGoAhead)
    {
        return GetLocalizedText("Hint.RequireGo");
    }
    if (player == nullptr || (!PControl::DebugMode && player->IsAi()))
    {
        return CString();
    }
    if (player->doubloons < 0)
    {
        return GetLocalizedText("Hint.SellStuff");
    }
    if (game.phase == -1 && !game.gameOver)
    {
        return GetLocalizedText("Hint.SelectPhase");
    }
    const bool gh = game.CanUseGuesthouse(player) != 0;
    const char* key = nullptr;
    switch (game.phase)
    {
    case RoleSettler:
    {
        // A hint names only what the seat can do now: the Hacienda while it can draw, the offer
        // while it holds a tile for the seat, else the pass that ends the turn.
        const bool settle = game.CanSettle() != 0;
        const bool take = game.CanTakeAnyPlantation() != 0;
        const bool hacienda = game.CanUseHacienda() != 0 && settle;
        const bool forest = game.forestChoicePending != 0;
        if (hacienda && take)
        {
            key = gh ? "Hint.SettlerHacPlantGH" : "Hint.SettlerHacPlant";
        }
        else if (hacienda)
        {
            key = gh ? "Hint.SettlerHacGH" : "Hint.SettlerHac";
        }
        else if (take && forest)
        {
            key = gh ? "Hint.SettlerPlantForestGH" : "Hint.SettlerPlantForest";
        }
        else if (take && gh)
        {
            key = "Hint.SettlerPlantGH";
        }
        else if (forest)
        {
            key = gh ? "Hint.SettlerForestGH" : "Hint.SettlerForest";
        }
        else if (take)
        {
            key = "Hint.SettlerPlant";
        }
        else if (gh)
        {
            key = "Hint.Guesthouse";
        }
        else if (settle)
        {
            key = "Hint.SettlerPass";
        }
        break;
    }
    case RoleMayor:
        key = "Hint.Mayor";
        break;
    case RoleBuilder:
        if (game.CanBuildAny())
        {
            key = gh ? "Hint.BuilderGH" : "Hint.Builder";
        }
        else if (gh)
        {
            key = "Hint.Guesthouse";
        }
        break;
    case RoleCraftsman:
        if (gh && SeatIndex(game, game.currentPlayer) == game.roleChooser &&
            !game.guesthouseRound && CanExtraGoodBeTaken(game))
        {
            key = "Hint.ChooseExtraGoodGH";
        }
        else
        {
            key = gh ? "Hint.Guesthouse" : "Hint.ChooseExtraGood";
        }
        break;
    case RoleTrader:
        if (game.CanTrade() && gh)
        {
            key = "Hint.ChooseTradeGoodGH";
        }
        else
        {
            key = gh ? "Hint.Guesthouse" : "Hint.ChooseTradeGood";
        }
        break;
    case RoleCaptain:
        if (game.storageStep && game.MustDiscard(player))
        {
            key = gh ? "Hint.ChooseRotGoodGH" : "Hint.ChooseRotGood";
        }
        else if (!game.storageStep && game.CanShipAny(player))
        {
            key = gh ? "Hint.ChooseLoadGoodGH" : "Hint.ChooseLoadGood";
        }
        else if (gh)
        {
            key = "Hint.Guesthouse";
        }
        break;
    default:
        break;
    }
    return key != nullptr ? GetLocalizedText(key) : CString();
}

int Doc::LoadGame(const char* path)
{
    // The new game loads beside the current one, which stays whole (its log history too) until
    // the new one has loaded.
    auto loaded = std::make_unique<Game>();
    try
    {
        PVFSMgr* const vfs = PCore::singleton != nullptr ? PCore::singleton->GetVFSMgr() : nullptr;
        PArchiveBase* const archive = vfs != nullptr ? vfs->Find(path) : nullptr;
        if (archive != nullptr)
        {
            uint8_t* buffer = nullptr;
            uint32_t size = 0;
            archive->GetBuffer(path, &buffer, &size);
            if (buffer == nullptr)
            {
                return 0;
            }
            // The archive keeps its bytes: the file only reads them.
            CMemFile file(static_cast<const BYTE*>(buffer), size);
            ReadSavedGame(*loaded, file);
        }
        else
        {
            CFile file(UserFilePath(path, false), CFile::modeRead);
            ReadSavedGame(*loaded, file);
        }
    }
    catch (const CException&)
    {
        return 0;
    }
    const bool lookAheadActive = m_game != m_ownGame;
    delete m_ownGame;
    m_ownGame = loaded.release();
    if (!lookAheadActive)
    {
        m_game = m_ownGame;
    }
    ai.ResetTracer();
    SidePanelOpen = false;
    ResetViewSeats();
    return 1;
}

int Doc::SaveGame(const char* path)
{
    const CString fullPath = UserFilePath(path, true);
    // The saves folder is made on first use.
    const char* const slash = std::strrchr(fullPath, '/');
    if (slash != nullptr)
    {
        const CString folder =
            fullPath.Left(static_cast<int>(slash - static_cast<const char*>(fullPath)));
        CreateDirectoryA(folder, nullptr);
    }
    try
    {
        CFile file(fullPath, CFile::modeCreate | CFile::modeWrite);
        WriteSavedGame(*m_game, file);
        file.Close();
        return 1;
    }
    catch (const CException&)
    {
        return 0;
    }
}

int Doc::StartGame(int32_t edition)
{
    ai.ResetTracer();
    SessionLost = false;
    SidePanelOpen = false;
    const int result = m_game->Start(edition);
    ResetViewSeats();
    return result;
}

void Doc::ResetViewSeats()
{
    const int32_t seats = m_game->playerCount;
    int32_t local = -1;
    for (int32_t seat = 0; seat < seats && local < 0; ++seat)
    {
        const Player* const player = m_game->GetPlayer(seat);
        if (player != nullptr && player->GetSeatType() == SeatLocalHuman)
        {
            local = seat;
        }
    }
    MainPlayer = local >= 0 ? local : 0;
    GamePlayer = SeatIndex(*m_game, m_game->currentPlayer);
    SelectedOpponent = -1;
    SelectedIsland = -1;
    for (int& good : m_selectedGood)
    {
        good = -1;
    }
}

void Doc::EndLostGame()
{
    if (!SessionLost || (m_game->started == 0 && m_game->draftLayout == 0))
    {
        return;
    }
    PWindowMgr* const root =
        QelLibApp::gWin32App != nullptr ? QelLibApp::gWin32App->GetWindowMgr() : nullptr;
    if (gLostGameScreen != nullptr && root != nullptr)
    {
        gLostGameScreen(root);
    }
    OnSessionLost();
}

void Doc::OnSessionLost()
{
    if (gHost != nullptr)
    {
        gHost->CloseNetwork();
    }
    ShowMessageBox("SessionLost", "SessionLost", false, false, 0);
    SessionLost = false;
    MainPlayer = 0;
    m_game->ClearPlantationEvents();
    m_game->Reset();
    SidePanelOpen = false;
}

int Doc::SaveHighScores()
{
    const auto showWaiting = []
    {
        if (gHost != nullptr)
        {
            gHost->ShowWaiting(WAIT_HIGH_SCORES_KEY);
        }
    };
    if (HighScores.Save(UserFilePath(HIGH_SCORE_FILE, true), HighScoreTable::LOCK_WAIT,
                        showWaiting) == 0)
    {
        return 0;
    }
    m_storedOptions = *GetOptions();
    return 1;
}

void Doc::ShowStoredNames()
{
    HighScores.ShowNames();
    // The file holds the names as it did: only how they are shown changed.
    m_storedOptions = *GetOptions();
}

int Doc::SaveUnwritten()
{
    return *GetOptions() == m_storedOptions && !HighScores.HasUnwrittenResults() ? 1
                                                                                 : SaveHighScores();
}

bool Doc::SaveHighScoresOrTell(const char* failedKey)
{
    if (SaveHighScores() != 0)
    {
        return true;
    }
    ShowFailureNote(failedKey);
    return false;
}

CString Doc::GetLogWindowText(int first, int count, PControl* control)
{
    const int lines = m_game->logLines.GetCount();
    if (first + count > lines)
    {
        first = lines - count;
    }
    if (first < 0)
    {
        first = 0;
    }
    CString text = m_game->GetLogText(first, count);
    if (control == nullptr || text.IsEmpty())
    {
        return text;
    }
    // Wrapped at the view's width on the device, as every other text.
    const PString shown =
        PControl::LastWrappedLines(control->GetFontDesc(), text, control->GetRect().GetWidth(),
                                   count > 0 ? static_cast<uint32_t>(count) : 0);
    return static_cast<const char*>(shown);
}

CString Doc::GetChatText(int count, int first)
{
    const int lines = ChatLines.GetCount();
    if (first == -1)
    {
        first = std::max(0, lines - count);
    }
    else if (first < -1)
    {
        first = 0;
    }
    CString text;
    int index = 0;
    for (POSITION pos = ChatLines.GetHeadPosition(); pos != nullptr; ++index)
    {
        const CString* const line = ChatLines.GetNext(pos);
        if (index > first + count)
        {
            break;
        }
        if (index >= first)
        {
            text += *line;
            text += "\n";
        }
    }
    return text;
}

void Doc::AddChatLine(const char* text)
{
    ChatLines.AddTail(new CString(text));
    // Lines typed here and lines received alike: a long session never grows the list further.
    while (ChatLines.GetCount() > NetHost::CHAT_HISTORY_LINES)
    {
        delete ChatLines.RemoveHead();
    }
}

int Doc::GetSelectedGood(int seat) const
{
    return seat >= 0 && seat < SEAT_LIMIT ? m_selectedGood[seat] : -1;
}

void Doc::SetSelectedGood(int seat, int good)
{
    if (seat >= 0 && seat < SEAT_LIMIT)
    {
        m_selectedGood[seat] = good;
    }
}

Doc* GetDoc()
{
    return gDocument;
}

CString UserFilePath(const char* relative, bool create)
{
    const std::string folder = PlatUserDataFolder(USER_FOLDER, false);
    if (relative == nullptr || relative[0] == '/' || folder.empty())
    {
        return CString(relative);
    }
    // A folder that cannot be made still names where the file belongs: a write there fails and is
    // reported, where the working folder would take the file and no later start would read it.
    if (create)
    {
        PlatUserDataFolder(USER_FOLDER, true);
    }
    return CString((folder + "/" + relative).c_str());
}
