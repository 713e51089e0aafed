// Small services every screen uses: the named text colours and the tool-tip style from the
// configuration, the caption font face, the game-log texts from the language files, localized
// text, the standard message box, default player names, and the tests of whose turn it is and
// whose estate is viewed.
#pragma once

#include <chrono>
#include <cstdint>

#include "Core/PColor.h"
#include "mfc/MfcString.h"

class PConfig;
class PControl;
class PRenderHelper;
class Player;
class Ship;

// The named colours, zero until LoadColorSettings fills them.
extern PRGBA PlayerName;
extern PRGBA PlayerNameHi;
extern PRGBA FileNameBrown;
extern PRGBA PhaseBonus;
extern PRGBA PublicText;
extern PRGBA BuildingText;
extern PRGBA DisabledBuildingText;
extern PRGBA IslandBuildingText;
extern PRGBA ToolTipBorder;
extern PRGBA ToolTipSolid;
extern PRGBA ToolTipText;
extern PRGBA ToolTipTitle;

// The face the screens draw titles and list rows with.
extern CString CaptionFontFace;
inline constexpr const char* CAPTION_FACE = "Bangle";
inline constexpr const char* CAPTION_FACE_CYRILLIC = "Book Antiqua";

// Role card control names, in role order.
extern const char* const RoleKeyNames[8];

// Fills the named colours from their ".color.a/.r/.g/.b" keys (the low 8 bits of each; a missing
// key gives 0) and gives the render helper, when there is one, the tool-tip colours and fonts.
void LoadNamedColors(PConfig& config, PRenderHelper* helper);
// Fills the game log's texts from the current language.
void LoadLogTextsFromLanguage();

// The current language's text of the key; empty while no application exists.
CString GetLocalizedText(const char* key);
// The key's text when its printf conversions are exactly those given ("d" for one %d, "sd" for
// %s then %d), else the built-in text: a translation never decides what the arguments are read as.
CString GetLocalizedFormat(const char* key, const char* conversions, const char* builtIn);
// True when the format's conversions, in order, are the letters of conversions ("%%" counts as
// none); flags, width and precision may be given, but never as "*".
bool FormatHasConversions(const char* format, const char* conversions);

// Opens a message box over the root window: OK alone, or Yes and No; a time-out in milliseconds
// makes it answer "No" by itself. Null without a root window.
class PMessageBox;
PMessageBox* ShowMessageBox(const char* name, const char* textKey, bool yesNo,
                            bool alternativeBackground, uint32_t timeout);
// A note over whatever screen shows now, named by its text key and answered by OK: what could
// not be done ("The game could not be saved.").
PMessageBox* ShowFailureNote(const char* textKey);
// A message box under parent that offers no answer, with the text of the key: the note the program
// draws while it waits on something outside it. Its parent is a layer of its own, not the root
// window, so that the windows stay as they are.
PMessageBox* MakeWaitNote(PControl* parent, const char* name, const char* textKey);

// A human seat's name when none is stored: "Player" in the current language and the seat's number
// (seat 0 is "Player 1").
CString NumberedPlayerName(int seat);

inline constexpr int NAME_KEY_COUNT = 37;
// A localized default name that none of the five seats has: each name key is tried once from a
// random start, then the first name with a number.
CString MakeDefaultPlayerName(const CString (&seatNames)[5]);

bool FileExists(const char* path);

// A temporary file of ours this old was left by a copy of the program that ended while writing
// it: writing a file of the player's takes well under a second, so no copy still running is at it.
inline constexpr auto STALE_TEMPORARY_AGE = std::chrono::minutes(10);
// Removes what copies of the program that ended while writing left in the folder: the plain files
// (no folders, pipes or links, nothing reached through a link) that bear a staged file's name
// (crt::IsStagingName) and are older than STALE_TEMPORARY_AGE, so that a file another copy writes
// right now is left alone.
void RemoveStaleStagedFiles(const char* folder);
// The player is the current player and a local human.
bool IsLocalTurn(const Player* player);
// The seat whose island is open, else the current player.
Player* GetViewedPlayer();
// 0..7, or -1.
int RoleIndexFromKey(const char* key);
// "Ship1" to "Ship3": the cargo ship, its index stored when index is not null; else null.
Ship* ShipIndexFromName(const char* name, int* index);
