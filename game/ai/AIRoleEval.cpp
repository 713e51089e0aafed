/*
 * Rates one role card for the current seat by collecting grades in a sheet, whose average is the
 * result. Outside the last round the doubloons on the card come first: a bonus large enough for
 * the seat's need of money casts the only vote, while a smaller one is just one vote among others.
 * The criteria of the card's role then add theirs, and several roles stop early when taking them
 * would gain nothing. Some criteria ask the computer player to rate buildings, plantations, sales
 * or other role cards, so rating one card can run other evaluators.
 */
#include "game/ai/AIRoleEval.h"

#include <algorithm>
#include <string>

#include "game/rules/Game.h"

namespace
{
// Doubloons on a card that force taking it, by the money need: 4 always, 3 with some need, 2 with
// a high one.
constexpr int FORCED_BONUS_ANY = 4;
constexpr int FORCED_BONUS_MED = 3;
constexpr int FORCED_BONUS_HI = 2;
// A rating of another card above this makes the prospector's bonus merely good.
constexpr float OTHER_ROLE_VERY_GOOD = 0.9f;
// Plantations below which a prospector would rather settle.
constexpr int PLANTATION_SHORTAGE = 4;

// The seat's doubloons are raised by a card's doubloons while the buildings are rated as if it
// held them; the guard lowers them again whatever happens.
class DoubloonBonus
{
public:
    // The money is added at construction, so the guard needs a block of its own around just the
    // ratings that are to see it.
    DoubloonBonus(Player& seat, int bonus) : m_seat(seat), m_bonus(bonus)
    {
        m_seat.doubloons += m_bonus;
    }
    ~DoubloonBonus() { m_seat.doubloons -= m_bonus; }
    // A copy would take the same bonus off the seat twice, once in each destructor.
    DoubloonBonus(const DoubloonBonus&) = delete;
    DoubloonBonus& operator=(const DoubloonBonus&) = delete;

private:
    Player& m_seat;
    int m_bonus;
};

// Binds one rating to its game, seat, card and sheet for the length of a RateRoleOn call. The role
// methods return nothing: their result is the votes they leave in the sheet, so an early return
// keeps what was voted before it.
struct RoleRating
{
    CAIPlayer& ai;
    Game& game;
    Player& seat;
    int role;
    AIRatingSheet& sheet;

    int Level(int criterion, int argument = 0) { return ai.AssessCriterion(criterion, argument); }
    // Staffed asks for colonists in the building, Owns only for the building itself; RateCaptain
    // counts the UnionHall even when it is empty.
    bool Staffed(int building) const { return seat.GetBuildingColonists(building) != 0; }
    bool Owns(int building) const { return seat.FindBuilding(building) != nullptr; }
    // The best rating among the buildings the seat could buy, -1.0 when none; the id of the best
    // one, or -1.
    float BestBuilding(int* bestId);

    // Each returns false when the rating ends at once.
    bool RateBonus();
    void RateSettler();
    void RateMayor();
    void RateBuilder();
    void RateCraftsman();
    void RateTrader();
    void RateCaptain();
    void RateProspector();
};

// Walks the ids upwards and replaces the best one only on a strictly higher rating, so the lowest
// id wins a tie. CanBuildType reads the live game, which is why a DoubloonBonus around the call
// can widen the choice.
float RoleRating::BestBuilding(int* bestId)
{
    float best = -1.0f;
    *bestId = -1;
    for (int id = 0; id < BUILDING_COUNT; ++id)
    {
        if (game.CanBuildType(id))
        {
            const float r = ai.RateBuilding(id);
            if (r > best)
            {
                best = r;
                *bestId = id;
            }
        }
    }
    return best;
}

bool RoleRating::RateBonus()
{
    const int cardLevel = Level(aicrit::RoleBonus, role);
    const int moneyNeed = Level(aicrit::MoneyNeed);
    const int dbl = game.roleDoubloons[role];
    // The needed bonus falls as the need rises: 4 doubloons force at any level, 3 force at Med but
    // not at Lo, and 2 force only at Hi.
    const bool forced = (dbl >= FORCED_BONUS_HI && moneyNeed == Hi) ||
                        (dbl >= FORCED_BONUS_MED && moneyNeed == Med) || dbl >= FORCED_BONUS_ANY;
    if (forced)
    {
        int grade = VeryGood;
        // The text grows with the reasons found and is used as the format of the final vote, so
        // the parts appended below must not contain a percent sign; the two placeholders here
        // match the two arguments there.
        std::string text = "BonusForced(dbl=%d,mn=%s";
        // A forced card starts at VeryGood, and each case can only lower it to Good, which still
        // leaves it as the whole rating.
        switch (role)
        {
        case RoleTrader:
            // A trader card loses its top grade only if all three hold: a Lo trading outlook, no
            // Hi need of money, and the captain still open as another choice.
            if (Level(aicrit::TradingPrognosis, 0) == Lo && moneyNeed != Hi &&
                game.CanChooseRole(RoleCaptain))
            {
                grade = Good;
                text += ",tp=Lo";
            }
            break;
        case RoleCaptain:
            if (game.CanChooseRole(RoleTrader))
            {
                grade = Good;
                text += ",sp=Lo";
            }
            break;
        case RoleSettler:
        {
            const int end = Level(aicrit::IsAboutToEnd);
            if (end != Lo)
            {
                grade = Good;
                text += std::string(",IsAboutToEnd=") + LevelName(end);
            }
            break;
        }
        case RoleBuilder:
            // The buildings are rated with the card's doubloons already in hand, since taking the
            // card would bring them. The inner block takes the money back before the result is
            // judged.
            if (game.CanChooseRole(RoleBuilder))
            {
                int bestId = -1;
                float best = -1.0f;
                {
                    const DoubloonBonus bonus(seat, dbl);
                    best = BestBuilding(&bestId);
                }
                if (best < 0.0f)
                {
                    grade = Good;
                    text += ",bb < 0";
                }
            }
            break;
        case RoleProspector1:
        case RoleProspector2:
            // Only the cards from settler to captain are rated, never a prospector, so this call
            // back into RateRole cannot come round to itself. Each inner rating votes in its own
            // sheet and leaves this average alone.
            for (int card = RoleSettler; card <= RoleCaptain; ++card)
            {
                if (game.CanChooseRole(card) && ai.RateRole(card) > OTHER_ROLE_VERY_GOOD)
                {
                    grade = Good;
                    text += "OtherVG";
                }
            }
            break;
        default:
            break;
        }
        text += ")";
        sheet.Vote(grade, text.c_str(), dbl, LevelName(moneyNeed));
        return false;
    }
    if (dbl != 0)
    {
        // This sum decides only at Med, for 1 or 2 doubloons. Lo looks at the card's level alone,
        // and Hi gets here with a single doubloon, as 2 would have been forced above.
        int grade = ai.CombineLevelsSum(cardLevel, moneyNeed);
        if (moneyNeed == Lo)
        {
            grade = cardLevel == Hi ? Good : Indifferent;
        }
        else if (moneyNeed == Hi)
        {
            grade = VeryGood;
        }
        sheet.Vote(grade, "Bonus(dbl=%d,mn=%s)", dbl, LevelName(moneyNeed));
    }
    return true;
}

void RoleRating::RateSettler()
{
    // Free plantation spaces set the first grade: 11 or more VeryGood, 9 or 10 Good, 6 to 8
    // Indifferent, 4 or 5 Bad. With 3 or fewer the VeryBad vote also ends the settler's criteria,
    // so no later one can lift it.
    const int q = MAX_PLANTATIONS - seat.GetPlantationCount();
    int grade = VeryBad;
    if (q >= 11)
    {
        grade = VeryGood;
    }
    else if (q >= 9)
    {
        grade = Good;
    }
    else if (q >= 6)
    {
        grade = Indifferent;
    }
    else if (q >= 4)
    {
        grade = Bad;
    }
    sheet.Vote(grade, "FreeSlots(q=%d)", q);
    if (grade == VeryBad)
    {
        return;
    }

    const int plantations = seat.GetPlantationCount();
    const int buildings = seat.GetBuildingCount();
    const int quarries = seat.CountPlantations(PlantationQuarry);
    // Votes only against the card: a seat with at least one quarry and three or more plantations
    // beyond its buildings has settled ahead of its town.
    if (plantations - buildings > 2 && quarries >= 1)
    {
        sheet.Vote(VeryBad, "Plant/Bldg balance(p=%d,b=%d)", plantations, buildings);
    }

    if (Level(aicrit::Stage) < Hi)
    {
        if (Staffed(ConstructionHut))
        {
            sheet.Vote(VeryBad, "QuarryNeed(hasCH)");
        }
        else
        {
            const int deficit = Level(aicrit::QuarryDeficit);
            // The need starts at VeryGood and drops a grade per quarry owned, then the deficit
            // shifts it by one. With one quarry it is Good, which a Lo deficit makes Indifferent
            // and a Hi one VeryGood; with none it stays VeryGood whatever the deficit.
            int need = ClampGrade(VeryGood - quarries);
            if (quarries > 0 && deficit == Lo)
            {
                need = ClampGrade(need - 1);
            }
            if (quarries < 2 && deficit == Hi)
            {
                need = ClampGrade(need + 1);
            }
            sheet.Vote(need, "QuarryNeed(q=%d,qdef=%s)", quarries, LevelName(deficit));
        }
    }

    float best = -1.0f;
    int bestType = -1;
    for (int slot = 0; slot < OFFER_SLOTS; ++slot)
    {
        const int type = game.plantationOffer[slot];
        // Empty slots are passed over, and quarries too, because the quarry is rated once after
        // the loop.
        if (type == -1 || type == PlantationQuarry)
        {
            continue;
        }
        const float r = ai.RatePlantation(type);
        if (r > best)
        {
            best = r;
            bestType = type;
        }
    }
    const float quarry = ai.RatePlantation(PlantationQuarry);
    // The quarry also wins a tie with the best offered plantation.
    if (quarry >= best)
    {
        best = quarry;
        bestType = PlantationQuarry;
    }
    // A poor offer is a reason to settle now, before it is drawn anew; a good one, less so.
    const int offerGrade = ClampGrade(ai.GradeFromScore(best) + (best < 0.0f ? 1 : -1));
    sheet.Vote(offerGrade, "RandomPlantations(max=%2.2f,plant=%s)", static_cast<double>(best),
               PlantationNameTable[bestType]);

    const int end = Level(aicrit::IsAboutToEnd);
    if (end != Lo)
    {
        sheet.Vote(end == Med ? Indifferent : Bad, "IsAboutToEnd(%s)", LevelName(end));
    }
}

void RoleRating::RateMayor()
{
    if (seat.GetBuildingCount() == 0)
    {
        sheet.Vote(VeryBad, "NoBuildingLock");
        return;
    }
    const bool lastRound = game.lastRound != 0;
    if (lastRound || Level(aicrit::IsAboutToEnd) == Hi)
    {
        // Near the end an empty large building can be worth the card by itself, provided the
        // look-ahead gives this seat more than the best of the others. In the last round the first
        // such building closes the rating; before it, every one adds a VeryGood and the other
        // criteria still vote.
        for (ListIterator<Building> it(seat.buildings); it.HasCurrent(); it.Next())
        {
            const Building* building = it.Current();
            if (!building->IsLarge() || building->colonists != 0 || building->id == Statue)
            {
                continue;
            }
            int own = 0;
            int bestOther = 0;
            ai.ForecastPhaseGains(&own, &bestOther);
            if (own > bestOther)
            {
                sheet.Vote(VeryGood, "BonusOccupation(%s)", BuildingNameTable[building->id]);
                if (lastRound)
                {
                    return;
                }
            }
        }
    }

    const int imbalance = Level(aicrit::ShipImbalance);
    if (imbalance != Lo)
    {
        // Only Med and Hi get here, so the vote is Indifferent or Good.
        sheet.Vote(imbalance + 1, "ShipImbalance(ship=%d,pq=%d)", game.colonistShip,
                   game.playerCount);
    }

    const float placement = ai.ForecastPhaseScore();
    sheet.Vote(ai.GradeFromScore(placement), "OccupationProfit(%2.2f)",
               static_cast<double>(placement));

    int kinds = 0;
    int empty = 0;
    const int total = ai.CountProductionPairs(kinds, &empty);
    if (!lastRound && empty != 0)
    {
        // With no pairs at all the ratio is set to 1, which avoids a division by zero. Otherwise 2
        // empty pairs of 5 give 0.4 and Good, while 3 of 5 give 0.6 and VeryGood.
        const float ratio =
            total == 0 ? 1.0f : static_cast<float>(empty) / static_cast<float>(total);
        sheet.Vote(ratio > 0.5f ? VeryGood : (ratio >= 0.34f ? Good : Indifferent),
                   "EmptyPairs(total=%d,empty=%d)", total, empty);
    }

    const int spaces = seat.CountEmptySpaces();
    // Colonists waiting in town fill no space, so they are left out of the placed ones.
    const int placed = seat.CountColonists() - seat.townColonists;
    int grade = Bad;
    // The share of vacant spaces sets the grade: 6 empty and 6 filled give exactly 0.5, which is
    // Indifferent, as Good needs more than that. A seat with neither spaces nor placed colonists
    // keeps Bad.
    if (spaces + placed > 0)
    {
        const float ratio = static_cast<float>(spaces) / static_cast<float>(spaces + placed);
        if (ratio > 0.75f)
        {
            grade = VeryGood;
        }
        else if (ratio > 0.5f)
        {
            grade = Good;
        }
        else if (ratio > 0.33f)
        {
            grade = Indifferent;
        }
    }
    sheet.Vote(grade, "Vacat");
}

void RoleRating::RateBuilder()
{
    if (seat.GetPlantationCount() == 0)
    {
        sheet.Vote(Bad, "NoPlantations");
    }
    int bestId = -1;
    const float best = BestBuilding(&bestId);
    // The best rating is lowered by 0.25 before it is graded, so 0.6 counts as 0.35. The floor of
    // -1.0 keeps the case of no affordable building at the value BestBuilding gives it.
    sheet.Vote(ai.GradeFromScore(std::max(-1.0f, best - 0.25f)), "BestBuilding(max=%2.2f,%s)",
               static_cast<double>(best), bestId >= 0 ? BuildingNameTable[bestId] : "");
    if (Staffed(University))
    {
        sheet.Vote(Good, "University");
    }
    const int free = CITY_SPACES - seat.GetUsedCitySpaces();
    if (free > 8 && best > 0.0f)
    {
        const int condition = Level(aicrit::FinancialCondition);
        // A Lo condition gives Indifferent, Med Good and Hi VeryGood; a wholly empty city adds one
        // more grade, and the clamp holds Hi at VeryGood.
        sheet.Vote(ClampGrade(condition + 2 + (free == CITY_SPACES ? 1 : 0)),
                   "FinancialCondition(fc=%s,slots=%d)", LevelName(condition), free);
    }
    else if (free == 1 && game.lastRound == 0)
    {
        // With one city space left, the card is judged by whether the seat is ahead: VeryGood when
        // winning, VeryBad when not.
        const bool winning = ai.IsWinning(&seat) != 0;
        sheet.Vote(winning ? VeryGood : VeryBad, "LastFreeSlot(%s)",
                   winning ? "WINNING" : "not winning");
    }
}

void RoleRating::RateCraftsman()
{
    if (game.lastRound != 0)
    {
        sheet.Vote(VeryBad, "LastRound");
        return;
    }
    int kinds = 0;
    int largest = 0;
    ai.CountProducibleGoods(kinds, largest);
    if (kinds == 0)
    {
        sheet.Vote(VeryBad, "NoProductionLock");
        return;
    }
    const int moneyNeed = Level(aicrit::MoneyNeed);
    if (moneyNeed != Lo && Staffed(Factory) && kinds >= 2)
    {
        sheet.Vote(kinds == 2 ? Good : VeryGood, "Factory(types=%d)", kinds);
    }
    const int trading = Level(aicrit::TradingPrognosis, 1);
    const int shipping = Level(aicrit::ShippingPrognosis, 1);
    // The better of two uses of the goods counts. Both sums stay on the scale: trading plus need
    // runs from 0 to 4, shipping plus one from 1 to 3. Med trading with Hi need and Lo shipping
    // gives 3, Good.
    sheet.Vote(std::max(trading + moneyNeed, shipping + 1), "Trading/Shipping(tp=%s,mn=%s;sp=%s)",
               LevelName(trading), LevelName(moneyNeed), LevelName(shipping));
    const int prevalence = Level(aicrit::GoodsPrevalence);
    if (prevalence != Lo)
    {
        // The grade falls as the level rises: Med votes Good, Hi only Indifferent.
        sheet.Vote(prevalence == Med ? Good : Indifferent, "GoodsPrevalence(gp=%s)",
                   LevelName(prevalence));
    }
}

void RoleRating::RateTrader()
{
    if (game.lastRound != 0)
    {
        sheet.Vote(VeryBad, "LastRound");
        return;
    }
    const bool room = game.HasTradingHouseRoom() != 0;
    const bool tradingPost = Staffed(TradingPost);
    float best = -1.0f;
    int bestGood = -1;
    for (int good = GoodCorn; good <= GoodCoffee; ++good)
    {
        // A full trading house rules out a sale unless the seat has a staffed TradingPost; an
        // Office alone does not help there.
        if (seat.goods[good] < 1 || (!room && !tradingPost))
        {
            continue;
        }
        float r;
        if (Staffed(Office) || tradingPost)
        {
            // The 1 asks for a rating by price alone, without the criteria about blocking the
            // trading house.
            r = ai.RateSale(good, 1);
        }
        else if (InTradingHouse(game, good))
        {
            continue;
        }
        else
        {
            r = ai.RateSale(good, 0);
        }
        if (r > best)
        {
            best = r;
            bestGood = good;
        }
    }
    if (bestGood == -1)
    {
        sheet.Vote(VeryBad, "CannotSellLock");
        return;
    }
    const int trading = Level(aicrit::TradingPrognosis, 0);
    const int moneyNeed = Level(aicrit::MoneyNeed);
    // Two levels of 0 to 2 add up to a grade of 0 to 4, so no clamp is needed.
    sheet.Vote(trading + moneyNeed, "Trading(tp=%s,mn=%s,BestGood=%s=%2.2f%s)", LevelName(trading),
               LevelName(moneyNeed), GoodsNameTable[bestGood], static_cast<double>(best), "");

    // Finds the highest profit another seat could make in this phase, under the same selling
    // rules. The good's own number serves as its base price, with 1 added for a staffed
    // SmallMarket and 2 for a LargeMarket.
    int maxProfit = 0;
    for (int other = game.NextSeat(game.actingPlayer); other != game.actingPlayer;
         other = game.NextSeat(other))
    {
        const Player* player = game.GetPlayer(other);
        for (int good = GoodCorn; good <= GoodCoffee; ++good)
        {
            const bool canSell = player->GetBuildingColonists(TradingPost) != 0 ||
                                 (room && (player->GetBuildingColonists(Office) != 0 ||
                                           !InTradingHouse(game, good)));
            if (player->goods[good] > 0 && canSell)
            {
                const int profit = good + (player->GetBuildingColonists(SmallMarket) != 0 ? 1 : 0) +
                                   (player->GetBuildingColonists(LargeMarket) != 0 ? 2 : 0);
                maxProfit = std::max(maxProfit, profit);
            }
        }
    }
    const int myProfit = game.GetSellPrice(bestGood);
    int grade = Good;
    // The order of the tests matters. With an own profit of 3, a rival's 6 gives VeryBad, 4 or 5
    // Bad, 3 Indifferent, 2 Good and 1 or 0 VeryGood. An own profit of 0 ends in the first branch,
    // whatever the others can earn.
    if (maxProfit >= 2 * myProfit)
    {
        grade = VeryBad;
    }
    else if (maxProfit > myProfit)
    {
        grade = Bad;
    }
    else if (maxProfit == myProfit)
    {
        grade = Indifferent;
    }
    else if (2 * maxProfit <= myProfit)
    {
        grade = VeryGood;
    }
    // A lone profit of 1 against nothing would count as VeryGood by the doubling rule; it is held
    // at Good.
    if (maxProfit == 0 && myProfit == 1)
    {
        grade = Good;
    }
    sheet.Vote(grade, "Competition(myProfit=%d,maxProfit=%d%s)", myProfit, maxProfit, "");
}

void RoleRating::RateCaptain()
{
    // Both halves of the pair are the same shipping forecast, which plays its phases on copies
    // without drawing, so one forecast gives both.
    const int shipping = Level(aicrit::ShippingPrognosis, 0);
    sheet.Vote(ai.CombineLevelsSum(shipping, shipping), "Shipping(sp=%s)", LevelName(shipping));
    if (Owns(UnionHall))
    {
        sheet.Vote(Good, "UnionHall");
    }
    if (game.roleCards[RoleTrader] != -1)
    {
        const int own = ai.AssessTradingProspect(&seat, 0);
        int best = Lo;
        for (int i = 0; i < game.playerCount; ++i)
        {
            if (i != game.actingPlayer)
            {
                best = std::max(best, ai.AssessTradingProspect(game.GetPlayer(i), 0));
            }
        }
        // Votes only when some other seat has a better trading prospect than this one: VeryGood
        // for Lo against Hi, Good for a gap of one level.
        if (own < best)
        {
            sheet.Vote(own == Lo && best == Hi ? VeryGood : Good, "NukeTrader(tp=%s,mtp=%s)",
                       LevelName(own), LevelName(best));
        }
    }
}

void RoleRating::RateProspector()
{
    if (game.lastRound != 0)
    {
        sheet.Vote(VeryBad, "LastRound");
        return;
    }
    const int moneyNeed = Level(aicrit::MoneyNeed);
    const int dbl = game.roleDoubloons[role];
    int grade = moneyNeed + 1;
    // One choosable card with 2 or more doubloons costs a grade, and the break keeps further ones
    // from costing more. If that card is the prospector itself, the rise for its own bonus below
    // makes up for it.
    for (int card = 0; card < ROLE_COUNT; ++card)
    {
        if (game.CanChooseRole(card) && game.roleDoubloons[card] >= 2)
        {
            grade = ClampGrade(grade - 1);
            break;
        }
    }
    if (dbl > 1)
    {
        grade = ClampGrade(grade + 1);
    }
    else if (dbl == 0)
    {
        grade = ClampGrade(grade - 1);
    }
    sheet.Vote(grade, "Money(mn=%s,bonus=%d)", LevelName(moneyNeed), dbl);

    const int pq = seat.GetPlantationCount();
    // RateRole is asked even when the builder card cannot be chosen; the test below then ignores
    // the result.
    const float builder = ai.RateRole(RoleBuilder);
    if ((pq < PLANTATION_SHORTAGE && game.CanChooseRole(RoleSettler)) ||
        (game.CanChooseRole(RoleBuilder) && builder >= 0.0f))
    {
        sheet.Vote(Bad, "Plantation/Building shortage(pq=%d,bd=%2.2f)", pq,
                   static_cast<double>(builder));
    }
}
} // namespace

float RateRoleOn(CAIPlayer& ai, int role, AIRatingSheet& sheet)
{
    RoleRating rating{ai, RatedGame(), RatedSeat(), role, sheet};
    // The last round skips the doubloons entirely, so there a bonus can neither vote nor settle
    // the rating.
    if (rating.game.lastRound == 0 && !rating.RateBonus())
    {
        return sheet.Average();
    }
    switch (role)
    {
    case RoleSettler:
        rating.RateSettler();
        break;
    case RoleMayor:
        rating.RateMayor();
        break;
    case RoleBuilder:
        rating.RateBuilder();
        break;
    case RoleCraftsman:
        rating.RateCraftsman();
        break;
    case RoleTrader:
        rating.RateTrader();
        break;
    case RoleCaptain:
        rating.RateCaptain();
        break;
    // Both prospector cards share this branch and differ only in the doubloons read through role.
    default:
        rating.RateProspector();
        break;
    }
    return sheet.Average();
}

float CAIPlayer::RateRole(int role)
{
    // A fresh sheet for each call keeps nested ratings from mixing their votes.
    AIRatingSheet sheet(tracer);
    return RateRoleOn(*this, role, sheet);
}
