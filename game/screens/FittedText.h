// Texts fitted to the room they are drawn in: a text too wide for its place is cut and ends in an
// ellipsis, so that it never runs over what lies beside it (a score, a scroll bar, a frame).
#pragma once

#include "mfc/MfcString.h"

class PFontObjMgr;

namespace screens
{
// The width of the text in the fonts' current font, in virtual units.
float TextWidth(const PFontObjMgr& fonts, const char* text);
// The text as it fits the room (virtual units) in the current font: whole when it fits, else cut
// and ended by "...". Texts are single-byte; a room narrower than the ellipsis gets the ellipsis.
CString FittedText(const PFontObjMgr& fonts, const char* text, float room);
} // namespace screens
