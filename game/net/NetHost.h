// What network play needs of the application and its document. The application implements it,
// so the network code never depends on the application above it.
#pragma once

#include <cstdint>

class CString;
class Game;

class NetHost
{
public:
    // The document's current game, none while there is none.
    virtual Game* GetNetGame() = 0;
    // Appends a received chat line to the document's chat history, which keeps the last
    // CHAT_HISTORY_LINES lines of every source.
    virtual void AddChatLine(const CString& line) = 0;
    // The document's session-lost flag; its frame step and the lobby act on it.
    virtual void SetSessionLost() = 0;
    // A player left the finished game, which stays on this computer: its player is told who
    // (the seat's name as this computer shows it).
    virtual void TellPlayerLeft(const CString& name) = 0;
    // The host left the finished game: it stays on this client, but nothing more is sent.
    virtual void TellHostLeft() = 0;
    // The document's local seat (MainPlayer).
    virtual void SetMainPlayer(int32_t seat) = 0;
    // Saves the high scores and the options (the lobby has put the server address there).
    virtual void SaveOptions() = 0;
    // The name a seat gets when the name a peer asked for has nothing a name may hold.
    virtual CString DefaultSeatName(int seat) = 0;

    static constexpr int CHAT_HISTORY_LINES = 500;

protected:
    ~NetHost() = default;
};
