// The end of a network game as the host's last move makes it, for the tests of what the computers
// keep of a finished game.
#pragma once

#include "game/rules/Game.h"
#include "netmatch/NetMatch.h"

namespace nettest
{
// The host's last move ends its game at once, the third seat first, and its final state goes out.
inline void EndTheHostsGame(netmatch::Computer& host)
{
    constexpr int32_t WINNER = 2;
    constexpr int32_t WINNING_CHIPS = 30;
    host.game.lastRound = 1;
    host.game.gameOver = 1;
    host.game.GetPlayer(WINNER)->vpChips = WINNING_CHIPS;
    host.game.ComputeFinalScores();
    host.game.MarkChanged();
    host.play.SendGameState();
}
} // namespace nettest
