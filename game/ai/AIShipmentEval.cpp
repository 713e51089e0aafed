/*
 * Scores loading one good onto one target by collecting graded votes in a rating sheet and
 * returning the sheet's average. RateShipmentOn gathers the stocks and the money need into a
 * ShipmentRating, votes on the price and on the shipment points, and then hands over to one method
 * chosen by the target: by the ship's fill state for a cargo ship, or RateWharf for the two
 * wharves. Those methods return nothing and work only through the shared sheet, so a vote added
 * anywhere shifts the final average. A sheet must therefore serve a single option.
 */
#include "game/ai/AIShipmentEval.h"

#include <algorithm>

#include "game/rules/Game.h"

namespace
{
// What AssessShipFill says of a cargo ship.
constexpr int SHIP_ROOM_FOR_ALL = 0;
constexpr int SHIP_GLUT = 1;
constexpr int SHIP_EMPTY = 2;

// Owning a storage building is not enough here; it counts only with a colonist on it.
bool HasStorage(const Player& seat)
{
    return seat.GetBuildingColonists(SmallWarehouse) != 0 ||
           seat.GetBuildingColonists(LargeWarehouse) != 0 ||
           seat.GetBuildingColonists(Storehouse) != 0;
}

// "NoHVG": with money wanted, high-priced goods are better sold than shipped.
int NoHighValueGrade(int price, int moneyNeed)
{
    // The caller skips this when the money need is Lo, so the second grade of each pair is for a
    // need that is neither Lo nor Hi. Price 2 gives Bad at Hi and Indifferent otherwise.
    if (price >= 4)
    {
        return moneyNeed == Hi ? VeryBad : Bad;
    }
    if (price >= 2)
    {
        return moneyNeed == Hi ? Bad : Indifferent;
    }
    if (price == 1)
    {
        return moneyNeed == Hi ? Indifferent : Good;
    }
    return Good;
}

int ChipsGrade(int chips)
{
    // Grades by the shipment points 0, 1, 2 to 3, 4 to 5 and 6 or more.
    static constexpr int grades[] = {VeryBad, Bad, Indifferent, Indifferent, Good, Good};
    // The table ends at 5 points, so 6 and more are caught first and negative counts are raised to
    // 0 to keep the index in range.
    return chips >= 6 ? VeryGood : grades[chips < 0 ? 0 : chips];
}

// What the votes for one option share. It holds references to the game, the seat and the sheet, so
// it must not outlive the call that builds it.
struct ShipmentRating
{
    const Game& game;
    const Player& seat;
    int good;
    // 0 to 2 is an index into game.ships; 3 and 4 are the Wharf and the Small Wharf.
    int target;
    int own;
    // Barrels of the same good held by the opponents together; the seat's own are in `own`.
    int sum;
    int moneyNeed;
    AIRatingSheet& sheet;

    void RateRoomForAll(const Ship& ship);
    void RateGlut(const Ship& ship);
    void RateEmpty(const Ship& ship);
    void RateWharf();
};

// With money need Lo this case adds no vote, and the shipment points alone decide.
void ShipmentRating::RateRoomForAll(const Ship& ship)
{
    if (moneyNeed == Lo)
    {
        return;
    }
    // Shipping a cheap good is good while a dearer one waits to be sold.
    bool dearerHeld = false;
    // The search starts at sugar at the earliest, so held indigo does not count as the dearer good
    // when corn is rated.
    for (int other = std::max(good + 1, int(GoodSugar)); other <= GoodCoffee; ++other)
    {
        dearerHeld = dearerHeld || seat.goods[other] > 0;
    }
    const int grade = good <= GoodSugar && dearerHeld ? Good : Bad;
    sheet.Vote(grade, "ShipSpaceForAll(own=%d,sum=%d,space=%d)", own, sum, ship.GetFreeSpace());
    sheet.Vote(VeryBad, "ShippingGuarantee");
}

void ShipmentRating::RateGlut(const Ship& ship)
{
    const int space = ship.GetFreeSpace();
    // Each barrel that does not fit costs one grade: own 5 with space 3 ends two grades below
    // VeryGood, before the storage bonus.
    int grade = space >= own ? VeryGood : ClampGrade(VeryGood - (own - space));
    const bool storage = HasStorage(seat);
    if (storage)
    {
        grade = ClampGrade(grade + 1);
    }
    sheet.Vote(grade, "ShipGlut(own=%d,space=%d,WH%c)", own, space, Flag(storage));
}

void ShipmentRating::RateEmpty(const Ship& ship)
{
    const int space = ship.GetFreeSpace();
    const float ownF = static_cast<float>(own);
    const float spaceF = static_cast<float>(space);
    int grade = VeryBad;
    if (space >= own)
    {
        // The tiers go by the part of the own stock that fits. With own 4, space 3 gives Good, 2
        // Indifferent, 1 Bad.
        grade = VeryGood;
    }
    else if (spaceF >= 0.75f * ownF)
    {
        grade = Good;
    }
    else if (spaceF >= 0.5f * ownF)
    {
        grade = Indifferent;
    }
    else if (spaceF >= 0.25f * ownF)
    {
        grade = Bad;
    }
    sheet.Vote(grade, "OwnShipment(own=%d,space=%d)", own, space);

    const int rest = space - own;
    const float restF = static_cast<float>(rest);
    const float sumF = static_cast<float>(sum);
    grade = VeryBad;
    // Rates how little of the room left over the opponents could use. Own 3, space 6 and sum 5
    // leave rest 3, which is above 0.34 * 5 = 1.7 but below 0.67 * 5 = 3.35, so Indifferent.
    if (rest == 0 || sum == 0)
    {
        grade = VeryGood;
    }
    else if (restF < 0.34f * sumF)
    {
        grade = Good;
    }
    else if (restF < 0.67f * sumF)
    {
        grade = Indifferent;
    }
    else if (rest < sum)
    {
        grade = Bad;
    }
    sheet.Vote(grade, "OpponentShipment(own=%d,sum=%d,space=%d)", own, sum, space);

    // Taking the empty ship keeps an opponent from filling it with a good he holds in bulk.
    int deciding = -1;
    float decidingShare = 0.0f;
    for (int other = GoodCorn; other <= GoodCoffee; ++other)
    {
        bool carried = other == good;
        for (const Ship& s : game.ships)
        {
            carried = carried || s.good == other;
        }
        // Skips the good being loaded, goods already on a ship, and goods of which the seat itself
        // holds at least half a shipload.
        if (carried || 2 * seat.goods[other] >= ship.capacity)
        {
            continue;
        }
        int held = 0;
        for (int i = 0; i < game.playerCount; ++i)
        {
            const Player* opponent = game.GetPlayer(i);
            // Opponents with a manned wharf are left out of the count.
            if (i != game.actingPlayer && opponent->GetBuildingColonists(Wharf) == 0 &&
                opponent->GetBuildingColonists(SmallWharf) == 0)
            {
                held += opponent->goods[other];
            }
        }
        const float share = static_cast<float>(held) / static_cast<float>(ship.capacity);
        // Exactly half a shipload is not enough. With capacity 6, 3 barrels give no vote, 4 give
        // 0.67 and Good, 5 give 0.83 and VeryGood. On equal shares the lower good stays.
        if (share > 0.5f && (deciding == -1 || share > decidingShare))
        {
            deciding = other;
            decidingShare = share;
        }
    }
    if (deciding != -1)
    {
        sheet.Vote(decidingShare > 0.75f ? VeryGood : Good, "PreventMassive(%s,f=%2.2f)",
                   GoodsNameTable[deciding], static_cast<double>(decidingShare));
    }

    const float load = static_cast<float>(own) / static_cast<float>(ship.capacity);
    // 4 barrels on a ship of 6 are 0.667 and just miss the vote; 5 on 7 are 0.71 and give Good.
    if (load > 0.67f)
    {
        sheet.Vote(load > 0.8f ? VeryGood : Good, "BigLoad(g=%2.2f)", static_cast<double>(load));
    }
    bool otherEmpty = false;
    for (int s = 0; s < SHIP_COUNT; ++s)
    {
        otherEmpty = otherEmpty || (s != target && game.ships[s].good == -1);
    }
    if (!otherEmpty)
    {
        sheet.Vote(VeryGood, "OnlyEmpty");
    }
    sheet.Vote(target == 2 ? VeryGood : Good, "SizeDoesMatter");
    // Ship 1 gets this on top of its Good, which places it between ship 0 (Good) and ship 2
    // (VeryGood).
    if (target == 1)
    {
        sheet.Vote(VeryGood, "SizeDoesMatterVG");
    }
}

void ShipmentRating::RateWharf()
{
    int largest = -1;
    for (int g = GoodCorn; g <= GoodCoffee; ++g)
    {
        // The strict comparison keeps the lower good on equal stocks, so only that one is rated as
        // the largest.
        if (seat.goods[g] > 0 && (largest == -1 || seat.goods[g] > seat.goods[largest]))
        {
            largest = g;
        }
    }
    if (good == largest)
    {
        sheet.Vote(VeryGood, "Largest");
    }
    else
    {
        sheet.Vote(Good, "NotLargest");
    }
    if (target == TARGET_SMALL_WHARF)
    {
        sheet.Vote(Indifferent, "SmallMeansWorse");
    }
}
} // namespace

// The opponents are everyone except game.actingPlayer, whichever seat is passed, so `seat` has to
// be the acting player's for `own` and `sum` to fit together.
float RateShipmentOn(CAIPlayer& ai, Player* seat, int good, int target, AIRatingSheet& sheet)
{
    const Game& game = RatedGame();
    int sum = 0;
    for (int i = 0; i < game.playerCount; ++i)
    {
        sum += i != game.actingPlayer ? game.GetPlayer(i)->goods[good] : 0;
    }
    ShipmentRating rating{
        game, *seat, good, target, seat->goods[good], sum, ai.AssessCriterion(aicrit::MoneyNeed, 0),
        sheet};

    if (rating.moneyNeed != Lo)
    {
        const int price = game.GetSellPrice(good);
        sheet.Vote(NoHighValueGrade(price, rating.moneyNeed), "NoHVG(price=%d,mn=%s)", price,
                   LevelName(rating.moneyNeed));
    }
    const int chips = ai.PreviewShipmentVP(seat, good, rating.own, target);
    sheet.Vote(ChipsGrade(chips), "VPChips(chips=%d)", chips);

    if (target >= 0 && target < SHIP_COUNT)
    {
        const Ship& ship = game.ships[target];
        // A result outside the three cases adds no vote, leaving the price and points votes to
        // decide.
        switch (ai.AssessShipFill(target))
        {
        case SHIP_ROOM_FOR_ALL:
            rating.RateRoomForAll(ship);
            break;
        case SHIP_GLUT:
            rating.RateGlut(ship);
            break;
        case SHIP_EMPTY:
            rating.RateEmpty(ship);
            break;
        default:
            break;
        }
    }
    else if (target == TARGET_WHARF || target == TARGET_SMALL_WHARF)
    {
        rating.RateWharf();
    }
    return sheet.Average();
}

float CAIPlayer::RateShipment(Player* seat, int good, int target)
{
    AIRatingSheet sheet(tracer);
    return RateShipmentOn(*this, seat, good, target, sheet);
}
