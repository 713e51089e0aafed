// Texts fitted to the room they are drawn in, so that they never run over what lies beside them (a
// score, a scroll bar, a frame, the next column): a text too wide for its place is drawn in a
// smaller face or on two lines where there is room for that, and is cut with an ellipsis where
// there is not.
#pragma once

#include <cstdint>
#include <vector>

#include "mfc/MfcString.h"

class PControl;
class PFontObjMgr;
class PRGBA;

namespace screens
{
// The ellipsis that marks where a text was cut: one character in both code pages.
inline constexpr const char* ELLIPSIS = "\x85";
// The smallest size a hint line shrinks to: two lines of it fill the board's hint box.
inline constexpr uint32_t HINT_MIN_SIZE = 10;

// The width of the text in the fonts' current font, in virtual units.
float TextWidth(const PFontObjMgr& fonts, const char* text);
// The height of the text's lines in the fonts' current font, in virtual units.
float TextHeight(const PFontObjMgr& fonts, const char* text);
// The text as it fits the room (virtual units) in the current font: whole when it fits, else cut
// and ended by the ellipsis. Texts are single-byte; a room narrower than the ellipsis gets the
// ellipsis.
CString FittedText(const PFontObjMgr& fonts, const char* text, float room);
// The same, but a cut keeps the text's end after the ellipsis as well as its start before it, so
// that two names that differ only at their end still read apart.
CString FittedTextKeepingEnd(const PFontObjMgr& fonts, const char* text, float room);

// Where a text is fitted: its face and style, the size it is drawn in when it fits and the
// smallest size still read with ease, the room it has, in virtual units, and whether a second line
// may take some of that room's height.
struct TextPlace
{
    const char* face;
    uint32_t flags;
    uint32_t size;
    uint32_t minSize;
    float width;
    float height;
    bool twoLines = true;
};

// A text as it fits its place: the size to draw it in and its lines (the second empty when it
// takes one).
struct FittedLines
{
    uint32_t size = 0;
    CString first;
    CString second;

    // The lines as one text, the second after a line feed.
    CString Joined() const;
};

// Fits the text to its place. From the largest size down it takes the first size at which the
// text stands on one line or, where the place is high enough, on two lines broken after a blank or
// a hyphen. Where no size does, it is written in the smallest size and cut keeping its start and
// its end (on two lines where they fit: the first filled, the second cut). Leaves the fonts on the
// chosen font.
FittedLines FitText(PFontObjMgr& fonts, const char* text, const TextPlace& place);

// A text and the place it is fitted to, one of a row or a list whose texts share one size.
struct PlacedText
{
    CString text;
    TextPlace place;
};

// Fits the texts of a row or a list, each to its place, all in one size: the size the text that
// needs the smallest takes alone (FitText), so that no text of the row stands larger beside a
// smaller one. Each text stands whole in that size where it can, else it is cut there. Leaves the
// fonts on the chosen font.
std::vector<FittedLines> FitRow(PFontObjMgr& fonts, const std::vector<PlacedText>& row);

// Draws the fitted lines in their size, their block centred on middle, each line placed at x by
// the horizontal alignment (PFONT_HALIGN).
void DrawFitted(PFontObjMgr& fonts, const FittedLines& lines, const TextPlace& place, float x,
                float middle, const PRGBA& colour, uint32_t horizontal);

// Gives the control the text as it fits the control's box, right of its text offset and keeping
// reserve free at the right, in the control's face and style, from largest down to minSize: the
// control's font takes the chosen size and its text the lines (one in an edit box).
void FitControlText(PControl& control, const char* text, uint32_t largest, uint32_t minSize,
                    float reserve = 0.0f);
// The size in which every one of the texts would be given to the control by FitControlText (the
// smallest any of them takes alone), for a row of such controls, one text each, to share: each is
// then fitted with that size as both its largest and its smallest. largest when texts is empty.
uint32_t SharedControlSize(const PControl& control, const std::vector<CString>& texts,
                           uint32_t largest, uint32_t minSize, float reserve = 0.0f);

// The name and the text after it ("Ann, build now.") as the control shows them: the name is cut,
// keeping its end, as far as it must for the whole to take no more lines than the control holds
// (a text too long for the control with any name keeps its lines).
CString NameBeforeText(const PControl& control, const char* name, const char* text);
// Gives the control the name and the text after it as they keep to its box: the name gives way
// first (NameBeforeText), then the face shrinks from largest (the size its layout gave) down to
// minSize, for a text that takes more lines than the box holds whatever the name.
void FitNameBeforeText(PControl& control, const char* name, const char* text, uint32_t largest,
                       uint32_t minSize = HINT_MIN_SIZE);

// The text as the control can show it: wrapped to its width (WrappableText), the first lines
// dropped while more than fit its height, so that a long log or chat never runs over what lies
// beside it.
CString LastLinesThatFit(const PControl& control, const char* text);

// The text as the control wraps it without a line wider than the control: a word wider than a
// whole line (a long name in the log or the chat) is broken where a line is full.
CString WrappableText(const PControl& control, const char* text);
} // namespace screens
