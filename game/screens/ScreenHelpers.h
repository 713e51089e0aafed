// Small helpers the screens' own source files share: the document's game, drawing a picture, the
// control names the layout scripts give, and the samples of the board's panels. Not used outside
// the screens.
#pragma once

#include <cstdint>

#include "Core/PColor.h"
#include "Core/PCore.h"
#include "Core/PRenderHelper.h"
#include "Core/PString.h"
#include "Core/PVector.h"
#include "game/app/Doc.h"
#include "game/rules/Game.h"

namespace screens
{
// Controls of the layout scripts, by name.
inline constexpr const char* BACK_BUTTON = "Back";
inline constexpr const char* OK_BUTTON = "OK";
inline constexpr const char* YES = "Yes";
inline constexpr const char* GAME_LOAD_BUTTON = "GameLoad";
inline constexpr const char* TEXT = "Text";
inline constexpr const char* IMAGE = "Image";

inline constexpr const char* MONEY_SOUND = "sound/money.wav";
inline constexpr const char* LOAD_SOUND = "sound/load.wav";

// The document's game, or null while there is none.
inline Game* CurrentGame()
{
    const Doc* const doc = GetDoc();
    return doc != nullptr ? doc->GetGame() : nullptr;
}

inline bool NetworkActive()
{
    const DocHost* const host = Doc::GetHost();
    return host != nullptr && host->IsNetworkActive();
}

// "%d" of the value.
inline PString Number(int value)
{
    PString text;
    text.Format("%d", value);
    return text;
}

// Draws the picture at p (virtual units) when a render helper is registered.
inline void Sprite(const char* texture, const PVector2& p, const PRGBA& colour = PRGBA::WHITE)
{
    if (PRenderHelper* const helper = PCore::GetInstance().GetRenderHelper())
    {
        helper->DrawSprite2D(texture, p, colour, 0);
    }
}
} // namespace screens
