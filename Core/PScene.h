// The scene manager: the engine's one 3D scene. It owns every scene item, keeps typed views of
// its lights and entities, holds the selection, the sky box, the fog and the ambient light,
// animates the items once per frame and draws them in priority order.
#pragma once

#include <cstdint>

#include "Core/PArraySTL.h"
#include "Core/PColor.h"
#include "Core/PEntity.h"
#include "Core/PFrameListener.h"
#include "Core/PLight.h"
#include "Core/PSceneItem.h"
#include "Core/PSkyBox.h"

class PParticles;
class PRenderSystem;
class PSerializer;
class PSurface;
class PWater;

class PSceneMgr : public PFrameListener
{
public:
    PSceneMgr();
    PSceneMgr(const PSceneMgr&) = delete;
    PSceneMgr& operator=(const PSceneMgr&) = delete;
    ~PSceneMgr() override;

    // Deselects and deletes every item; sky box, fog and ambient light stay.
    void Destroy();
    void SetRenderSystem(PRenderSystem* renderSystem) { m_renderSystem = renderSystem; }
    PRenderSystem* GetRenderSystem() const { return m_renderSystem; }
    // Non-zero: only slots can be picked, lights are not drawn and entities draw no slot boxes.
    // Entering go mode deselects everything.
    void Go(int mode);
    int IsGo() const { return GoMode; }
    void ChangeState(uint32_t clear, uint32_t set) { m_state = (m_state & ~clear) | set; }
    uint32_t GetState() const { return m_state; }

    PSkyBox* GetSkyBox() { return &m_skyBox; }
    void SetFogDesc(const PFogDesc& fog) { m_fog = fog; }
    PFogDesc GetFogDesc() const { return m_fog; }
    void EnableFog(int on) { m_fogEnabled = on; }
    int IsFogEnabled() const { return m_fogEnabled; }
    // Hands the colour to the render system first.
    void SetAmbientLight(const PRGBA& colour);
    PRGBA GetAmbientLight() const { return m_ambient; }

    PArraySTL<PSceneItem*>& GetItems() { return m_items; }
    uint32_t GetItemsQty() const { return m_items.GetSize(); }
    // Takes the item over; the typed lists pick it up at their next rebuild.
    void AddSceneItem(PSceneItem* item);
    // Removes and deletes the item when it is in the scene; a light or an entity leaves every
    // list that holds it, and a light gives its render-system slot back.
    void RemoveSceneItem(PSceneItem* item);
    // Appends every item whose state shares a bit with the mask, in item order; returns the size
    // of the output list afterwards.
    uint32_t Query(uint32_t mask, PArraySTL<PSceneItem*>& output);
    void AnimateItems(float dt);
    // Removes and deletes every item that reports itself dead.
    void RemoveDead();
    // RemoveDead, then every item animates.
    void OnLoop(float dt) override;
    // Draws the sky box (textured style only), the items in ascending priority and the selection
    // outlines, with fog when it is on and the camera is not orthogonal.
    void RenderAll(PRM_STYLE style);

    // Named "light" whatever the argument; null once the scene holds MAX_LIGHTS lights.
    PLight* CreateLight(const char* name);
    PEntity* CreateEntity(const char* name);
    // Named "water surface" whatever the argument.
    PWater* CreateWater(const char* name);
    PParticles* CreateParticles(const char* name);
    PSurface* CreateSurface(const char* name);

    PLight* GetLight(const char* name);
    void RemoveLight(const char* name);
    void RemoveLight(PLight* light);
    void RemoveAllLights();
    // Hands every light whose values changed to the render system.
    void UpdateLights();
    PEntity* GetEntity(const char* name);
    void RemoveEntity(const char* name);
    void RemoveEntity(PEntity* entity);
    void RemoveAllEntities();
    void RemoveWater(PWater* water);

    // The selection: the items whose selected bit is set, mirrored into the selection group.
    void UpdateSelection();
    void SelectAll();
    void DeselectAll();
    int IsSelection() const;
    PSceneGroup& GetSelected() { return m_selection; }
    PVector3 GetSelectionCenter() { return m_selection.GetCenter(); }
    void SetSelectionPos(const PVector3& p) { m_selection.SetPos(p); }
    void RotateSelected(float x, float y, float z) { m_selection.Rotate(x, y, z); }
    void ScaleSelected(const PVector3& s) { m_selection.Scale(s); }
    // The nearest pickable item under the screen point of the current 3D view, the earlier one
    // at equal distance; null when none is hit or the current view is not a 3D view.
    PSceneItem* Hover(const PVector2& screenPoint);
    PSceneItem* Pick(const PVector2& screenPoint) { return Hover(screenPoint); }
    // Selects the item under the point (add: toggles it), or deselects all on empty background;
    // nothing while the selection is locked.
    void ModifySelection(const PVector2& screenPoint, int add);
    void HideSelected();
    void UnhideAll();
    void FreezeSelected();
    void UnfreezeAll();
    void LockSelected(int on);
    int IsSelectedLocked();
    // Copies the selected lights and entities; the copies lie on top, unselected.
    void CloneSelected();
    // Removes the selected lights, entities and water surfaces.
    void RemoveSelected();

    // Scene files: lights, entities and water surfaces. Store deselects everything first and
    // answers 1 when the whole file was written, 0 when it could not be; the file is replaced only
    // once it is complete, so a failed store leaves the old file as it was.
    int Store(const char* fileName);
    // Through the virtual file system, else from the disk.
    void Load(const char* name);
    void LoadFromFile(const char* fileName);
    // The block is neither copied nor freed.
    void LoadFromBuffer(const uint8_t* data, uint32_t size);

    // The render system has as many light slots.
    static constexpr uint32_t MAX_LIGHTS = 16;

    static int GoMode;
    // Faces drawn in the current pass.
    static uint32_t mFaceCounter;

private:
    void UpdateLightList();
    void UpdateEntityList();
    // Takes the item out of every list of the manager but the item list, and gives a light's
    // slot back.
    void Forget(PSceneItem* item);
    void RemoveAndDelete(PSceneItem* item);
    // Takes the item out of the item list, the selection and the render queue.
    void Unlist(PSceneItem* item);
    void LoadThruSerializer(PSerializer& serializer);
    // The scene file's records, through the serializer.
    void Write(PSerializer& serializer);
    static int SortQueueFunc(PSceneItem*& a, PSceneItem*& b);

    PRenderSystem* m_renderSystem = nullptr; // not owned
    PRGBA m_ambient = PRGBA::BLACK;
    PArraySTL<PSceneItem*> m_items; // owned
    PSceneGroup m_selection;
    PSkyBox m_skyBox;
    PFogDesc m_fog;
    int m_fogEnabled = 0;
    uint32_t m_state = 0;
    PArraySTL<PLight*> m_lights;          // views of m_items
    PArraySTL<PEntity*> m_entities;       // views of m_items
    PArraySTL<PSceneItem*> m_renderQueue; // views of m_items
};
