#include "game/rules/SavedGame.h"

#include "game/rules/ArchiveBuffer.h"
#include "game/rules/Game.h"
#include "mfc/MfcArchive.h"
#include "mfc/MfcException.h"
#include "mfc/MfcFile.h"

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
    CArchive ar(&file, CArchive::store, ARCHIVE_BUFFER_BYTES);
    game.Serialize(ar);
    game.SerializeLog(ar);
    ar << static_cast<BYTE>(game.resultsEntered != 0 ? 1 : 0);
    ar.Close();
}
