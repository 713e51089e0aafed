// The shipment evaluator: loading one good of a seat onto one of the three cargo ships, its Wharf
// or its Small Wharf in the captain phase.
#pragma once

#include "game/ai/AIRatingSheet.h"

class CAIPlayer;

// Shipment targets besides the cargo ships 0 to 2.
inline constexpr int TARGET_WHARF = 3;
inline constexpr int TARGET_SMALL_WHARF = 4;

// Rates loading the seat's good onto a target into the sheet.
float RateShipmentOn(CAIPlayer& ai, Player* seat, int good, int target, AIRatingSheet& sheet);
