#include "game/rules/SavedGame.h"

#include <cstdlib>
#include <memory>

#include "game/rules/ArchiveBuffer.h"
#include "game/rules/Game.h"
#include "mfc/MfcArchive.h"
#include "mfc/MfcException.h"
#include "mfc/MfcFile.h"
#include "mfc/MfcMemFile.h"

namespace
{
// Growth step of the memory a save is written into before it is checked.
constexpr UINT SAVE_GROW_BYTES = 16384;
} // namespace

void ReadSavedGame(Game& game, CFile& file)
{
    CArchive ar(&file, CArchive::load, ARCHIVE_BUFFER_BYTES);
    game.Serialize(ar);
    game.SerializeLog(ar);
    BYTE entered = 0;
    if (ar.Read(&entered, 1) == 0)
    {
        entered = game.gameOver != 0 ? 1 : 0;
    }
    else if (entered > 1)
    {
        throw CArchiveException(CArchiveException::genericException);
    }
    game.resultsEntered = entered;
    ar.Close();
}

void WriteSavedGame(Game& game, CFile& file)
{
    CMemFile bytes(SAVE_GROW_BYTES);
    CArchive ar(&bytes, CArchive::store, ARCHIVE_BUFFER_BYTES);
    game.Serialize(ar);
    game.SerializeLog(ar);
    ar << static_cast<BYTE>(game.resultsEntered != 0 ? 1 : 0);
    ar.Close();
    // The reader asks a state to leave room for play, and play can use that room up: what the
    // reader would refuse is never written, and the file stays as it was.
    bytes.SeekToBegin();
    Game check;
    ReadSavedGame(check, bytes);
    const DWORD length = bytes.GetLength();
    const std::unique_ptr<BYTE, void (*)(void*)> block(bytes.Detach(), std::free);
    file.Write(block.get(), length);
}
