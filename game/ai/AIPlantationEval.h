// The plantation evaluator: how good taking one plantation of a type (or none, -1) would be for
// the current seat now; also whether a new plantation should rather become a forest.
#pragma once

#include "game/ai/AIRatingSheet.h"

class CAIPlayer;

// Rates a plantation type -1 to 6 for the current seat into the sheet.
float RatePlantationOn(CAIPlayer& ai, int type, AIRatingSheet& sheet);
