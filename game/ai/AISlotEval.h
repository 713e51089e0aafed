// The colonist placement evaluators: how much one colonist place of the current seat (a place on a
// plantation or quarry, or one seat of a building) deserves a colonist.
#pragma once

#include "game/ai/AIRatingSheet.h"

class CAIPlayer;

// Rates the plantation of a type that has `position` plantations of its type before it.
float RatePlantationSlotOn(CAIPlayer& ai, int type, int position, AIRatingSheet& sheet);
// Rates seat `slot` (from 0) of the current seat's building of that type.
float RateBuildingSlotOn(CAIPlayer& ai, int id, int slot, AIRatingSheet& sheet);
