/*
 * Gathers what many screens of the application share: the configured colours, texts in the current
 * language, message boxes, default player names, and lookups from control names to roles and
 * ships. Texts come from the language manager, and where a language may lack a key or carry an
 * unsuitable format, a built-in text takes over. The functions that ask for the document or the
 * window manager return null or false when there is none, so callers have to test the result. The
 * colours and the log's tables are global state, filled by LoadNamedColors and
 * LoadLogTextsFromLanguage, which must run before others read them.
 */
#include "game/app/AppHelpers.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <initializer_list>

#include "Core/PConfig.h"
#include "Core/PControl.h"
#include "Core/PCore.h"
#include "Core/PFont.h"
#include "Core/PMessageBox.h"
#include "Core/PRenderHelper.h"
#include "Core/PWin32App.h"
#include "Core/PWindowMgr.h"
#include "crt/PFileName.h"
#include "crt/PRand.h"
#include "game/app/Doc.h"
#include "game/rules/Game.h"
#include "win32/Win32Shell.h"

// All colours stay zero, alpha included, until LoadNamedColors has run.
PRGBA PlayerName(0.0f, 0.0f, 0.0f, 0.0f);
PRGBA PlayerNameHi(0.0f, 0.0f, 0.0f, 0.0f);
PRGBA FileNameBrown(0.0f, 0.0f, 0.0f, 0.0f);
PRGBA PhaseBonus(0.0f, 0.0f, 0.0f, 0.0f);
PRGBA PublicText(0.0f, 0.0f, 0.0f, 0.0f);
PRGBA BuildingText(0.0f, 0.0f, 0.0f, 0.0f);
PRGBA DisabledBuildingText(0.0f, 0.0f, 0.0f, 0.0f);
PRGBA IslandBuildingText(0.0f, 0.0f, 0.0f, 0.0f);
PRGBA ToolTipBorder(0.0f, 0.0f, 0.0f, 0.0f);
PRGBA ToolTipSolid(0.0f, 0.0f, 0.0f, 0.0f);
PRGBA ToolTipText(0.0f, 0.0f, 0.0f, 0.0f);
PRGBA ToolTipTitle(0.0f, 0.0f, 0.0f, 0.0f);

CString CaptionFontFace(CAPTION_FACE);

// The position is the role index: LoadLogTextsFromLanguage pairs it with RoleNameTable, and
// RoleIndexFromKey returns it.
const char* const RoleKeyNames[8] = {"RoleSettler",     "RoleMayor",      "RoleBuilder",
                                     "RoleCraftsman",   "RoleTrader",     "RoleCaptain",
                                     "RoleProspector1", "RoleProspector2"};

namespace
{
struct NamedColor
{
    const char* name;
    PRGBA* colour;
};

// Ties each configuration name to its global. A new colour needs a line here, or LoadNamedColors
// leaves it at zero.
const NamedColor NAMED_COLORS[] = {
    {"PlayerName", &PlayerName},
    {"PlayerNameHi", &PlayerNameHi},
    {"FileNameBrown", &FileNameBrown},
    {"PhaseBonus", &PhaseBonus},
    {"PublicText", &PublicText},
    {"BuildingText", &BuildingText},
    {"DisabledBuildingText", &DisabledBuildingText},
    {"IslandBuildingText", &IslandBuildingText},
    {"ToolTipBorder", &ToolTipBorder},
    {"ToolTipSolid", &ToolTipSolid},
    {"ToolTipText", &ToolTipText},
    {"ToolTipTitle", &ToolTipTitle},
};

constexpr const char* TOOL_TIP_FACE = "Tahoma";
constexpr uint32_t TOOL_TIP_SIZE = 16;
constexpr const char* MESSAGE_BOX_SCRIPT = "lua/MessageBox.lua";
constexpr const char* MESSAGE_BOX_BACKGROUND = "message_box/tlo_msg_01.png";
constexpr const char* MESSAGE_BOX_BACKGROUND_ALT = "message_box/tlo_msg_02.png";
const PVector2 MESSAGE_BOX_POSITION(250.0f, 250.0f);

const char* const COLOR_CHANNELS[] = {".color.a", ".color.r", ".color.g", ".color.b"};

// Reads a key such as "PlayerName.color.a". A missing key gives 0, and only the low byte is kept,
// so 300 becomes 44.
uint32_t ColorByte(PConfig& config, const char* name, const char* channel)
{
    CString key(name);
    key += channel;
    return config.GetInt(key, 0) & 0xFFu;
}

// True when the configuration sets any channel of the colour.
bool NamesColor(PConfig& config, const char* name)
{
    // Tests for presence and not for value, so a colour explicitly set to black still counts as
    // configured.
    for (const char* channel : COLOR_CHANNELS)
    {
        CString key(name);
        key += channel;
        if (config.IsSet(PString(key)) != 0)
        {
            return true;
        }
    }
    return false;
}

bool NameTaken(const CString (&seatNames)[5], const CString& name)
{
    for (const CString& seat : seatNames)
    {
        if (seat == name)
        {
            return true;
        }
    }
    return false;
}

CString NameOfKey(int number)
{
    CString key;
    // Numbers are padded to two digits: 7 gives the key "Name07".
    key.Format("Name%2.2d", number);
    return GetLocalizedText(key);
}
} // namespace

void LoadNamedColors(PConfig& config, PRenderHelper* helper)
{
    for (const NamedColor& named : NAMED_COLORS)
    {
        // Alpha is the top byte, then blue, green and red at the bottom: a 255, b 0, g 128, r 64
        // pack to 0xFF008040.
        const uint32_t packed = ColorByte(config, named.name, ".color.a") << 24 |
                                ColorByte(config, named.name, ".color.b") << 16 |
                                ColorByte(config, named.name, ".color.g") << 8 |
                                ColorByte(config, named.name, ".color.r");
        *named.colour = PRGBA(packed);
    }
    // The globals are loaded by now, so a call without a render helper is still useful.
    if (helper == nullptr)
    {
        return;
    }
    helper->ToolTipBorderColor = ToolTipBorder;
    helper->ToolTipFillColor = ToolTipSolid;
    helper->ToolTipTextColor = ToolTipText;
    // The render helper's own title colour is black, which nobody reads on the tool tips' dark
    // fill; a configuration that names no title colour has the titles drawn like the text.
    helper->ToolTipTitleColor = NamesColor(config, "ToolTipTitle") ? ToolTipTitle : ToolTipText;
    helper->ToolTipTitleFont = PFontDesc(TOOL_TIP_FACE, TOOL_TIP_SIZE, 1);
    helper->ToolTipTextFont = PFontDesc(TOOL_TIP_FACE, TOOL_TIP_SIZE, 0);
}

namespace
{
// The current language's text of the key, else the fallback (a key the language lacks, or no
// application).
CString LocalizedOr(const CString& key, const char* fallback)
{
    PLang* const language =
        QelLibApp::gWin32App != nullptr ? PControl::mLangMgr.GetCurrent() : nullptr;
    // Asks for the item and not for the text, because a null item is what tells a missing key from
    // a present one and lets the fallback in.
    const PLangItem* const item = language != nullptr ? language->FindItem(key) : nullptr;
    return item != nullptr ? CString(item->text) : CString(fallback);
}
} // namespace

// Copies the texts into the log's global tables. After a change of language the log keeps the
// former texts until this runs again.
void LoadLogTextsFromLanguage()
{
    for (int32_t command = 0; command < LOG_COMMAND_COUNT; ++command)
    {
        LogFormatTable[command] = GetLocalizedText(LogFormatKeys[command]);
    }
    for (int32_t role = 0; role < ROLE_COUNT; ++role)
    {
        LogNameTable.roles[role] = LocalizedOr(RoleKeyNames[role], RoleNameTable[role]);
    }
    for (int32_t good = 0; good < GOOD_COUNT; ++good)
    {
        LogNameTable.goods[good] = LocalizedOr(GoodsNameTable[good], GoodsNameTable[good]);
        // Crop plantations share their index with the goods, so one loop fills both tables; the
        // quarry has no good and follows separately.
        LogNameTable.plantations[good] =
            LocalizedOr(CString("Plantation.") + GoodsNameTable[good], PlantationNameTable[good]);
    }
    LogNameTable.plantations[PlantationQuarry] =
        LocalizedOr("Quarry", PlantationNameTable[PlantationQuarry]);
    for (int32_t building = 0; building < BUILDING_COUNT; ++building)
    {
        LogNameTable.buildings[building] = LocalizedOr(
            CString(BuildingNameTable[building]) + ".LongName", BuildingNameTable[building]);
    }
}

CString GetLocalizedText(const char* key)
{
    if (QelLibApp::gWin32App == nullptr)
    {
        return CString();
    }
    return CString(PControl::mLangMgr.GetText(key));
}

// Checks a translated format against the arguments its caller will pass, as a mismatch in a
// printf-style call is undefined behaviour. Number, order and letters must agree: "%s has %2d"
// fits "sd", "%d of %s" does not, and "100%%" fits "". Length modifiers and '*' are not skipped,
// so "%ld" fails against "d".
bool FormatHasConversions(const char* format, const char* conversions)
{
    if (format == nullptr || conversions == nullptr)
    {
        return false;
    }
    const char* expected = conversions;
    for (const char* p = format; *p != '\0'; ++p)
    {
        if (*p != '%')
        {
            continue;
        }
        ++p;
        if (*p == '%')
        {
            continue;
        }
        // The test for the end is needed because strchr also finds the terminating null and would
        // let the loop run past the string.
        while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr)
        {
            ++p;
        }
        while (std::isdigit(static_cast<unsigned char>(*p)) || *p == '.')
        {
            ++p;
        }
        // Catches a lone '%' at the end before the for loop can step over the terminator.
        if (*p == '\0' || *expected == '\0' || *p != *expected)
        {
            return false;
        }
        ++expected;
    }
    // Conversions left over mean that the format uses fewer arguments than expected, which is
    // refused as well.
    return *expected == '\0';
}

// A missing or unsuitable translation gives way to the built-in format, which is not checked
// itself, so it has to match `conversions`.
CString GetLocalizedFormat(const char* key, const char* conversions, const char* builtIn)
{
    const CString text = GetLocalizedText(key);
    return FormatHasConversions(text, conversions) ? text : CString(builtIn);
}

namespace
{
// The message box under parent, without the buttons named in dropped (a control deletes itself out
// of its parent), showing the text of the key.
PMessageBox* MakeMessageBox(PControl* parent, const char* name, const char* textKey,
                            const char* background, uint32_t timeout,
                            std::initializer_list<const char*> dropped)
{
    // A timeout of 0 means a plain box without a timer.
    PMessageBox* const box = timeout != 0
                                 ? new PMessageBoxWithTimer(parent, name, MESSAGE_BOX_POSITION,
                                                            background, static_cast<float>(timeout))
                                 : new PMessageBox(parent, name, MESSAGE_BOX_POSITION, background);
    // The layout script has to run before the buttons and the text can be looked up by name.
    box->CreateWnd(MESSAGE_BOX_SCRIPT);
    box->Opaque(0);
    for (const char* button : dropped)
    {
        // Deleting a null pointer does nothing, so a name that yields no control does no harm
        // here.
        delete box->GetDescendant(button);
    }
    PControl* const text = box->GetDescendant("Text");
    if (text != nullptr)
    {
        text->SetTextKey(textKey);
    }
    return box;
}
} // namespace

PMessageBox* ShowMessageBox(const char* name, const char* textKey, bool yesNo,
                            bool alternativeBackground, uint32_t timeout)
{
    // Without a window manager there is no parent for the box, so callers must be ready for null.
    if (QelLibApp::gWin32App == nullptr || QelLibApp::gWin32App->GetWindowMgr() == nullptr)
    {
        return nullptr;
    }
    // A button the box does not offer leaves it.
    return MakeMessageBox(
        QelLibApp::gWin32App->GetWindowMgr(), name, textKey,
        alternativeBackground ? MESSAGE_BOX_BACKGROUND_ALT : MESSAGE_BOX_BACKGROUND, timeout,
        yesNo ? std::initializer_list<const char*>{"OK"}
              : std::initializer_list<const char*>{"Yes", "No"});
}

PMessageBox* MakeWaitNote(PControl* parent, const char* name, const char* textKey)
{
    PMessageBox* const note =
        MakeMessageBox(parent, name, textKey, MESSAGE_BOX_BACKGROUND_ALT, 0, {"OK", "Yes", "No"});
    // Without buttons the text takes the box down to the margin it keeps at the top, and stands
    // in its middle.
    PControl* const text = note->GetDescendant("Text");
    if (text != nullptr)
    {
        // Makes the lower margin equal to the upper one: in a note 200 high with the text starting
        // at 20, the text ends at 180.
        text->GetRect().y2 = note->GetRect().GetHeight() - text->GetRect().y1;
    }
    return note;
}

PMessageBox* ShowFailureNote(const char* textKey)
{
    // The text key also serves as the name of the box, which has an OK button and no timer.
    return ShowMessageBox(textKey, textKey, false, true, 0);
}

CString NumberedPlayerName(int seat)
{
    CString name;
    // Seats count from 0 but are shown from 1. The cast is needed because Format takes variable
    // arguments and expects a plain string for %s.
    name.Format("%s %d", static_cast<const char*>(GetLocalizedText("Player")), seat + 1);
    return name;
}

CString MakeDefaultPlayerName(const CString (&seatNames)[5])
{
    // Begins at a random key and goes round the whole list once, so a free name is found whenever
    // there is one; the + 1 is there because the keys count from 1.
    const int start = crt::rand() % NAME_KEY_COUNT;
    for (int i = 0; i < NAME_KEY_COUNT; ++i)
    {
        const CString name = NameOfKey((start + i) % NAME_KEY_COUNT + 1);
        if (!NameTaken(seatNames, name))
        {
            return name;
        }
    }
    const CString base = NameOfKey(start + 1);
    // Reached when every listed name is taken. Five seat names can block at most five numbers, so
    // one from 2 to 7 is free and the loop ends.
    for (int number = 2;; ++number)
    {
        CString name;
        name.Format("%s %d", static_cast<const char*>(base), number);
        if (!NameTaken(seatNames, name))
        {
            return name;
        }
    }
}

bool FileExists(const char* path)
{
    // A folder counts as existing too, since only the presence of attributes is tested.
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

void RemoveStaleStagedFiles(const char* folder)
{
    namespace fs = std::filesystem;
    // Files younger than this limit stay, as a write may still be using them.
    const auto staleBefore = fs::file_time_type::clock::now() - STALE_TEMPORARY_AGE;
    std::error_code error;
    // A folder that cannot be opened gives an empty walk, and an error on the way ends it; neither
    // throws.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
    {
        std::error_code ignored;
        if (crt::IsStagingName(entry->path().filename().string()) &&
            entry->symlink_status(ignored).type() == fs::file_type::regular &&
            fs::last_write_time(entry->path(), ignored) < staleBefore)
        {
            // A file that cannot be removed is left for a later call.
            fs::remove(entry->path(), ignored);
        }
    }
}

bool IsLocalTurn(const Player* player)
{
    const Doc* const doc = GetDoc();
    if (player == nullptr || doc == nullptr)
    {
        return false;
    }
    // Both must hold: it is this player's turn, and a person at this computer plays the seat.
    return player == doc->GetGame()->currentPlayer && player->GetSeatType() == SeatLocalHuman;
}

Player* GetViewedPlayer()
{
    const Doc* const doc = GetDoc();
    if (doc == nullptr)
    {
        return nullptr;
    }
    Game* const game = doc->GetGame();
    // SelectedIsland -1 means that no island is picked, and the view then follows the current
    // player.
    return doc->SelectedIsland == -1 ? game->currentPlayer : game->GetPlayer(doc->SelectedIsland);
}

// Compares exactly, including case. Null and unknown keys give -1, which callers must rule out
// before using the result as an index.
int RoleIndexFromKey(const char* key)
{
    if (key == nullptr)
    {
        return -1;
    }
    for (int role = 0; role < 8; ++role)
    {
        if (std::strcmp(RoleKeyNames[role], key) == 0)
        {
            return role;
        }
    }
    return -1;
}

Ship* ShipIndexFromName(const char* name, int* index)
{
    static const char* const SHIP_NAMES[SHIP_COUNT] = {"Ship1", "Ship2", "Ship3"};
    const Doc* const doc = GetDoc();
    if (name == nullptr || doc == nullptr)
    {
        return nullptr;
    }
    for (int ship = 0; ship < SHIP_COUNT; ++ship)
    {
        if (std::strcmp(SHIP_NAMES[ship], name) == 0)
        {
            // The index is optional and is written only on a match, so after a null result it
            // still holds the caller's old value.
            if (index != nullptr)
            {
                *index = ship;
            }
            // Points into the game's own array, so the ship must not be deleted or kept beyond the
            // game.
            return &doc->GetGame()->ships[ship];
        }
    }
    return nullptr;
}
