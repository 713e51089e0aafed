// The saved-game file, as the document saves and loads games and the tutorial's prepared games are
// written: the game record, its log history, then one byte saying whether the game's results were
// entered into the high scores.
#pragma once

class CFile;
class Game;

// Reads a whole saved game into game; throws a CException on a file that is not one. Saves written
// before the results byte existed end with the log: a finished game among them had its results
// entered, since the results window opens on the frame the game ends, before any save.
void ReadSavedGame(Game& game, CFile& file);
// Writes the game as a saved game, its log cut to the newest MAX_LOG_ENTRIES; throws a CException
// when the file cannot be written, or when ReadSavedGame would refuse what it holds (a state played
// on past the bounds a read state keeps), and then writes nothing.
void WriteSavedGame(Game& game, CFile& file);
