// What the computer player needs of the application's document: the game it plays on and the
// settler's pick, which the document completes. The document implements it and registers itself,
// so the computer player never depends on the application above it.
#pragma once

class Game;

class AIDocument
{
public:
    // The game the document holds now: the live game, or a copy a look-ahead installed.
    virtual Game* GetGame() const = 0;
    // Replaces the game pointer; the previous game is neither deleted nor taken over.
    virtual void SetGame(Game* game) = 0;
    // The settler's pick of an offer slot, taken only when the rules allow it.
    virtual void PlantAt(int slot, bool mayEndTurn) = 0;

protected:
    ~AIDocument() = default;
};

// The document the computer player works on; null while none is registered.
AIDocument* GetAIDocument();
// Registers the document (null unregisters). The first document registered stays until it leaves.
void SetAIDocument(AIDocument* document);
