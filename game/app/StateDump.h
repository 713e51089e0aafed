// A plain-text picture of the running game for tests that drive the real program from outside:
// they ask for it (SIGUSR1 while SELVAN_STATE_DUMP names a file) and read seats, phase and round
// without reaching into the program's memory.
#pragma once

#include <functional>
#include <string>

class Game;
class Lobby;
class AppTutorial;
class Doc;
class PControl;
class SeatTable;

// One "key=value" per line: the screen, the game's flags and counters, then one line per seat;
// with a lobby seat table, the kind of each of its seats ("lobby.seatN.type"); with the role
// tutorial, its role (empty while none runs), its step index and whether the next message is
// pending ("tutorial.role", "tutorial.step", "tutorial.pending").
std::string FormatStateDump(const Game& game, const char* screen, const SeatTable* lobby = nullptr,
                            const AppTutorial* tutorial = nullptr);

// The games a lobby's search found: whether the search still runs or its answers are still to be
// taken ("lobby.searching"), how many it found ("lobby.foundCount"), the place of the one chosen
// to join ("lobby.foundIndex") and its name ("lobby.found", empty while none is known).
std::string FormatFoundGames(const Lobby& lobby);

// What was typed, in UTF-8 read from the code page of the texts (so that a test reads the letters
// whatever the language): the text of every edit box shown below the screen, under its name
// preceded by the names of the controls between it and the screen ("edit.Name1",
// "edit.PanelConsole.Chat"), and the newest line of the document's chat ("chat.last", empty while
// there is none).
std::string FormatTypedTexts(PControl* screen, const Doc& doc, uint32_t codePage);

// Arms the request: from now on SIGUSR1 asks for a dump. Nothing happens unless the environment
// variable SELVAN_STATE_DUMP names the file to write.
void ArmStateDumpRequest();
// Writes the dump when one was asked for since the last call (a new file in place of the old, so
// a reader never sees half of one), followed by the lines that more gives, when it is set (asked
// only then). The main loop calls it once a frame.
void WriteRequestedStateDump(const Game& game, const char* screen, const SeatTable* lobby,
                             const AppTutorial* tutorial = nullptr,
                             const std::function<std::string()>& more = nullptr);
