/*
 * Grades the taking of one plantation by collecting votes on a sheet and averaging them, so each
 * further vote weakens the ones before it. RatePlantationOn first checks how many of the type the
 * seat owns and stops at the limit. Otherwise a method for the type votes, and RateCommon adds
 * votes that hang on the seat's buildings. Tobacco and coffee can end the rating early, which
 * keeps those later votes out.
 */
#include "game/ai/AIPlantationEval.h"

#include <algorithm>

#include "game/rules/Game.h"

namespace
{
// Plantations of a type the evaluator never wants more of, corn to quarry.
constexpr int PlantationLimit[PlantationQuarry + 1] = {10, 4, 4, 3, 2, 3};

// Plantations of one type that make a trio for the Cloister.
constexpr int CLOISTER_TRIO = 3;

// Bundles what one rating works on. It holds references only and owns nothing, so it must not
// outlive the game, seat or sheet.
struct PlantationRating
{
    CAIPlayer& ai;
    Game& game;
    Player& seat;
    AIRatingSheet& sheet;

    // True for an unstaffed building too; where staffing matters, GetBuildingColonists is asked
    // instead.
    bool Owns(int building) const { return seat.FindBuilding(building) != nullptr; }
    int Stage() const { return ai.AssessCriterion(aicrit::Stage, 0); }

    void RateCorn();
    void RateIndigoOrSugar(int type);
    // Returns false when a criterion ended the rating.
    bool RateTobaccoOrCoffee(int type);
    void RateQuarry();
    void RateForest();
    void RateCommon(int type);
};

void PlantationRating::RateCorn()
{
    const int corn = seat.CountPlantations(PlantationCorn);
    const int all = seat.GetPlantationCount();
    // The half is rounded down: one corn among three plantations passes as 1 <= 1, two among three
    // fail as 2 > 1. A seat without plantations passes as well.
    int grade = corn < 3 && corn <= all / 2 ? VeryGood : Good;
    if (corn == 2 && ai.AssessCriterion(aicrit::PlantationTypeNeed, PlantationCorn) == Lo)
    {
        grade = Indifferent;
    }
    // Comes last and so replaces either grade above: it lowers VeryGood and lifts Indifferent.
    if (ai.CountCropKinds() >= 3)
    {
        grade = Good;
    }
    sheet.Vote(grade, "CornNeed");
    // A second vote that pulls the average for the second corn plantation halfway down to Good.
    if (corn == 1 && grade == VeryGood)
    {
        sheet.Vote(Good, "SecondGood");
    }
    if (Stage() == Lo && seat.CountPlantations(PlantationTobacco) == 0 &&
        seat.CountPlantations(PlantationCoffee) == 0)
    {
        sheet.Vote(Indifferent, "TradingStage");
    }
}

void PlantationRating::RateIndigoOrSugar(int type)
{
    const bool indigo = type == PlantationIndigo;
    const int small = indigo ? SmallIndigoPlant : SmallSugarMill;
    const int large = indigo ? LargeIndigoPlant : LargeSugarMill;
    const int q = seat.CountPlantations(type);
    // The sum tells the cases apart: 0 for no building, 1 for the small one only, 3 for the large
    // one only, 4 for both.
    const int bp = (Owns(small) ? 1 : 0) + (Owns(large) ? 3 : 0);
    int grade;
    if (bp == 0)
    {
        grade = q == 0 ? Indifferent : VeryBad;
    }
    else if (bp == 1)
    {
        grade = q == 0 ? VeryGood : Bad;
    }
    else
    {
        // With the large building each plantation owned costs one grade: none gives VeryGood, one
        // Good, two Indifferent.
        grade = ClampGrade(VeryGood - q);
    }
    sheet.Vote(grade, "Indigo/Sugar(q=%d,bp=%d)", q, bp);

    // The first plantation for a lone small building already got VeryGood, so need and lead are
    // not asked.
    if (!(q == 0 && bp == 1))
    {
        const int need = ai.AssessCriterion(aicrit::PlantationTypeNeed, type);
        const bool lateFactory = need == Hi && Owns(Factory);
        const int diversity = need + 1 + (lateFactory ? 1 : 0);
        const int lead = ai.AssessCriterion(aicrit::PlantationTypeLead, type);
        const int monopoly = lead + 2;
        // Only the stronger reason votes, and a tie goes to monopoly. At equal levels monopoly
        // wins even with the Factory, since need + 2 merely equals lead + 2.
        if (diversity > monopoly)
        {
            sheet.Vote(diversity, "Diversity(lev=%s%s)", LevelName(need),
                       lateFactory ? ",LateFactory" : "");
        }
        else
        {
            sheet.Vote(monopoly, "Monopoly(lev=%s)", LevelName(lead));
        }
    }

    if (!indigo && (Owns(LargeIndigoPlant) || Owns(SmallSugarMill)))
    {
        sheet.Vote(q < 3 ? VeryGood : Good, "SugarStrategy(q=%d)", q);
    }
}

bool PlantationRating::RateTobaccoOrCoffee(int type)
{
    const bool tobacco = type == PlantationTobacco;
    const int building = tobacco ? TobaccoStorage : CoffeeRoaster;
    const int otherBuilding = tobacco ? CoffeeRoaster : TobaccoStorage;
    const int otherType = tobacco ? PlantationCoffee : PlantationTobacco;
    const int q = seat.CountPlantations(type);
    const bool has = Owns(building);

    // A building without its crop settles the matter with a single vote; returning false keeps
    // RateCommon from diluting it.
    if (has && q == 0)
    {
        // A quarry in the offer that the seat may take is worth more while it has none.
        bool quarryOffered = false;
        if (seat.CountPlantations(PlantationQuarry) == 0)
        {
            for (int slot = 0; slot < OFFER_SLOTS; ++slot)
            {
                // The first quarry slot found decides, whether or not it can be taken.
                if (game.plantationOffer[slot] == PlantationQuarry)
                {
                    quarryOffered = game.CanTakePlantation(slot) != 0;
                    break;
                }
            }
        }
        if (quarryOffered)
        {
            sheet.Vote(Good, "Virgin/Quarry");
        }
        else
        {
            sheet.Vote(VeryGood, "VirginBuilding");
        }
        return false;
    }
    // The crop could never be processed, so this single vote also ends the rating.
    if (!has && game.buildingSupply[building] == 0)
    {
        sheet.Vote(VeryBad, "NoBuildingAndNoHopeForIt");
        return false;
    }

    // With the building q is at least 1 here, so one plantation gives 5 - 1 = 4 and two give 3.
    // Without it, none gives 3 and one gives 2.
    sheet.Vote(has ? ClampGrade(5 - q) : ClampGrade(3 - q), "Ordinal(q=%d%s)", q,
               has ? ",bldg" : "");
    const bool ownsOther = Owns(otherBuilding);
    // Owning the other building always brings this vote, with the milder Bad. A plantation of the
    // other crop alone brings VeryBad, and only while the seat has none of this type.
    if (!has && ((q == 0 && seat.CountPlantations(otherType) > 0) || ownsOther))
    {
        sheet.Vote(ownsOther ? Bad : VeryBad, "OtherHVG");
    }
    if (!has)
    {
        const Player* previous = ai.GetPreviousSeat();
        const int prevq = previous->CountPlantations(type);
        const bool prevBuilding = previous->FindBuilding(building) != nullptr;
        // A previous seat with one such plantation gives VeryGood - 1, which is Good; if it also
        // has the building, two more grades go and Bad remains.
        int grade = ClampGrade(VeryGood - prevq);
        if (prevBuilding)
        {
            grade = ClampGrade(grade - 2);
        }
        sheet.Vote(grade, "HVGCompetition(prevpq=%d%s)", prevq, prevBuilding ? ",bldg" : "");
    }
    if (Owns(LargeIndigoPlant) || Owns(LargeSugarMill))
    {
        sheet.Vote(Bad, "SugarStrategy");
    }
    if (Stage() == Hi && q == 0 && !has)
    {
        sheet.Vote(ownsOther ? VeryBad : Bad, "LateStage");
    }
    return true;
}

void PlantationRating::RateQuarry()
{
    const int q = seat.CountPlantations(PlantationQuarry);
    const int left = game.plantationPile[PlantationQuarry];
    const int stage = Stage();
    int grade;
    // The late stage is tested first and outweighs any count of quarries.
    if (stage == Hi)
    {
        grade = Bad;
    }
    else if (q == 0)
    {
        grade = VeryGood;
    }
    else if (q == 1)
    {
        // With quarries left, this Good is joined by the SecondQuarry vote below and averages
        // higher; with none left, VeryGood stands alone.
        grade = left > 0 ? Good : VeryGood;
    }
    else if (seat.CountOccupiedPlantations(PlantationQuarry) == 2)
    {
        grade = ai.AssessCriterion(aicrit::FinancialCondition, 0) == Lo ? Good : Indifferent;
    }
    else
    {
        grade = Bad;
    }
    sheet.Vote(grade, "Quarry(has=%d,avail=%d)", q, left);
    if (q == 1 && left > 0 && stage != Hi)
    {
        sheet.Vote(VeryGood, "SecondQuarry");
    }
}

void PlantationRating::RateForest()
{
    const int forests = seat.CountPlantations(PlantationForest);
    const int quarries = seat.CountPlantations(PlantationQuarry);
    const int left = game.plantationPile[PlantationQuarry];
    // An odd count means the next forest completes a pair, and the vote below counts forests in
    // pairs.
    sheet.Vote(forests % 2 == 1 ? Good : Indifferent, "ForestOddity(fq=%d)", forests);
    // Two forests weigh as much as one quarry: one quarry and three forests make 1 + 1 = 2, which
    // lowers Good to Bad.
    sheet.Vote(ClampGrade(Good - (quarries + forests / 2)), "Discount(qq=%d, fq=%d)", quarries,
               forests);
    // An empty pile gives VeryGood and one quarry left gives Good; a large pile sinks no lower
    // than Bad.
    sheet.Vote(std::max(int(Bad), ClampGrade(VeryGood - left)), "LowQuarries(aq=%d)", left);
}

void PlantationRating::RateCommon(int type)
{
    if (seat.GetBuildingColonists(Hospice) != 0)
    {
        sheet.Vote(Good, "Hospice");
    }
    if (Owns(Residence) && Stage() == Hi)
    {
        sheet.Vote(Good, "LateResidence");
    }
    if (Owns(Cloister))
    {
        // Taking nothing has type -1, which must not be counted as a plantation; it ends as Bad
        // below, like a type the seat has none of.
        const int q = type >= 0 ? seat.CountPlantations(type) : 0;
        sheet.Vote(q == 1 ? Indifferent : (q == CLOISTER_TRIO - 1 ? Good : Bad), "CloisterTrio");
    }
}
} // namespace

float RatePlantationOn(CAIPlayer& ai, int type, AIRatingSheet& sheet)
{
    PlantationRating rating{ai, RatedGame(), RatedSeat(), sheet};
    // Type -1 and the forest have no entry in PlantationLimit, so this range test also guards the
    // index.
    if (type >= PlantationCorn && type <= PlantationQuarry)
    {
        const int owned = rating.seat.CountPlantations(type);
        if (owned >= PlantationLimit[type])
        {
            sheet.Vote(VeryBad, "PlantationLimitLock(%d/%d)", owned, PlantationLimit[type]);
            // Returning here keeps the refusal at full strength; further votes would soften the
            // average.
            return sheet.Average();
        }
    }
    switch (type)
    {
    case -1:
        sheet.Vote(Indifferent, "PlantNone");
        break;
    case PlantationCorn:
        rating.RateCorn();
        break;
    case PlantationIndigo:
    case PlantationSugar:
        rating.RateIndigoOrSugar(type);
        break;
    case PlantationTobacco:
    case PlantationCoffee:
        if (!rating.RateTobaccoOrCoffee(type))
        {
            return sheet.Average();
        }
        break;
    case PlantationQuarry:
        rating.RateQuarry();
        break;
    case PlantationForest:
        rating.RateForest();
        break;
    default:
        break;
    }
    rating.RateCommon(type);
    return sheet.Average();
}

float CAIPlayer::RatePlantation(int plantationType)
{
    AIRatingSheet sheet(tracer);
    return RatePlantationOn(*this, plantationType, sheet);
}
