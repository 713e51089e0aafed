// The referee of network play: whether a state another computer sends follows from this computer's
// state by the moves of that computer's seat.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/rules/GameMoves.h"

class Game;

// The most moves one state may carry: a frame of play sends its state, and a frame holds one
// action of a player (a move and the turn's end after it) or a computer seat's turn (a builder's
// three Black Market sales, the building, a guest for each of the Guesthouse's two places and the
// turn's end).
inline constexpr int32_t REFEREE_MAX_CHAIN = 7;

// One move of a matched run. Tile is the plantation type the move takes or works on as the sender
// saw it (the offer slot taken, the plantation swapped for a forest, given a colonist or a guest or
// relieved of one), -1 where it touches no tile; drew says the move drew from the hidden pile (the
// Hacienda's tile, or the turn's end that turned up the settlers' next offer).
struct RefereeStep
{
    Move move;
    int32_t tile = -1;
    bool drew = false;
};
using RefereeChain = std::vector<RefereeStep>;

// None when after is what seat reaches from before by the rules' moves (a short run of them, as
// one frame of play sends them, with the steps the rules take on their own in between), else the
// short text of why not. A draw is taken as that computer made it when its tiles came out of the
// hidden pile (the host deals its own when it plays the moves again, ReplayChain). Before is left
// as it was, and after too but for the turn state no sent state carries (whether the seat has made
// its sale), which it takes from the moves that reached it; the generator is not touched. On
// success chain, when given, holds the moves matched, in order (none for a state that moves
// nothing).
const char* FindTransitionFault(Game& before, Game& after, int32_t seat,
                                RefereeChain* chain = nullptr);

// Plays the matched moves on game through the rules' doers, so that its own log entries record
// them and its own generator deals every draw. A move after a draw may meet other tiles than the
// sender's: the run stops before the first move the rules refuse or that would take or work
// another tile than the sender chose, and the seat makes that choice again on the tiles dealt.
// Only the seat's moves are played, and only while it acts. Returns the number of moves played.
size_t ReplayChain(Game& game, const RefereeChain& chain, int32_t seat);

// The two games hold the same record and the same turn state (which seats are whose aside).
bool IsSameState(Game& a, Game& b);

// A new, caller-owned copy that plays on as game would: the record and the turn state that a
// state sent between computers carries beside it (Clone starts the turn state afresh).
Game* ClonePlaying(Game& game);
