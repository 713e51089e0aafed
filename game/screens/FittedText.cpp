#include "game/screens/FittedText.h"

#include <string>

#include "Core/PCore.h"
#include "Core/PFont.h"
#include "Core/PRenderSystem.h"

namespace
{
constexpr const char* ELLIPSIS = "...";
} // namespace

namespace screens
{
float TextWidth(const PFontObjMgr& fonts, const char* text)
{
    // The font measures in the display's pixels; the screens are laid out in virtual units.
    const RECT box = fonts.GetBoundingRect(text);
    const PRenderSystem* const renderSystem = PCore::GetInstance().GetRenderSystem();
    const float scale = renderSystem != nullptr ? renderSystem->GetScale().x : 1.0f;
    return static_cast<float>(box.right - box.left) / (scale > 0.0f ? scale : 1.0f);
}

CString FittedText(const PFontObjMgr& fonts, const char* text, float room)
{
    if (TextWidth(fonts, text) <= room)
    {
        return CString(text);
    }
    std::string cut(text);
    while (!cut.empty() && TextWidth(fonts, (cut + ELLIPSIS).c_str()) > room)
    {
        cut.pop_back();
    }
    return CString((cut + ELLIPSIS).c_str());
}
} // namespace screens
