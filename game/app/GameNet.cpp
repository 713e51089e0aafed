// Every call the application makes into the network session, kept together.
#include "game/app/GameApp.h"

#include <utility>

#include "game/app/AppHelpers.h"
#include "game/rules/Game.h"

namespace
{
// The chat lines that tell of a player leaving a finished game.
constexpr const char* PLAYER_LEFT_KEY = "Chat.PlayerLeft";
constexpr const char* PLAYER_LEFT_TEXT = "%s has left the game.";
constexpr const char* HOST_LEFT_KEY = "Chat.HostLeft";
} // namespace

void GameApp::PumpNetwork()
{
    if (std::exchange(m_optionsSaveAsked, false))
    {
        m_doc.SaveHighScores();
    }
    if (m_session.IsActive() || m_session.IsEnumPending())
    {
        m_session.Pump();
    }
    // Whatever window lies over the board, and before any window's frame could send again.
    m_doc.EndLostGame();
}

PString GameApp::NetworkRoleText() const
{
    return PString(m_session.IsHost() ? "CONNECTED (host)" : "CONNECTED (client)");
}

void GameApp::CloseNetwork()
{
    m_netPlay.CloseNetwork();
    // A session lost before it was closed must not end the next local game at once.
    m_doc.SessionLost = false;
}

int32_t GameApp::GetLastSyncCounter() const
{
    return static_cast<int32_t>(m_netPlay.GetLastSyncCounter());
}

Game* GameApp::GetNetGame()
{
    return m_doc.GetGame();
}

void GameApp::AddChatLine(const CString& line)
{
    m_doc.AddChatLine(line);
}

void GameApp::TellPlayerLeft(const CString& name)
{
    // The translation decides the words, never what the name is read as.
    const CString format = GetLocalizedFormat(PLAYER_LEFT_KEY, "s", PLAYER_LEFT_TEXT);
    CString line;
    line.Format(format, static_cast<const char*>(name));
    m_doc.AddChatLine(line);
}

void GameApp::TellHostLeft()
{
    m_doc.AddChatLine(GetLocalizedText(HOST_LEFT_KEY));
}

CString GameApp::DefaultSeatName(int seat)
{
    return NumberedPlayerName(seat);
}
