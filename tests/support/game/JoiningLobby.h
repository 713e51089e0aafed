// The lobby of a player joining a network game, without a network: the screen in join mode has
// started its search, which is never pumped, so the games it finds are the ones given to Find and
// the seats are what the test writes into the computer's table. A test program that includes this
// links qel_netmatch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Core/PEvent.h"
#include "game/app/Doc.h"
#include "game/net/SeatTable.h"
#include "game/rules/NameCodePage.h"
#include "game/screens/newgame/MenuNew.h"
#include "netmatch/NetMatch.h"
#include "support/net/FoundHost.h"

class JoiningLobby
{
public:
    // The screen over parent, its names in the code page.
    JoiningLobby(PControl* parent, Doc& doc, uint32_t codePage)
    {
        computer.seats.SetOwnCodePage(codePage);
        screen = new MenuNew(parent, computer.play, doc);
        Press("GameTypeArrow");
        Press("GameTypeArrow");
        screen->GetDescendant("ServerIP")->SetText("127.0.0.1");
        screen->UpdateState();
        Press("Start");
    }
    ~JoiningLobby() { delete screen; }
    JoiningLobby(const JoiningLobby&) = delete;
    JoiningLobby& operator=(const JoiningLobby&) = delete;

    // The action of a control of the screen, then the screen's refresh.
    void Press(const char* source)
    {
        PActionEvent event(AE_ACTION_PERFORMED, nullptr, 0);
        event.SetSrcName(source);
        screen->ActionPerformed(&event);
        screen->UpdateState();
    }

    // The games found, named by their hosts, in this order: the screen shows the first.
    void Find(const std::vector<StoredName>& hosts)
    {
        for (size_t host = 0; host < hosts.size(); ++host)
        {
            const std::u32string letters = NameCharacters(hosts[host]);
            AnswerSearch(computer.session, static_cast<uint32_t>(host + 1),
                         std::wstring(letters.begin(), letters.end()));
        }
        screen->OnLoop(0.0f);
    }

    // The host's table as a joined player sees it: this computer's player in the first seat, the
    // others joined from other computers, as many as there are names.
    void Seat(const std::vector<std::string>& names)
    {
        for (int seat = 0; seat < SeatTable::SEAT_COUNT && static_cast<size_t>(seat) < names.size();
             ++seat)
        {
            computer.seats[seat].name = names[static_cast<size_t>(seat)].c_str();
            computer.seats[seat].SetSeatType(seat == 0 ? SeatLocalHuman : SeatRemoteHuman);
        }
        screen->UpdateState();
    }

    // Declared first: the screen keeps its network play.
    netmatch::Computer computer;
    MenuNew* screen = nullptr;
};
