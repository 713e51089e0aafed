// What the host's and the client's sides of network play share: a state's number and the log
// entries a state carries.
#pragma once

#include <cstdint>
#include <vector>

#include "win32/Win32Types.h"

class Game;
class LogEntry;

// A state's packet begins with its number.
constexpr DWORD NET_SEQUENCE_BYTES = 4;

// The number before sequence, counted around the 32-bit wrap.
int32_t NetSequenceBefore(int32_t sequence);
// The log entries the game has written since its last state went out, oldest first.
std::vector<LogEntry*> NetPendingEntries(const Game& game);
// Takes each entry, with its line, out of the game's log.
void NetRemoveFromLog(Game& game, const std::vector<LogEntry*>& entries);
