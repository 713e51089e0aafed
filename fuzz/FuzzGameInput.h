// The game targets' input: the first byte picks the reader (even: a saved game, odd: a
// synchronisation packet), the rest is the data, read from memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/rules/Game.h"
#include "game/rules/SavedGame.h"
#include "mfc/MfcException.h"
#include "mfc/MfcMemFile.h"

// True when the reader took the data into game; a refused input leaves nothing to play on.
inline bool ReadGameInput(Game& game, const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return false;
    }
    const BYTE* const bytes = data + 1;
    const UINT length = static_cast<UINT>(size - 1);
    if (data[0] % 2 != 0)
    {
        return game.ReadSyncPacket(bytes, length) == SyncApplied;
    }
    try
    {
        CMemFile file;
        file.Attach(bytes, length);
        ReadSavedGame(game, file);
    }
    catch (const CException&)
    {
        return false;
    }
    return true;
}
