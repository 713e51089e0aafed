#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/rules/Game.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/ScoreCount.h"

namespace
{
using gametest::Give;
using gametest::GivePlantation;
using gametest::StartedGame;
using gametest::Strip;

TEST(Scoring, LargeBuildingBonuses)
{
    StartedGame started(3);
    Game& game = started.game;
    Player* const ann = started.Seat(0);
    Strip(ann);
    for (const int32_t type : {0, 0, 0, 0, 1, 1, 1, 5, 5, 5, 6, 6})
    {
        GivePlantation(ann, type, type == PlantationForest ? 0 : 1);
    }
    // The small production buildings count 1 at the Guild Hall, the large ones 2.
    Give(ann, SmallIndigoPlant, 1);
    Give(ann, SmallSugarMill, 0);
    Give(ann, LargeSugarMill, 3);
    Give(ann, CoffeeRoaster, 0);
    ann->townColonists = 2;
    ann->vpChips = 11;
    const struct
    {
        int32_t id;
        int32_t (Game::*score)(const Player*) const;
        int32_t expected;
    } cases[] = {
        {GuildHall, &Game::ScoreGuildHall, 1 + 1 + 2 + 2},
        {Residence, &Game::ScoreResidence, 12 - 5},
        {Fortress, &Game::ScoreFortress, (2 + 10 + 4 + 1) / 3},
        {CustomsHouse, &Game::ScoreCustomsHouse, 11 / 4},
        {Cloister, &Game::ScoreCloister, 6}, // corn, indigo and quarry sets: 3 sets
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ((game.*c.score)(ann), 0) << c.id; // nothing without the building
        Building* const building = Give(ann, c.id, 0);
        EXPECT_EQ((game.*c.score)(ann), 0) << c.id << " unoccupied";
        building->colonists = 1;
        EXPECT_EQ((game.*c.score)(ann), c.expected) << c.id;
        building->colonists = 0;
    }
    Give(ann, CityHall, 1);
    // Every building from id 6 on: the five large ones above and the City Hall itself.
    EXPECT_EQ(game.ScoreCityHall(ann), 6);
}

TEST(Scoring, ResidenceByPlantations)
{
    const int32_t cases[][2] = {{0, 4}, {9, 4}, {10, 5}, {11, 6}, {12, 7}};
    for (const auto& c : cases)
    {
        StartedGame started(3);
        Player* const ann = started.Seat(0);
        Strip(ann);
        Give(ann, Residence);
        for (int32_t i = 0; i < c[0]; ++i)
        {
            GivePlantation(ann, PlantationCorn);
        }
        EXPECT_EQ(started.game.ScoreResidence(ann), c[1]) << c[0];
    }
}

TEST(Scoring, PlacesShareTiesAndSkipNoNumber)
{
    StartedGame started(4);
    Game& game = started.game;
    const struct
    {
        int32_t chips, doubloons, goods;
        int32_t place;
    } seats[] = {{40, 2, 3, 1}, {40, 5, 0, 1}, {30, 0, 0, 2}, {0, 0, 0, 0}};
    for (int32_t seat = 0; seat < 4; ++seat)
    {
        Player* const player = started.Seat(seat);
        Strip(player);
        player->vpChips = seats[seat].chips;
        player->doubloons = seats[seat].doubloons;
        player->goods[GoodCorn] = seats[seat].goods;
    }
    game.ComputeFinalScores();
    const std::vector<int32_t> counted = scorecount::CountPlaces(game);
    for (int32_t seat = 0; seat < 4; ++seat)
    {
        EXPECT_EQ(started.Seat(seat)->place, seats[seat].place) << seat;
        EXPECT_EQ(counted[seat], seats[seat].place) << seat << ", counted";
    }
    EXPECT_EQ(started.Seat(0)->rankingKey, 40005);
    const int32_t entries = game.logHistory.GetCount();
    game.LogResults(3);
    EXPECT_EQ(game.logHistory.GetCount(), entries); // no values, no place: no lines
    game.LogResults(1);
    EXPECT_EQ(game.logHistory.GetTail()->command, LogResults1st);
    EXPECT_STREQ(game.logLines.GetTail()->text,
                 "Bob took the first place with 40 Victory Points, 5 doubloons and 0 goods");
}

TEST(Scoring, TheEndOfTheGameLogsThePlaceOfTheLastSeatToo)
{
    const struct
    {
        int32_t seats;
        const char* lastLine;
    } cases[] = {
        {3, "Cid took the third place with 10 Victory Points, 0 doubloons and 0 goods"},
        {4, "Dee took the fourth place with 10 Victory Points, 0 doubloons and 0 goods"},
        {5, "Eve took the fifth place with 10 Victory Points, 0 doubloons and 0 goods"},
    };
    for (const auto& c : cases)
    {
        StartedGame started(c.seats);
        Game& game = started.game;
        // Every seat a place of its own, the last seat the last place.
        for (int32_t seat = 0; seat < c.seats; ++seat)
        {
            Player* const player = started.Seat(seat);
            Strip(player);
            player->vpChips = (c.seats - seat) * 10;
            player->doubloons = 0;
        }
        game.lastRound = 1;
        game.EndRound();
        ASSERT_EQ(game.gameOver, 1) << c.seats;
        EXPECT_EQ(started.Seat(c.seats - 1)->place, c.seats);
        EXPECT_STREQ(game.logLines.GetTail()->text, c.lastLine);
    }
}

// Whole seats at the end of a game: every kind of points adds up to the total, and the totals,
// barrels and doubloons give the places. The count made apart from the rules' scoring, which the
// random games are judged by, comes to the same numbers.
TEST(Scoring, AFinishedGameGivesEverySeatItsWholeTotalAndPlace)
{
    struct Estate
    {
        int32_t chips, doubloons, barrels, town;
        // By type, corn to forest; every plantation but a forest is worked.
        int32_t plantations[PLANTATION_TYPE_COUNT];
    };
    const struct
    {
        const char* what;
        int32_t total, place;
        Estate estate;
        // Building ids with their colonists.
        std::vector<std::pair<int32_t, int32_t>> buildings;
    } seats[] = {
        // 14 + 1 + 1 + 3 + 1 + 4 printed + 4 at the City Hall (it, the market, the Hacienda and
        // the Harbour), tied with Dee on 28 and 1 doubloon.
        {"city hall among other buildings",
         28,
         4,
         {14, 1, 0, 1, {1, 1, 0, 0, 0, 0, 0}},
         {{SmallMarket, 1}, {Hacienda, 0}, {Harbour, 1}, {SmallIndigoPlant, 1}, {CityHall, 1}}},
        // 5 + 1 + 2 + 3 + 4 + 4 + 4 printed + 5 at the Guild Hall (1 small and 2 large
        // production buildings) + 5 at the Residence (10 plantations); the Fortress is empty.
        {"guild hall and residence",
         33,
         3,
         {5, 0, 0, 0, {4, 3, 0, 0, 3, 0, 0}},
         {{SmallSugarMill, 1},
          {LargeIndigoPlant, 2},
          {CoffeeRoaster, 1},
          {GuildHall, 1},
          {Residence, 1},
          {Fortress, 0}}},
        // 17 + 2 + 4 + 4 + 4 printed + 3 at the Fortress (11 colonists) + 4 at the Customs House
        // (17 chips); the City Hall is empty.
        {"fortress and customs house",
         38,
         1,
         {17, 4, 1, 3, {2, 0, 1, 0, 0, 2, 1}},
         {{LargeMarket, 1}, {Fortress, 1}, {CustomsHouse, 1}, {CityHall, 0}}},
        // 9 + 8 + 4 + 1 printed + 6 at the Cloister (corn, indigo and sugar sets; two quarries
        // make none); the Statue holds no colonist.
        {"cloister and statue",
         28,
         4,
         {9, 1, 0, 0, {4, 3, 3, 0, 0, 2, 0}},
         {{Aqueduct, 1}, {Cloister, 1}, {Statue, 0}}},
        // 24 + 1 + 3 + 4 printed + 1 at the City Hall (itself alone), ahead of Bob's 33 by 2
        // doubloons.
        {"city hall beside production buildings only",
         33,
         2,
         {24, 2, 0, 0, {1, 0, 0, 1, 0, 0, 0}},
         {{SmallIndigoPlant, 1}, {TobaccoStorage, 1}, {CityHall, 1}}},
    };
    constexpr int32_t SEATS = static_cast<int32_t>(std::size(seats));
    StartedGame started(SEATS, EditionExpansion);
    Game& game = started.game;
    for (int32_t seat = 0; seat < SEATS; ++seat)
    {
        const Estate& estate = seats[seat].estate;
        Player* const player = started.Seat(seat);
        Strip(player);
        player->vpChips = estate.chips;
        player->doubloons = estate.doubloons;
        player->goods[GoodCorn] = estate.barrels;
        player->townColonists = estate.town;
        for (int32_t type = 0; type < PLANTATION_TYPE_COUNT; ++type)
        {
            for (int32_t n = 0; n < estate.plantations[type]; ++n)
            {
                GivePlantation(player, type, type == PlantationForest ? 0 : 1);
            }
        }
        for (const auto& [id, colonists] : seats[seat].buildings)
        {
            Give(player, id, colonists);
        }
    }
    game.lastRound = 1;
    game.EndRound();
    ASSERT_EQ(game.gameOver, 1);
    const std::vector<int32_t> counted = scorecount::CountPlaces(game);
    for (int32_t seat = 0; seat < SEATS; ++seat)
    {
        const auto& c = seats[seat];
        const Player* const player = started.Seat(seat);
        EXPECT_EQ(player->totalVP, c.total) << c.what;
        EXPECT_EQ(player->place, c.place) << c.what;
        EXPECT_EQ(scorecount::CountTotal(*player), c.total) << c.what << ", counted";
        EXPECT_EQ(counted[seat], c.place) << c.what << ", counted";
    }
}

TEST(Scoring, BuildingPointsCountEvenUnoccupied)
{
    StartedGame started(3);
    Player* const ann = started.Seat(0);
    Give(ann, GuildHall, 0);
    Give(ann, Statue, 0);
    started.game.ComputeFinalScores();
    EXPECT_EQ(ann->buildingVP, 12);
    EXPECT_EQ(ann->guildHallBonus, 0);
    EXPECT_EQ(ann->totalVP, 12);
}

TEST(Scoring, LeaderOnlyAfterTheGame)
{
    StartedGame started(3);
    Game& game = started.game;
    started.Seat(0)->vpChips = 10;
    started.Seat(1)->vpChips = 10;
    game.ComputeFinalScores();
    EXPECT_EQ(game.IsLeader(0), 0);
    game.gameOver = 1;
    EXPECT_EQ(game.IsLeader(0), 1); // 10 VP and 2 + 0, as the leader
    EXPECT_EQ(game.IsLeader(1), 1);
    EXPECT_EQ(game.IsLeader(2), 0);
    EXPECT_EQ(game.IsLeader(7), 0);
}
} // namespace
