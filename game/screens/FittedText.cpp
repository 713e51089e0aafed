#include "game/screens/FittedText.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Core/PColor.h"
#include "Core/PControl.h"
#include "Core/PCore.h"
#include "Core/PEdit.h"
#include "Core/PFont.h"
#include "Core/PRenderSystem.h"
#include "Core/PTools.h"

namespace
{
// The share of a cut text's room that its kept end may take: enough for a number or the last
// letters of a name, while its start keeps the most.
constexpr float KEPT_END_SHARE = 0.35f;

PVector2 DisplayScale()
{
    const PRenderSystem* const renderSystem = PCore::GetInstance().GetRenderSystem();
    const PVector2 scale = renderSystem != nullptr ? renderSystem->GetScale() : PVector2(1, 1);
    return PVector2(scale.x > 0.0f ? scale.x : 1.0f, scale.y > 0.0f ? scale.y : 1.0f);
}

bool IsBlank(char c)
{
    return c == ' ';
}

// The text cut to the room, the ellipsis after its start and, when keepEnd is set, its end after
// the ellipsis. Blanks next to the ellipsis are dropped.
CString Cut(const PFontObjMgr& fonts, const std::string& text, float room, bool keepEnd)
{
    using screens::ELLIPSIS;
    using screens::TextWidth;
    if (TextWidth(fonts, text.c_str()) <= room)
    {
        return CString(text.c_str());
    }
    std::string end;
    if (keepEnd)
    {
        const float endRoom = room * KEPT_END_SHARE;
        for (size_t length = 1; length < text.size(); ++length)
        {
            const std::string longer = text.substr(text.size() - length);
            if (TextWidth(fonts, longer.c_str()) > endRoom)
            {
                break;
            }
            end = longer;
        }
        while (!end.empty() && IsBlank(end.front()))
        {
            end.erase(0, 1);
        }
    }
    std::string start = text.substr(0, text.size() - end.size());
    const auto whole = [&] { return start + ELLIPSIS + end; };
    while (!start.empty() && (TextWidth(fonts, whole().c_str()) > room || IsBlank(start.back())))
    {
        start.pop_back();
    }
    while (!end.empty() && TextWidth(fonts, whole().c_str()) > room)
    {
        end.erase(0, 1);
    }
    return CString(whole().c_str());
}

// Two lines of the fonts' current font fit the place's height.
bool TwoLinesFit(const PFontObjMgr& fonts, const screens::TextPlace& place)
{
    return place.twoLines && screens::TextHeight(fonts, "\n") <= place.height;
}

// Where the text may break between two lines: after a blank (which is dropped) or after a hyphen
// (which stays on the first line). Each as the first line's length and the second's start.
struct Break
{
    size_t firstLength;
    size_t secondStart;
};

std::vector<Break> Breaks(const std::string& text)
{
    std::vector<Break> breaks;
    for (size_t i = 1; i + 1 < text.size(); ++i)
    {
        if (IsBlank(text[i]))
        {
            breaks.push_back({i, i + 1});
        }
        else if (text[i] == '-')
        {
            breaks.push_back({i + 1, i + 1});
        }
    }
    return breaks;
}

// The two lines of the text that both fit the width, the longer of them as short as it can be;
// false when no break gives two such lines.
bool TwoLines(const PFontObjMgr& fonts, const std::string& text, float width,
              screens::FittedLines& lines)
{
    float best = width;
    bool found = false;
    for (const Break& at : Breaks(text))
    {
        const std::string first = text.substr(0, at.firstLength);
        const std::string second = text.substr(at.secondStart);
        const float longer = std::max(screens::TextWidth(fonts, first.c_str()),
                                      screens::TextWidth(fonts, second.c_str()));
        if (longer <= best)
        {
            best = longer;
            lines.first = first.c_str();
            lines.second = second.c_str();
            found = true;
        }
    }
    return found;
}

// The text on two lines that cannot hold it whole: the first as full as the width allows, broken
// after its last blank or hyphen when it has one, the rest cut on the second.
void FilledLines(const PFontObjMgr& fonts, const std::string& text, float width,
                 screens::FittedLines& lines)
{
    size_t filled = 0;
    while (filled < text.size() &&
           screens::TextWidth(fonts, text.substr(0, filled + 1).c_str()) <= width)
    {
        ++filled;
    }
    size_t length = filled;
    size_t secondStart = filled;
    // The breaks come in the text's order: the last that the filled line reaches is taken.
    for (const Break& at : Breaks(text))
    {
        if (at.firstLength <= filled)
        {
            secondStart = at.secondStart;
            length = at.firstLength;
        }
    }
    lines.first = text.substr(0, length).c_str();
    lines.second = Cut(fonts, text.substr(secondStart), width, true);
}
} // namespace

namespace screens
{
float TextWidth(const PFontObjMgr& fonts, const char* text)
{
    // The font measures in the display's pixels; the screens are laid out in virtual units.
    const RECT box = fonts.GetBoundingRect(text);
    return static_cast<float>(box.right - box.left) / DisplayScale().x;
}

float TextHeight(const PFontObjMgr& fonts, const char* text)
{
    const RECT box = fonts.GetBoundingRect(text);
    return static_cast<float>(box.bottom - box.top) / DisplayScale().y;
}

CString FittedText(const PFontObjMgr& fonts, const char* text, float room)
{
    return Cut(fonts, text, room, false);
}

CString FittedTextKeepingEnd(const PFontObjMgr& fonts, const char* text, float room)
{
    return Cut(fonts, text, room, true);
}

CString FittedLines::Joined() const
{
    return second.IsEmpty() ? first : first + "\n" + second;
}

FittedLines FitText(PFontObjMgr& fonts, const char* text, const TextPlace& place)
{
    const std::string whole(text != nullptr ? text : "");
    FittedLines lines;
    const uint32_t smallest = std::min(place.minSize, place.size);
    for (uint32_t size = place.size;; --size)
    {
        fonts.SetFont(place.face, size, place.flags);
        lines.size = size;
        if (TextWidth(fonts, whole.c_str()) <= place.width)
        {
            lines.first = whole.c_str();
            lines.second = CString();
            return lines;
        }
        if (TwoLinesFit(fonts, place) && TwoLines(fonts, whole, place.width, lines))
        {
            return lines;
        }
        if (size <= smallest)
        {
            break;
        }
    }
    fonts.SetFont(place.face, smallest, place.flags);
    lines.size = smallest;
    if (TwoLinesFit(fonts, place))
    {
        FilledLines(fonts, whole, place.width, lines);
        return lines;
    }
    lines.first = Cut(fonts, whole, place.width, true);
    lines.second = CString();
    return lines;
}

namespace
{
// The size a row shares: the smallest that one of its texts takes alone.
uint32_t SharedSize(PFontObjMgr& fonts, const std::vector<PlacedText>& row)
{
    uint32_t shared = UINT32_MAX;
    for (const PlacedText& placed : row)
    {
        shared = std::min(shared, FitText(fonts, placed.text, placed.place).size);
    }
    return shared;
}
} // namespace

std::vector<FittedLines> FitRow(PFontObjMgr& fonts, const std::vector<PlacedText>& row)
{
    const uint32_t shared = SharedSize(fonts, row);
    std::vector<FittedLines> fitted;
    for (const PlacedText& placed : row)
    {
        // The shared size as both the largest and the smallest: a text that fits whole stands
        // whole in it, one that does not is cut in it.
        TextPlace place = placed.place;
        place.size = shared;
        place.minSize = shared;
        fitted.push_back(FitText(fonts, placed.text, place));
    }
    return fitted;
}

void DrawFitted(PFontObjMgr& fonts, const FittedLines& lines, const TextPlace& place, float x,
                float middle, const PRGBA& colour, uint32_t horizontal)
{
    fonts.SetFont(place.face, lines.size, place.flags);
    const float lineHeight = TextHeight(fonts, "");
    const bool two = !lines.second.IsEmpty();
    const float top = middle - (two ? lineHeight : lineHeight / 2.0f);
    fonts.DrawTextA(lines.first, static_cast<int32_t>(x), static_cast<int32_t>(top), colour, 0,
                    horizontal, PFONT_VALIGN_TOP, 1.0f, 1.0f);
    if (two)
    {
        fonts.DrawTextA(lines.second, static_cast<int32_t>(x),
                        static_cast<int32_t>(top + lineHeight), colour, 0, horizontal,
                        PFONT_VALIGN_TOP, 1.0f, 1.0f);
    }
}

namespace
{
// Where FitControlText fits a text: the control's box right of its text offset, less reserve at
// the right, in the control's face and style. face must outlive the place.
TextPlace ControlPlace(const PControl& control, const std::string& face, uint32_t largest,
                       uint32_t minSize, float reserve)
{
    const PFontDesc& font = control.GetFontDesc();
    const PRect box = control.GetRect();
    const float width = box.GetWidth() - std::fabs(control.GetTextOffset().x) - reserve;
    // An edit box shows one line.
    const bool twoLines = dynamic_cast<const PEdit*>(&control) == nullptr;
    return {face.c_str(), font.flags, largest, minSize, width, box.GetHeight(), twoLines};
}
} // namespace

void FitControlText(PControl& control, const char* text, uint32_t largest, uint32_t minSize,
                    float reserve)
{
    PFontObjMgr* const fonts = PCore::GetInstance().GetFontObjMgr();
    PFontDesc font = control.GetFontDesc();
    if (fonts == nullptr)
    {
        control.SetText(text);
        return;
    }
    const std::string face = font.face.Str();
    const FittedLines lines =
        FitText(*fonts, text, ControlPlace(control, face, largest, minSize, reserve));
    font.size = lines.size;
    control.SetFontDesc(font);
    control.SetText(lines.Joined());
}

uint32_t SharedControlSize(const PControl& control, const std::vector<CString>& texts,
                           uint32_t largest, uint32_t minSize, float reserve)
{
    PFontObjMgr* const fonts = PCore::GetInstance().GetFontObjMgr();
    if (fonts == nullptr || texts.empty())
    {
        return largest;
    }
    const std::string face = control.GetFontDesc().face.Str();
    const TextPlace place = ControlPlace(control, face, largest, minSize, reserve);
    std::vector<PlacedText> row;
    for (const CString& text : texts)
    {
        row.push_back({text, place});
    }
    return SharedSize(*fonts, row);
}

namespace
{
// The text's wrapped lines take no more than the control's height.
bool FitsBox(const PControl& control, const CString& text)
{
    const PRect box = control.GetRect();
    PArraySTL<PString*> lines;
    const uint32_t height = PTools::DivideString(control.GetFontDesc(), text,
                                                 PControl::WrapWidth(box.GetWidth()), lines);
    lines.DeleteAll();
    return static_cast<float>(height) <= box.GetHeight();
}
} // namespace

CString NameBeforeText(const PControl& control, const char* name, const char* text)
{
    const CString whole = CString(name) + text;
    PFontObjMgr* const fonts = PCore::GetInstance().GetFontObjMgr();
    if (fonts == nullptr)
    {
        return whole;
    }
    const PFontDesc& font = control.GetFontDesc();
    const PRect box = control.GetRect();
    const auto fitsBox = [&](const CString& shown) { return FitsBox(control, shown); };
    if (fitsBox(whole))
    {
        return whole;
    }
    // Each try leaves the name a twentieth of the box less room; the hint keeps to its box
    // before the name keeps its letters (the seat's panel shows it whole).
    const float step = box.GetWidth() / 20.0f;
    fonts->SetFont(font);
    float room = std::min(TextWidth(*fonts, name), box.GetWidth()) - step;
    for (; room > step; room -= step)
    {
        fonts->SetFont(font);
        const CString shown = FittedTextKeepingEnd(*fonts, name, room) + text;
        if (fitsBox(shown))
        {
            return shown;
        }
    }
    fonts->SetFont(font);
    return FittedTextKeepingEnd(*fonts, name, step) + text;
}

void FitNameBeforeText(PControl& control, const char* name, const char* text, uint32_t largest,
                       uint32_t minSize)
{
    PFontDesc font = control.GetFontDesc();
    CString shown;
    for (uint32_t size = largest;; --size)
    {
        font.size = size;
        control.SetFontDesc(font);
        shown = NameBeforeText(control, name, text);
        if (size <= minSize || FitsBox(control, shown))
        {
            break;
        }
    }
    control.SetText(shown);
}

CString WrappableText(const PControl& control, const char* text)
{
    PFontObjMgr* const fonts = PCore::GetInstance().GetFontObjMgr();
    if (fonts == nullptr || text == nullptr)
    {
        return CString(text);
    }
    fonts->SetFont(control.GetFontDesc());
    // Device pixels, as the wrapping measures: a line must stay narrower than this.
    const auto line = static_cast<LONG>(PControl::WrapWidth(control.GetRect().GetWidth()));
    const auto fits = [&](const std::string& part)
    {
        const RECT box = fonts->GetBoundingRect(part.c_str());
        return box.right - box.left < line;
    };
    std::string out;
    std::string word;
    const auto flush = [&]
    {
        while (!word.empty() && !fits(word))
        {
            size_t length = 1;
            while (length < word.size() && fits(word.substr(0, length + 1)))
            {
                ++length;
            }
            out += word.substr(0, length) + "\n";
            word.erase(0, length);
        }
        out += word;
        word.clear();
    };
    for (const char* at = text; *at != '\0'; ++at)
    {
        if (*at == ' ' || *at == '\t' || *at == '\n')
        {
            flush();
            out += *at;
        }
        else
        {
            word += *at;
        }
    }
    flush();
    return CString(out.c_str());
}

CString LastLinesThatFit(const PControl& control, const char* text)
{
    PCore& core = PCore::GetInstance();
    PFontObjMgr* const fonts = core.GetFontObjMgr();
    PRenderSystem* const system = core.GetRenderSystem();
    if (fonts == nullptr || system == nullptr || text == nullptr || text[0] == '\0')
    {
        return CString(text);
    }
    fonts->SetFont(control.GetFontDesc());
    // Both in screen units: the font manager gives its line height unscaled.
    const uint32_t lineHeight = fonts->GetHeight();
    const PRect rect = control.GetRect();
    const uint32_t fit =
        lineHeight > 0 ? static_cast<uint32_t>(rect.GetHeight()) / lineHeight : UINT32_MAX;
    const PString shown = PControl::LastWrappedLines(
        control.GetFontDesc(), WrappableText(control, text), rect.GetWidth(), fit);
    return static_cast<const char*>(shown);
}
} // namespace screens
