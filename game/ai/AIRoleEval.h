// The role evaluator: how good taking a role card would be for the current seat now. An opening
// weighs the doubloons lying on the card and may settle the rating alone; then the criteria of the
// card's role vote.
#pragma once

#include "game/ai/AIRatingSheet.h"

class CAIPlayer;

// Rates role card 0 to 7 for the current seat into the sheet.
float RateRoleOn(CAIPlayer& ai, int role, AIRatingSheet& sheet);
