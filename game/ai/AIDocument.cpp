/*
 * Holds the one document pointer that the computer player works through.
 */
#include "game/ai/AIDocument.h"

namespace
{
AIDocument* gAIDocument = nullptr;
} // namespace

AIDocument* GetAIDocument()
{
    return gAIDocument;
}

void SetAIDocument(AIDocument* document)
{
    gAIDocument = document;
}
