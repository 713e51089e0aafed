// The game document: it holds the current game and the one computer player. The computer player
// reaches the game only through it, so a look-ahead redirects every rule and every rating to a
// copy by handing the copy to SetGame and handing the live game back afterwards.
#pragma once

#include "game/ai/AIDocument.h"
#include "game/ai/AIPlayer.h"

class Game;

class Doc : public AIDocument
{
public:
    // Creates the document's game and makes this the application's document while it lives.
    Doc();
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;
    virtual ~Doc();

    // The game the document holds now: the live game, or a copy a look-ahead installed.
    Game* GetGame() const override { return m_game; }
    // Replaces the game pointer; the previous game is neither deleted nor taken over.
    void SetGame(Game* game) override { m_game = game; }
    // The settler's pick of an offer slot, taken only when the rules allow it.
    void PlantAt(int slot, bool mayEndTurn) override;

    // Takes the turns of every computer seat.
    CAIPlayer ai;

private:
    Game* m_game; // owned while it is the document's own game
    Game* m_ownGame;
};

// The application's document; null while none exists.
Doc* GetDoc();
