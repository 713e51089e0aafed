// The two pop-ups of the island view that act on one tile of the shown island. EntityView opens on
// a picked slot: the tile's picture, name and description and its colonist places, where the
// current player places and removes colonists in the Mayor phase, moves a guest out of the
// Guesthouse or draws with the Hacienda. ForestView asks the current player whether the plantation
// just taken stays or turns into forest. Both are children of the 3D screen and are deleted only
// by the island view that opened them.
#pragma once

#include <cstdint>

#include "Core/PControl.h"
#include "Core/PMatrixCtrl.h"

class Building;
class Plantation;
class Player;
class PSceneItem;

// What the pop-ups ask of the island view that opened them: to be closed by it, so that it never
// keeps a pointer to a deleted pop-up. The island view implements it.
class CloseUpHost
{
public:
    // Deletes the entity view; with clearPick the picked slot is forgotten as well.
    virtual void CloseEntityView(bool clearPick) = 0;
    virtual void CloseForestView() = 0;

protected:
    ~CloseUpHost() = default;
};

class EntityView : public PControl, public PControlUpdater
{
public:
    // The view stands centred on centre; the slot entity carries the tile it shows in its user
    // data.
    EntityView(PControl* parent, CloseUpHost* island, PSceneItem* entity, const PVector2& centre,
               bool isBuilding);
    ~EntityView() override;

    void Render() override;
    void UpdateState() override;
    int ActionPerformed(PActionEvent* event) override;

    void RenderCell(PCellInfo* cell) override;
    void UpdateCell(PCellInfo* cell) override;

    // The tile as it stands in the shown seat's lists now; null when the slot holds none, holds
    // the other kind, or its tile is no longer one of that seat's (the game changed under it).
    Building* GetBuilding() const;
    Plantation* GetPlantation() const;

    // The picture of a plantation type or a building id; empty outside the tables.
    static PString PlantationPicture(int type);
    static PString BuildingPicture(int id);
    // The language key naming a plantation type; null outside the table.
    static const char* PlantationKey(int type);

    static constexpr const char* NAME = "EntityView";
    static constexpr const char* COLONIST_GRID = "Colonists";

private:
    // The shown seat's player when the tile's actions may run: the seat is the current player and
    // that player sits at this computer. Null otherwise.
    Player* ActingPlayer() const;
    // The tile's index in the acting player's building or plantation list, -1 when it is not
    // there.
    int32_t TileIndex(const Player& player) const;
    bool IsGuesthouse() const;
    // Colonists move between the town and the tiles in the Mayor phase, once the go-ahead is
    // given.
    static bool IsMayorTurn();
    // A guest lifted off the player's Guesthouse waits for its tile, and may still move.
    static bool IsGuestMoveArmed(const Player& player);
    // The rules let a guest move onto this tile, at that index in the acting player's list.
    bool TileTakesGuest(int32_t index) const;
    // This tile is the player's Guesthouse and one of its guests may move now.
    bool CanLiftGuest(const Player& player) const;
    // A colonist placed from the town in the Mayor phase, or the armed guest moved here.
    void AddColonist(Player& player, int32_t index);
    void RemoveColonist(Player& player, int32_t index);
    // Moves a guest off the Guesthouse onto this tile by the rules' guest move: 1 when it moved.
    int MoveGuest(int32_t index);

    CloseUpHost* m_island; // the island view that opened this view; it outlives it
    PSceneItem* m_entity;  // the picked slot, owned by the scene
    bool m_isBuilding;
};

class ForestView : public PControl
{
public:
    ForestView(PControl* parent, CloseUpHost* island);
    ~ForestView() override;

    void Render() override;
    void UpdateState() override;
    int ActionPerformed(PActionEvent* event) override;

    static constexpr const char* NAME = "ForestView";

private:
    CloseUpHost* m_island; // the island view that opened this view; it outlives it
    // The plantation type whose picture "Plantation" shows, -1 for none yet.
    int32_t m_shownType = -1;
};
