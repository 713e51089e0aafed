#include "game/ai/AIDocument.h"

namespace
{
AIDocument* gDocument = nullptr;
} // namespace

AIDocument* GetAIDocument()
{
    return gDocument;
}

void SetAIDocument(AIDocument* document)
{
    gDocument = document;
}
