// The good evaluator: what a barrel of a good is worth to the current seat, by its price and by
// whether it can soon be sold or shipped.
#pragma once

#include "game/ai/AIRatingSheet.h"

class CAIPlayer;

// Rates a good 0 to 4 for the current seat into the sheet.
float RateGoodOn(CAIPlayer& ai, int good, AIRatingSheet& sheet);
