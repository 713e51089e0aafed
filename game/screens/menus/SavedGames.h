// The saved games: one file per game in the folder "save/" of the player's data folder, named by
// the player. The names a player types become file names, so each one is checked to name a plain
// file inside that folder before it is used; a save is written beside the old one and then put in
// its place, so a failed save never costs the player the game saved before under that name.
#pragma once

#include <cstddef>

#include "game/app/Doc.h"
#include "mfc/MfcString.h"

inline constexpr const char* SAVE_FOLDER = "save/";
// Longer names would not fit the list's rows and reach the file systems' limits.
inline constexpr size_t MAX_SAVE_NAME_LENGTH = 64;
// The language key of the note shown for a name that cannot be a save's name.
inline constexpr const char* SAVE_NAME_INVALID_KEY = "SaveNameInvalid";

// Appends the names of the saves that can be read (IsReadableSave), sorted without regard to
// letter case, and returns their number. The saves folder is made when missing.
int ListSavedGames(TextLineList& names);

// Whether the name may name a save: not empty, at most MAX_SAVE_NAME_LENGTH bytes, no "/", "\",
// ":" or control character, not starting with "." and holding no "..", and not a device name of
// the other platforms ("CON", "NUL", "COM1", ... with or without an extension).
bool IsValidSaveName(const char* name);

// "save/" followed by the name: the path the document reads and writes.
CString SavePath(const char* name);
// Whether the save of that name is there.
bool SaveExists(const char* name);
// Writes the document's game as the save of that name, replacing an older one only once the new
// file is whole. False for an invalid name or a failed write (the old save stays as it was).
bool WriteSave(Doc& doc, const char* name);
// Whether a save of that name is there to be read: a valid name of a plain file (or of a link to
// one) in the saves folder. The list shows exactly these, so every name listed can be loaded,
// saved over and deleted.
bool IsReadableSave(const char* name);
// Loads the save of that name into the document; false for a save that is not readable
// (IsReadableSave) or whose content is damaged (the document keeps its game).
bool ReadSave(Doc& doc, const char* name);
// False for an invalid name or a file that could not be removed.
bool DeleteSave(const char* name);

// The comparison of the list's order: ASCII letters without regard to case, other bytes as they
// are; names that differ only in case keep a fixed order by their bytes.
bool SaveNameLess(const char* a, const char* b);
