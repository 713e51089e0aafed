// The role tutorial's prepared games as the program finds them in Tutorial.paq: each reads back as
// a saved game, the local human is about to choose the role card, and the rules let him take every
// step the role's script asks for, by the same clicks the script highlights.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/PCore.h"
#include "Core/PVFS.h"
#include "game/rules/Game.h"
#include "game/rules/SavedGame.h"
#include "mfc/MfcException.h"
#include "mfc/MfcMemFile.h"
#include "tests/data/DataPacks.h"

namespace
{
// The first byte of a saved game: the version of the game record.
constexpr char RECORD_VERSION = 2;
// More turns than a lap of five seats takes.
constexpr int MAX_TURNS_AWAY = 20;

struct RoleSave
{
    const char* role;
    int32_t card;
    int32_t seats;
};

const RoleSave ROLE_SAVES[] = {{"Settler", RoleSettler, 3},       {"Mayor", RoleMayor, 3},
                               {"Builder", RoleBuilder, 3},       {"Craftsman", RoleCraftsman, 3},
                               {"Trader", RoleTrader, 3},         {"Captain", RoleCaptain, 3},
                               {"Prospector", RoleProspector1, 4}};

std::string WriteSave(Game& game)
{
    CMemFile file;
    WriteSavedGame(game, file);
    std::string bytes(file.GetLength(), '\0');
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// The human chooses the card and its immediate effect follows, as the side panel does.
void ChooseCard(Game& game, int32_t card)
{
    ASSERT_EQ(game.ChooseRole(card), 1);
    game.StartPhase();
}

int32_t CountGoodKinds(const Player& player)
{
    int32_t kinds = 0;
    for (const int32_t barrels : player.goods)
    {
        kinds += barrels > 0 ? 1 : 0;
    }
    return kinds;
}

// The computer seats take their turns until the human acts again; each turn must be one the rules
// make without a decision, so nothing a computer player might choose changes the human's next step.
void PlayAutomaticTurnsOfOthers(Game& game)
{
    for (int turn = 0; turn < MAX_TURNS_AWAY && game.actingPlayer != 0; ++turn)
    {
        ASSERT_EQ(game.TryAutoMove(), 1) << "seat " << game.actingPlayer << " has a choice";
        game.EndTurn();
    }
    ASSERT_EQ(game.actingPlayer, 0);
}

class TutorialSaves : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PCore::Shutdown();
        datatest::MountPacks(*PCore::GetInstance().GetVFSMgr());
    }
    void TearDown() override { PCore::Shutdown(); }

    static std::string SaveBytes(const char* role)
    {
        const std::string name = std::string("roles/save/") + role;
        return datatest::MemberBytes(*PCore::GetInstance().GetVFSMgr(), name.c_str());
    }

    // The role's save read as the document reads it.
    static std::unique_ptr<Game> Load(const char* role)
    {
        const std::string bytes = SaveBytes(role);
        auto game = std::make_unique<Game>();
        try
        {
            CMemFile file(reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<UINT>(bytes.size()));
            ReadSavedGame(*game, file);
        }
        catch (const CException&)
        {
            ADD_FAILURE() << "roles/save/" << role << " does not read as a saved game";
            return nullptr;
        }
        return game;
    }
};

TEST_F(TutorialSaves, EverySaveReadsBackWithTheHumanAboutToChooseTheRoleCard)
{
    for (const RoleSave& save : ROLE_SAVES)
    {
        SCOPED_TRACE(save.role);
        const std::string bytes = SaveBytes(save.role);
        ASSERT_FALSE(bytes.empty()) << "missing from the packs";
        EXPECT_EQ(bytes[0], RECORD_VERSION);
        const std::unique_ptr<Game> game = Load(save.role);
        ASSERT_NE(game, nullptr);
        // Written again it gives the same bytes: the reader took the whole stream, log included.
        EXPECT_EQ(WriteSave(*game), bytes);
        EXPECT_FALSE(game->logHistory.IsEmpty());

        EXPECT_EQ(game->started, 1);
        EXPECT_EQ(game->gameOver, 0);
        EXPECT_EQ(game->playerCount, save.seats);
        EXPECT_EQ(game->GetPlayer(0)->GetSeatType(), SeatLocalHuman);
        for (int32_t seat = 1; seat < game->playerCount; ++seat)
        {
            EXPECT_TRUE(game->GetPlayer(seat)->IsAi()) << "seat " << seat;
        }
        EXPECT_EQ(game->phase, -1);
        EXPECT_EQ(game->actingPlayer, 0);
        EXPECT_EQ(game->TryAutoMove(), 0);
        EXPECT_TRUE(game->CanChooseRole(save.card));
    }
}

TEST_F(TutorialSaves, SettlerTakesAnyCropOnOffer)
{
    const std::unique_ptr<Game> game = Load("Settler");
    ASSERT_NE(game, nullptr);
    ChooseCard(*game, RoleSettler);
    ASSERT_EQ(game->TryAutoMove(), 0);
    int32_t crops = 0;
    for (int32_t slot = 0; slot < OFFER_SLOTS; ++slot)
    {
        if (IsPlantationType(game->plantationOffer[slot]) &&
            game->plantationOffer[slot] != PlantationQuarry)
        {
            EXPECT_TRUE(game->CanTakePlantation(slot)) << "slot " << slot;
            ++crops;
        }
    }
    ASSERT_GT(crops, 0);
    const int32_t before = game->GetPlayer(0)->GetPlantationCount();
    ASSERT_EQ(game->TakePlantation(0), 1);
    EXPECT_EQ(game->GetPlayer(0)->GetPlantationCount(), before + 1);
}

TEST_F(TutorialSaves, MayorPlacesOnAPlantationAndABuildingAndPassesOnceAllArePlaced)
{
    const std::unique_ptr<Game> game = Load("Mayor");
    ASSERT_NE(game, nullptr);
    ChooseCard(*game, RoleMayor);
    Player& human = *game->GetPlayer(0);
    // More empty spaces than colonists: the rules place nothing by themselves.
    ASSERT_GT(human.townColonists, 1);
    ASSERT_LT(human.townColonists, human.CountEmptySpaces());
    ASSERT_EQ(game->TryAutoMove(), 0);
    EXPECT_FALSE(game->CanEndTurn());

    int32_t emptyPlantation = -1;
    for (int32_t i = 0; i < human.GetPlantationCount() && emptyPlantation < 0; ++i)
    {
        const Plantation* const p = ListElementAt(human.plantations, i);
        emptyPlantation = p->occupied == 0 && p->type != PlantationForest ? i : -1;
    }
    int32_t freeBuilding = -1;
    for (int32_t i = 0; i < human.GetBuildingCount() && freeBuilding < 0; ++i)
    {
        const Building* const b = ListElementAt(human.buildings, i);
        freeBuilding = b->colonists < b->slots ? i : -1;
    }
    ASSERT_EQ(game->OccupyPlantation(emptyPlantation), 1);
    ASSERT_EQ(game->OccupyBuilding(freeBuilding), 1);
    EXPECT_EQ(human.townColonists, 0);
    EXPECT_TRUE(game->CanEndTurn());
}

TEST_F(TutorialSaves, BuilderCanChooseAmongAffordableBuildings)
{
    const std::unique_ptr<Game> game = Load("Builder");
    ASSERT_NE(game, nullptr);
    ChooseCard(*game, RoleBuilder);
    ASSERT_EQ(game->TryAutoMove(), 0);
    std::vector<int32_t> affordable;
    for (int32_t id = 0; id < BUILDING_COUNT; ++id)
    {
        if (game->CanBuild(id))
        {
            affordable.push_back(id);
        }
    }
    ASSERT_GE(affordable.size(), 2u);
    const int32_t buildings = game->GetPlayer(0)->GetBuildingCount();
    ASSERT_EQ(game->Build(affordable.back()), 1);
    EXPECT_EQ(game->GetPlayer(0)->GetBuildingCount(), buildings + 1);
    EXPECT_GE(game->GetPlayer(0)->doubloons, 0);
}

TEST_F(TutorialSaves, CraftsmanChoosesHisExtraBarrelAmongTheGoodsHeProduced)
{
    const std::unique_ptr<Game> game = Load("Craftsman");
    ASSERT_NE(game, nullptr);
    ChooseCard(*game, RoleCraftsman);
    // Production ran and the phase waits for the craftsman's choice.
    ASSERT_EQ(game->phase, RoleCraftsman);
    ASSERT_EQ(game->actingPlayer, 0);
    std::vector<int32_t> choices;
    for (int32_t good = 0; good < GOOD_COUNT; ++good)
    {
        if (game->CanTakeExtraGood(good))
        {
            EXPECT_GT(game->GetPlayer(0)->goods[good], 0) << GoodsNameTable[good];
            choices.push_back(good);
        }
    }
    ASSERT_GE(choices.size(), 2u);
    const int32_t barrels = game->GetPlayer(0)->goods[choices[1]];
    ASSERT_EQ(game->TakeExtraGood(choices[1]), 1);
    EXPECT_EQ(game->GetPlayer(0)->goods[choices[1]], barrels + 1);
}

TEST_F(TutorialSaves, TraderSellsWhicheverGoodHeClicks)
{
    const std::unique_ptr<Game> game = Load("Trader");
    ASSERT_NE(game, nullptr);
    ChooseCard(*game, RoleTrader);
    ASSERT_EQ(game->TryAutoMove(), 0);
    const Player& human = *game->GetPlayer(0);
    ASSERT_GT(CountGoodKinds(human), 0);
    for (int32_t good = 0; good < GOOD_COUNT; ++good)
    {
        // The goods panel sells through the trading house only without a trading post.
        EXPECT_EQ(game->CanSell(good), human.goods[good] > 0 ? 1 : 0) << GoodsNameTable[good];
    }
    EXPECT_FALSE(game->CanUseTradingPost());
    int32_t good = 0;
    while (human.goods[good] == 0)
    {
        ++good;
    }
    const int32_t doubloons = human.doubloons;
    ASSERT_EQ(game->Sell(good), 1);
    EXPECT_GT(human.doubloons, doubloons);
}

TEST_F(TutorialSaves, CaptainLoadsByClickingAGoodOnTwoTurns)
{
    const std::unique_ptr<Game> game = Load("Captain");
    ASSERT_NE(game, nullptr);
    ChooseCard(*game, RoleCaptain);
    const Player* const human = game->GetPlayer(0);
    for (int click = 0; click < 2; ++click)
    {
        SCOPED_TRACE(click == 0 ? "first turn" : "second turn");
        ASSERT_EQ(game->actingPlayer, 0);
        ASSERT_EQ(game->storageStep, 0);
        // Two goods or more: the rules load nothing by themselves.
        ASSERT_GE(CountGoodKinds(*human), 2);
        ASSERT_EQ(game->TryAutoMove(), 0);
        // A click on any good loads it: each fits exactly one ship.
        int32_t first = -1;
        int32_t firstShip = -1;
        for (int32_t good = 0; good < GOOD_COUNT; ++good)
        {
            int32_t ship = -1;
            if (human->goods[good] > 0)
            {
                EXPECT_EQ(game->GetOnlyShipFor(good, &ship), 1) << GoodsNameTable[good];
                first = first < 0 ? good : first;
                firstShip = good == first ? ship : firstShip;
            }
        }
        ASSERT_EQ(game->LoadShip(first, firstShip), 1);
        EXPECT_EQ(human->goods[first], 0);
        game->EndTurn();
        PlayAutomaticTurnsOfOthers(*game);
    }
}

TEST_F(TutorialSaves, ProspectorGivesTheHumanADoubloon)
{
    const std::unique_ptr<Game> game = Load("Prospector");
    ASSERT_NE(game, nullptr);
    const int32_t doubloons = game->GetPlayer(0)->doubloons;
    ASSERT_EQ(game->ChooseRole(RoleProspector1), 1);
    EXPECT_EQ(game->StartPhase(), 1);
    EXPECT_EQ(game->GetPlayer(0)->doubloons, doubloons + 1);
    EXPECT_EQ(game->phase, -1);
}
} // namespace
