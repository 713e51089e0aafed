#include "game/app/Doc.h"

#include "game/rules/Game.h"

namespace
{
Doc* gDocument = nullptr;
} // namespace

Doc::Doc() : m_game(new Game), m_ownGame(m_game)
{
    if (gDocument == nullptr)
    {
        gDocument = this;
        SetAIDocument(this);
    }
}

Doc::~Doc()
{
    if (gDocument == this)
    {
        gDocument = nullptr;
        SetAIDocument(nullptr);
    }
    delete m_ownGame;
}

void Doc::PlantAt(int slot, bool mayEndTurn)
{
    // Ending the turn after a pick is the computer-move delay's business, and this document keeps
    // no delay: only the take itself is done here.
    (void)mayEndTurn;
    if (m_game->CanTakePlantation(slot))
    {
        m_game->TakePlantation(slot);
    }
}

Doc* GetDoc()
{
    return gDocument;
}
