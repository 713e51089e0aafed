// Every call the application makes into the network session, kept together.
#include "game/app/GameApp.h"

#include "game/rules/Game.h"

bool GameApp::IsNetworkActive() const
{
    return false;
}

void GameApp::PumpNetwork() {}

PString GameApp::NetworkRoleText() const
{
    return PString("CONNECTED");
}

void GameApp::SendGameState()
{
    if (!IsNetworkActive())
    {
        return;
    }
    m_lastSyncCounter = static_cast<int32_t>(m_doc.GetGame()->changeCounter);
}

void GameApp::CloseNetwork()
{
    m_doc.SessionLost = false;
}
