// The referee of network play: whether a state another computer sends follows from this computer's
// state by the moves of that computer's seat.
#pragma once

#include <cstdint>

class Game;

// None when after is what seat reaches from before by the rules' moves (a short run of them, as
// one frame of play sends them, with the steps the rules take on their own in between), else the
// short text of why not. The tiles that computer drew from the hidden pile cannot be drawn again
// here: a draw is taken as it was made when its tiles came out of the pile. Before is left as it
// was, and after too but for the turn state no sent state carries (whether the seat has made its
// sale), which it takes from the moves that reached it; the generator is not touched.
const char* FindTransitionFault(Game& before, Game& after, int32_t seat);

// A new, caller-owned copy that plays on as game would: the record and the turn state that a
// state sent between computers carries beside it (Clone starts the turn state afresh).
Game* ClonePlaying(Game& game);
