// The 3D view of one seat's island inside the 3D game screen: it loads the island scene, puts the
// meshes of the shown seat's plantations and buildings on the scene's slots, lets the player
// orbit, zoom and pan the seat's own camera, picks a slot and opens its close-up, frames the
// picked slot and the buildings that can act now, flies the camera to a slot, darkens and
// brightens when another island is chosen, and shows the build and plant effects. It opens the
// close-up of a picked tile and the forest question when it is due, and it alone deletes them.
//
// Each slot entity carries the tile it shows in its user data. A game can be replaced under the
// view (a load, a network update): every entry point first checks that the tiles the slots hold
// are still the shown player's, and refills the slots before anything reads them; a close-up whose
// slot no longer holds the tile it was opened for is closed then.
#pragma once

#include <cstdint>
#include <vector>

#include "Core/PSceneItem.h"
#include "Core/PString.h"
#include "Core/PVector.h"
#include "Core/PWindow3D.h"
#include "game/screens/island/CloseUps.h"

class PEntity;
class PlantationEvent;
class Player;
class Tile;

// A flat textured square lying in the scene around a slot.
class SelectionFrame : public PSceneItem
{
public:
    // size: the extent along world x and along world z.
    SelectionFrame(const char* texture, const PVector2& size);

    uint32_t GetItemType() const override { return ITEM_TYPE; }
    PAxisAlignedBox GetBoundingBox() override { return PAxisAlignedBox(); }
    // Blended over the scene without depth, in the item's colour.
    void Render(PRM_STYLE style) override;

    const PString& GetTexture() const { return m_texture; }
    PVector2 GetSize() const { return m_size; }

    static constexpr uint32_t ITEM_TYPE = 10;
    static constexpr uint32_t PRIORITY = 46;

private:
    PString m_texture;
    PVector2 m_size;
};

class IslandView : public PWindow3D, public CloseUpHost
{
public:
    // Built by the 3D screen before its script runs.
    explicit IslandView(PControl* parent);
    // Closes the pop-ups and takes out of the scene everything the view put into it.
    ~IslandView() override;
    IslandView(const IslandView&) = delete;
    IslandView& operator=(const IslandView&) = delete;

    void Render() override;
    void UpdateState() override;
    void OnLoop(float dt) override;
    void MousePressed(PMouseEvent* event) override;
    void MouseMoved(PMouseEvent* event) override;
    void MouseDragged(PMouseEvent* event) override;

    // Puts the shown seat's (SelectedIsland's) meshes and tiles on the slots.
    void Rebuild();
    // A tab chose another seat: closes both pop-ups, drops the pick and darkens; the slots are
    // refilled for the new seat while the view is black.
    void SwitchIsland();
    // Starts a camera flight to the item.
    void FlyTo(PSceneItem* item);
    // The close-up of the picked slot's tile, in place of the one open; none for a slot without
    // a tile.
    void OpenEntityView();
    // The forest question, in place of the one open.
    void OpenForestView();
    // Delete the pop-ups (the entity view keeps the pick unless asked to drop it).
    void CloseEntityView(bool clearPick) override;
    void CloseForestView() override;
    // The first building or large-building slot that shows a building of that id; null if none.
    PSceneItem* FindBuildingSlot(int32_t id);

    // The build and plant effects of a recorded event of the shown seat: the new tile fades in
    // under a particle cloud, the camera flies to it and a sound plays.
    void ShowEvent(const PlantationEvent& event);
    // One "chaos" particle cloud over the box, configured from the configuration file.
    void MakeParticles(const PAxisAlignedBox& box, const char* texture);

    // The tile (a Plantation or a Building) the slot shows, checked against the current game
    // first; null for an empty slot or an item that is no slot.
    Tile* GetSlotTile(PSceneItem* slot);
    PSceneItem* GetPicked() const { return m_picked; }
    EntityView* GetEntityView() const { return m_entityView; }
    ForestView* GetForestView() const { return m_forestView; }
    // Written by the 3D screen from the mouse motion: edge scrolling only while it is set.
    void SetMouseOver(bool over) { m_mouseOver = over; }
    bool IsMouseOver() const { return m_mouseOver; }
    bool IsFlying() const { return m_flightTime < 1.0f; }
    // -1 idle, 1 darkening, 0 brightening; the value runs from 1 (clear) to 0 (black).
    int GetFadeState() const { return m_fadeState; }
    float GetFadeValue() const { return m_fadeValue; }
    SelectionFrame* GetFrame(int which) const { return m_frames[which]; }

    // The meshes of the plantation types and building ids; null outside the tables.
    static const char* PlantationMesh(int32_t type);
    static const char* BuildingMesh(int32_t id);

    // Which frame is which.
    enum FrameIndex
    {
        FRAME_PLANTATION,
        FRAME_BUILDING,
        FRAME_BIG_BUILDING,
        FRAME_HACIENDA,
        FRAME_GUESTHOUSE,
        FRAME_COUNT
    };

    // The seat whose island the slot meshes show; it outlives the view.
    static int LastShownSeat;

    static constexpr const char* NAME = "Island";
    static constexpr const char* SCENE_FILE = "scene.isl";
    // Where the scene is drawn, in the virtual screen.
    static constexpr int32_t LEFT = 0, TOP = 13, RIGHT = 1024, BOTTOM = 670;
    static constexpr float ZOOM_MIN = 0.4f, ZOOM_MAX = 2.2f;
    static constexpr float PITCH_MIN = -0.32f, PITCH_MAX = 1.0f;
    // The look-at point stays within this distance of the island's centre in x and z.
    static constexpr float PAN_LIMIT = 50.0f;
    static constexpr float FLIGHT_MS = 2000.0f;
    // The pop-ups' centre.
    static constexpr float POPUP_CENTRE = 120.0f;

private:
    struct SlotFill
    {
        PEntity* slot;
        bool building;
        int32_t index; // in the player's plantation or building list
        const Tile* tile;
        int32_t kind; // plantation type or building id
    };

    // Refills the slots of the seat they show when the game no longer holds their tiles there.
    void RefreshSlots();
    // What the picked slot holds; all empty without a pick or for a slot that holds nothing.
    SlotFill PickedFill() const;
    // After a refill: the close-up and the pick go when the picked slot no longer holds the tile
    // it held before.
    void DropStalePick(const SlotFill& before);
    bool SlotsMatchGame() const;
    void FillSlots(int seat);
    void ClearSlots();
    void UpdateFrames();
    // Opens the forest question when it is due and closes it when it no longer is.
    void UpdateForestQuestion();
    // A frame over the building of that id when it stands and is not the pick.
    void ShowFrameOver(int which, int32_t id);
    void ClampLookAt();
    void Edges(const PMouseEvent& event);
    // The slot of that kind at index n in the scene's order; null when the scene has fewer.
    PSceneItem* SlotAt(uint32_t kind, int32_t n);
    // The fade-in, particles, flight and sound over a slot that just got its tile.
    void Celebrate(PSceneItem* slot, const char* textureKey, const char* sound);
    void RenderDebugText();

    PSceneItem* m_picked = nullptr; // a slot entity of the scene, not owned
    // Children of the parent, made after this view: the parent deletes its children in order,
    // so this view's destructor still finds them alive.
    EntityView* m_entityView = nullptr;
    ForestView* m_forestView = nullptr;
    SelectionFrame* m_frames[FRAME_COUNT]; // owned by the scene
    PVector3 m_flight[4];
    float m_flightTime = 1.0f;
    int m_horizontalEdge = -1;
    int m_verticalEdge = -1;
    int m_fadeState = -1;
    float m_fadeValue = 1.0f;
    bool m_rebuildAllowed = true;
    bool m_rebuildForced = false;
    bool m_mouseOver = true;

    // What the slots hold, to tell when the game has moved under them.
    int m_filledSeat = -1;
    const Player* m_filledPlayer = nullptr; // compared, never read
    int32_t m_filledPlantations = 0;
    int32_t m_filledBuildings = 0;
    std::vector<SlotFill> m_fills;
};
