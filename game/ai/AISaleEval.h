// The sale and storage evaluators: selling one barrel of a good in the trader phase (or nothing),
// and keeping a good at the end of the captain phase, for the current seat.
#pragma once

#include "game/ai/AIRatingSheet.h"

class CAIPlayer;

// Rates selling a good 0 to 4, or nothing (-1), into the sheet; with priceOnly set only the price
// counts.
float RateSaleOn(int good, int priceOnly, AIRatingSheet& sheet);
// Rates keeping a good the current seat holds into the sheet.
float RateStorageOn(CAIPlayer& ai, int good, AIRatingSheet& sheet);
