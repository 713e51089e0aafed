/*
 * Turns the state of the game, lobby, tutorial and edit boxes into text, and writes that text to a
 * file when a signal has asked for it. The signal handler only raises a flag;
 * WriteRequestedStateDump, polled from ordinary code, lowers it, formats the text and replaces the
 * file. The Format functions only build and return strings, so they work without any signal.
 */
#include "game/app/StateDump.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "Core/PEdit.h"
#include "game/app/AppTutorial.h"
#include "game/app/Doc.h"
#include "game/net/Lobby.h"
#include "game/net/SeatTable.h"
#include "game/rules/Game.h"
#include "game/rules/NameCodePage.h"
#include "win32/Win32Text.h"

namespace
{
constexpr const char* DUMP_VARIABLE = "SELVAN_STATE_DUMP";

// The type the language lets a signal handler write while other code reads it. It is a flag, not a
// count: several signals before the next poll give one dump.
volatile std::sig_atomic_t gDumpRequested = 0;

void OnDumpSignal(int)
{
    // Nothing more may happen here: formatting and file calls allocate and lock, which is not
    // allowed while the signal interrupts arbitrary code.
    gDumpRequested = 1;
}

// The comma goes before each value but the first, so 3, 0, 2 gives "3,0,2" and a count of 0 gives
// nothing.
template <class T> void WriteList(std::ostringstream& out, const T* values, int count)
{
    for (int i = 0; i < count; ++i)
    {
        out << (i > 0 ? "," : "") << values[i];
    }
}

// Converts in two steps, bytes to code points and those to UTF-8. In Windows-1251, for instance,
// byte C0 is U+0410, which becomes the two bytes D0 90.
std::string Utf8(const char* bytes, uint32_t codePage)
{
    const std::u32string characters = NameCharacters(StoredName{CString(bytes), codePage});
    const std::wstring wide(characters.begin(), characters.end());
    // The first call only measures. The length is passed explicitly, so the size includes no
    // terminator.
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
    return text;
}

// The shown edit boxes among the control's children and below them, each named by path.
void WriteEdits(std::ostringstream& out, PControl& control, const std::string& path,
                uint32_t codePage)
{
    for (PArraySTLIterator<PControl*> it(control.GetDescendants()); !it.IsEnd(); it.Next())
    {
        PControl& child = *it.Get();
        if (child.IsVisible() == 0)
        {
            // Skips the whole subtree too, so an edit box inside a hidden panel is not listed.
            continue;
        }
        const std::string name = path + child.GetName().Str();
        if (dynamic_cast<PEdit*>(&child) != nullptr)
        {
            out << "edit." << name << '=' << Utf8(child.GetText(), codePage) << '\n';
        }
        WriteEdits(out, child, name + ".", codePage);
    }
}

// An empty list still writes its key with nothing after the equals sign. Tiles are pairs joined by
// a colon: a building of id 4 with 1 colonist gives "4:1".
void WriteSeat(std::ostringstream& out, int seat, const Player& player)
{
    out << "seat" << seat << ".name=" << static_cast<const char*>(player.name) << '\n';
    out << "seat" << seat << ".type=" << player.GetSeatType() << '\n';
    out << "seat" << seat << ".doubloons=" << player.doubloons << '\n';
    out << "seat" << seat << ".vpChips=" << player.vpChips << '\n';
    out << "seat" << seat << ".town=" << player.townColonists << '\n';
    out << "seat" << seat << ".goods=";
    WriteList(out, player.goods, GOOD_COUNT);
    out << '\n' << "seat" << seat << ".plantations=";
    for (int i = 0; i < player.GetPlantationCount(); ++i)
    {
        const Plantation* const tile = ListElementAt(player.plantations, i);
        out << (i > 0 ? "," : "") << tile->type << ':' << tile->occupied;
    }
    out << '\n' << "seat" << seat << ".buildings=";
    for (int i = 0; i < player.GetBuildingCount(); ++i)
    {
        const Building* const tile = ListElementAt(player.buildings, i);
        out << (i > 0 ? "," : "") << tile->id << ':' << tile->colonists;
    }
    out << '\n';
}
} // namespace

std::string FormatStateDump(const Game& game, const char* screen, const SeatTable* lobby,
                            const AppTutorial* tutorial)
{
    std::ostringstream out;
    out << "screen=" << (screen != nullptr ? screen : "") << '\n';
    out << "started=" << game.started << '\n';
    out << "gameOver=" << game.gameOver << '\n';
    out << "round=" << game.round << '\n';
    out << "phase=" << game.phase << '\n';
    out << "governor=" << game.governor << '\n';
    out << "current=" << ListIndexOf(game.players, game.currentPlayer) << '\n';
    out << "awaitingGoAhead=" << game.awaitingGoAhead << '\n';
    out << "vpChipSupply=" << game.vpChipSupply << '\n';
    out << "colonistSupply=" << game.colonistSupply << '\n';
    out << "roleCards=";
    WriteList(out, game.roleCards, ROLE_COUNT);
    out << '\n' << "plantationOffer=";
    WriteList(out, game.plantationOffer, OFFER_SLOTS);
    out << '\n' << "seats=" << game.playerCount << '\n';
    for (int seat = 0; seat < game.playerCount; ++seat)
    {
        const Player* const player = game.GetPlayer(seat);
        // A seat without a player writes no lines, though "seats" above still counts it.
        if (player != nullptr)
        {
            WriteSeat(out, seat, *player);
        }
    }
    // The null test sits in the loop condition, so without a lobby the body never runs.
    for (int seat = 0; lobby != nullptr && seat < SeatTable::SEAT_COUNT; ++seat)
    {
        out << "lobby.seat" << seat << ".type=" << (*lobby)[seat].GetSeatType() << '\n';
    }
    if (tutorial != nullptr)
    {
        const TutorialState state = tutorial->GetState();
        out << "tutorial.role=" << state.role << '\n';
        out << "tutorial.step=" << state.step << '\n';
        out << "tutorial.pending=" << state.pending << '\n';
    }
    return out.str();
}

std::string FormatFoundGames(const Lobby& lobby)
{
    std::ostringstream out;
    out << "lobby.searching=" << (lobby.IsSearching() ? 1 : 0) << '\n';
    out << "lobby.foundCount=" << lobby.GetHostNameCount() << '\n';
    out << "lobby.foundIndex=" << lobby.GetChosenHost() << '\n';
    out << "lobby.found=" << static_cast<const char*>(lobby.ChosenHostName()) << '\n';
    return out.str();
}

std::string FormatTypedTexts(PControl* screen, const Doc& doc, uint32_t codePage)
{
    std::ostringstream out;
    if (screen != nullptr)
    {
        WriteEdits(out, *screen, "", codePage);
    }
    // The tail is asked for only when the list has one.
    const CString* const last = doc.ChatLines.IsEmpty() ? nullptr : doc.ChatLines.GetTail();
    out << "chat.last=" << (last != nullptr ? Utf8(*last, codePage) : "") << '\n';
    return out.str();
}

void ArmStateDumpRequest()
{
    if (std::getenv(DUMP_VARIABLE) != nullptr)
    {
        // Until this runs, SIGUSR1 keeps its default action, which ends the process.
        std::signal(SIGUSR1, OnDumpSignal);
    }
}

void WriteRequestedStateDump(const Game& game, const char* screen, const SeatTable* lobby,
                             const AppTutorial* tutorial, const std::function<std::string()>& more)
{
    if (gDumpRequested == 0)
    {
        return;
    }
    // Lowered before the work, so a signal that arrives during the write asks for another dump at
    // the next call. A dump that fails below is not retried.
    gDumpRequested = 0;
    const char* const path = std::getenv(DUMP_VARIABLE);
    if (path == nullptr)
    {
        return;
    }
    const std::string text = FormatStateDump(game, screen, lobby, tutorial) + (more ? more() : "");
    // Lies beside the target, so the rename stays within one file system.
    const std::string temporary = std::string(path) + ".part";
    std::FILE* const file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
    {
        return;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closing flushes the buffer and can fail even after a full write, so both results count. The
    // close comes first in the condition so that it also happens after a short write.
    if (std::fclose(file) == 0 && written)
    {
        std::rename(temporary.c_str(), path);
    }
    else
    {
        std::remove(temporary.c_str());
    }
}
