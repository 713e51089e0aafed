// Plays the role tutorial's prepared games and writes each as a saved game named after its role:
//
//   tutorialsaves <folder>
//
// writes <folder>/Settler, Mayor, Builder, Craftsman, Trader, Captain and Prospector. In each the
// local human (seat 0) is about to choose that role card, with what the tutorial's steps for the
// role need in place. The games follow from fixed tick counts, so every run writes the same bytes.
#include <cstdio>
#include <string>

#include "game/rules/Game.h"
#include "game/rules/SavedGame.h"
#include "mfc/MfcException.h"
#include "mfc/MfcFile.h"
#include "tutorialsaves/ScriptedTable.h"

namespace
{
// The tick counts the games' random numbers follow from: these deal offers that hold the
// plantations the scripts take.
constexpr DWORD THREE_SEAT_TICK = 3;
constexpr DWORD FOUR_SEAT_TICK = 1;

// Names that read the same in every language of the game.
const char* const HUMAN = "Amalia";
const char* const COMPUTERS[] = {"Alvaro", "Beatriz", "Cornelius"};

constexpr int32_t HUMAN_SEAT = 0;
constexpr int32_t LEFT_SEAT = 1;
constexpr int32_t RIGHT_SEAT = 2;

// Written as the document saves a game.
void WriteRoleSave(Game& game, const std::string& path)
{
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    WriteSavedGame(game, file);
    file.Close();
}

// Saves the game for the role's script, which opens with the human choosing the role card.
void SaveForRole(Game& game, const std::string& folder, const char* role, int32_t roleId)
{
    if (game.phase != -1 || game.actingPlayer != HUMAN_SEAT || !game.CanChooseRole(roleId))
    {
        throw ScriptError(std::string("the human may choose the card of the ") + role);
    }
    WriteRoleSave(game, folder + "/" + role);
}

// One three-seat game, saved at the human's role choice of its first five rounds. The computer
// seats take crops they cannot process and never staff a production building, so they never hold
// a good: in the captain's game nothing they do can take a ship from the human.
void PlayThreeSeatGame(const std::string& folder)
{
    ScriptedTable table({HUMAN, COMPUTERS[0], COMPUTERS[1]}, SeatAiBeginner, THREE_SEAT_TICK);
    Game& game = table.GetGame();
    const auto computerCrops = {PlantationCoffee, PlantationTobacco, PlantationIndigo,
                                PlantationSugar, PlantationCorn};
    const auto anyCrop = {PlantationIndigo, PlantationCorn, PlantationSugar, PlantationTobacco,
                          PlantationCoffee};

    // Round 1: the human is governor. He gets a corn plantation and a Small Indigo Plant and puts
    // his first colonist on the corn.
    SaveForRole(game, folder, "Settler", RoleSettler);
    table.Choose(HUMAN_SEAT, RoleSettler);
    table.Settle(HUMAN_SEAT, {PlantationCorn});
    table.Settle(LEFT_SEAT, computerCrops);
    table.Settle(RIGHT_SEAT, computerCrops);
    table.Choose(LEFT_SEAT, RoleBuilder);
    table.Build(LEFT_SEAT, SmallMarket);
    table.Build(RIGHT_SEAT, SmallMarket);
    table.Build(HUMAN_SEAT, SmallIndigoPlant);
    table.Choose(RIGHT_SEAT, RoleMayor);
    table.StaffIdle(RIGHT_SEAT);
    table.Staff(HUMAN_SEAT, {OnPlantation(PlantationCorn)});
    table.StaffIdle(LEFT_SEAT);

    // Round 2: a sugar plantation makes three empty spaces for the mayor's two colonists; they go
    // to the indigo plantation and the Small Indigo Plant.
    table.Choose(LEFT_SEAT, RoleSettler);
    table.Settle(LEFT_SEAT, computerCrops);
    table.Settle(RIGHT_SEAT, computerCrops);
    table.Settle(HUMAN_SEAT, {PlantationSugar});
    table.Choose(RIGHT_SEAT, RoleTrader);
    table.PassAround(RIGHT_SEAT);
    SaveForRole(game, folder, "Mayor", RoleMayor);
    table.Choose(HUMAN_SEAT, RoleMayor);
    table.Staff(HUMAN_SEAT, {OnPlantation(PlantationIndigo), InBuilding(SmallIndigoPlant)});
    table.StaffIdle(LEFT_SEAT);
    table.StaffIdle(RIGHT_SEAT);

    // Round 3: the human produces corn and indigo, a choice for the craftsman's extra barrel, and
    // has the doubloons for a cheap building; then he buys a Small Sugar Mill.
    table.Choose(RIGHT_SEAT, RoleSettler);
    table.Settle(RIGHT_SEAT, computerCrops);
    table.Settle(HUMAN_SEAT, anyCrop);
    table.Settle(LEFT_SEAT, computerCrops);
    SaveForRole(game, folder, "Builder", RoleBuilder);
    SaveForRole(game, folder, "Craftsman", RoleCraftsman);
    table.Choose(HUMAN_SEAT, RoleCraftsman);
    table.TakeExtraGood(HUMAN_SEAT, GoodCorn);
    table.Choose(LEFT_SEAT, RoleBuilder);
    table.Pass(LEFT_SEAT);
    table.Pass(RIGHT_SEAT);
    table.Build(HUMAN_SEAT, SmallSugarMill);

    // Round 4: the human holds corn and indigo for the trader. As mayor he staffs his sugar; the
    // captain's laps put his corn and indigo on two ships that keep room; then he produces corn,
    // indigo and sugar.
    SaveForRole(game, folder, "Trader", RoleTrader);
    table.Choose(HUMAN_SEAT, RoleMayor);
    table.Staff(HUMAN_SEAT, {OnPlantation(PlantationSugar), InBuilding(SmallSugarMill)});
    table.StaffIdle(LEFT_SEAT);
    table.StaffIdle(RIGHT_SEAT);
    table.Choose(LEFT_SEAT, RoleCaptain);
    table.Pass(LEFT_SEAT);
    table.Pass(RIGHT_SEAT);
    table.Load(HUMAN_SEAT, GoodCorn, 0);
    table.Pass(LEFT_SEAT);
    table.Pass(RIGHT_SEAT);
    table.Load(HUMAN_SEAT, GoodIndigo, 1);
    table.PassAround(LEFT_SEAT);
    table.Choose(RIGHT_SEAT, RoleCraftsman);

    // Round 5: each of the human's three goods fits exactly one ship: corn and indigo the ships
    // that carry them, sugar the empty one.
    table.Choose(LEFT_SEAT, RoleSettler);
    table.Settle(LEFT_SEAT, computerCrops);
    table.Settle(RIGHT_SEAT, computerCrops);
    table.Settle(HUMAN_SEAT, anyCrop);
    table.Choose(RIGHT_SEAT, RoleBuilder);
    table.PassAround(RIGHT_SEAT);
    SaveForRole(game, folder, "Captain", RoleCaptain);
}

// The prospector cards come with four seats: the human is governor of a fresh game.
void PlayFourSeatGame(const std::string& folder)
{
    ScriptedTable table({HUMAN, COMPUTERS[0], COMPUTERS[1], COMPUTERS[2]}, SeatAiBeginner,
                        FOUR_SEAT_TICK);
    SaveForRole(table.GetGame(), folder, "Prospector", RoleProspector1);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: tutorialsaves <folder>\n");
        return 2;
    }
    try
    {
        PlayThreeSeatGame(argv[1]);
        PlayFourSeatGame(argv[1]);
    }
    catch (const ScriptError& error)
    {
        std::fprintf(stderr, "tutorialsaves: %s\n", error.what());
        return 1;
    }
    catch (const CException&)
    {
        std::fprintf(stderr, "tutorialsaves: cannot write the saved games into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
