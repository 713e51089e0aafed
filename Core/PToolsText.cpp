// The word wrap of PTools, which measures with the engine's font manager.
#include <cstdlib>
#include <string>

#include "Core/PCore.h"
#include "Core/PCoreHelpers.h"
#include "Core/PFont.h"
#include "Core/PTools.h"

uint32_t PTools::DivideString(const PFontDesc& font, const char* text, uint32_t maxWidth,
                              PArraySTL<PString*>& lines)
{
    if (text == nullptr)
    {
        return 0;
    }
    PFontObjMgr& fonts = *PCore::GetInstance().GetFontObjMgr();
    fonts.SetFont(font);

    PString line;
    const char* at = text;
    // One word per pass; an empty text still makes one (empty) line.
    for (;;)
    {
        while (pcore::IsBlank(*at))
        {
            ++at;
        }
        const char* const start = at;
        while (!pcore::EndsWord(*at))
        {
            ++at;
        }
        const PString word(std::string(start, at).c_str());
        const PString candidate = line.IsEmpty() ? word : line + ' ' + word;
        const RECT box = fonts.GetBoundingRect(candidate);
        const int64_t width = std::llabs(static_cast<int64_t>(box.right) - box.left);
        if (width < static_cast<int64_t>(maxWidth))
        {
            line = candidate;
        }
        else
        {
            // A word wider than the whole width gets a line of its own.
            lines.Add(new PString(line));
            line = word;
        }
        if (*at == '\n')
        {
            lines.Add(new PString(line));
            line.Erase();
            ++at;
        }
        if (*at == '\0')
        {
            lines.Add(new PString(line));
            break;
        }
    }
    return lines.GetSize() * fonts.GetHeight();
}
