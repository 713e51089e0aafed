// Scene items: the base of everything the scene manager holds, animates, sorts, draws and picks,
// with the state bits that the editor and the game set on them and that scene files store.
#pragma once

#include <cstdint>

#include "Core/PAABox.h"
#include "Core/PBaseItem.h"
#include "Core/PColor.h"
#include "Core/PMatrix.h"
#include "Core/PPane.h"
#include "Core/PPlane.h"
#include "Core/PQuaternion.h"
#include "Core/PVector.h"

class PView3D;

// Bits of an item's state word; scene files store them as they are.
enum PSCENE_STATE : uint32_t
{
    PSS_SELECTED = 0x1,
    PSS_FROZEN = 0x20, // never picked
    PSS_LOCKED = 0x40, // a selection led by a locked item ignores pointer selection
    PSS_HIDDEN = 0x80,
    PSS_ALPHA_FADING = 0x200,
    PSS_PLANTATION_SLOT = 0x1000,
    PSS_BUILDING_SLOT = 0x2000,
    PSS_BIG_BUILDING_SLOT = 0x4000,
    PSS_SLOT = 0x7000 // any of the three slot kinds
};

// What GetItemType answers; scene files use the light, entity and water values as record tags.
// The program's own items may answer any other value.
enum PSCENE_ITEM_TYPE : uint32_t
{
    PSIT_LIGHT = 1,
    PSIT_GROUP = 2,
    PSIT_ENTITY = 3,
    PSIT_WATER = 4,
    PSIT_PARTICLES = 5,
    PSIT_SURFACE = 6
};

// Render priorities: lower values draw first.
constexpr uint32_t PRIORITY_LIGHT = 40;
constexpr uint32_t PRIORITY_ISLAND = 45;
constexpr uint32_t PRIORITY_DEFAULT = 50;
constexpr uint32_t PRIORITY_TRANSPARENT = 60;

// Values of the culling render flag.
constexpr uint32_t PRS_CULL_NONE = 0;
constexpr uint32_t PRS_CULL_CCW = 2;

class PRenderSystem;

// Lighting off, bilinear filtering on, blending by the source alpha, depth test and write on:
// the states of the scene's translucent sheets.
void SetBlendedStates(PRenderSystem& rs);

// The render helper's current view when it is a 3D view, else null: picking, billboards and the
// gizmo look through it.
PView3D* GetCurrentView3D();

class PSceneItem : public PBaseItem
{
public:
    // A null name leaves the name empty; the identifier is 0.
    explicit PSceneItem(const char* name = nullptr);
    PSceneItem(const PSceneItem&) = default;
    PSceneItem& operator=(const PSceneItem&) = default;
    ~PSceneItem() override = default;

    virtual uint32_t GetItemType() const = 0;
    // Non-zero: the scene manager removes and deletes the item at the start of its next frame.
    virtual int IsDead() { return 0; }
    // Copies state, position, rotation, scale and colour; name, priority and fade stay.
    virtual void Assign(PSceneItem& other);
    virtual void Move(const PVector3& d) { m_position += d; }
    virtual void SetPos(const PVector3& p) { m_position = p; }
    virtual PVector3 GetPos() { return m_position; }
    // The point that scaling and rotation turn about, in the item's own coordinates.
    virtual PVector3 GetPivot() const { return PVector3::ZERO; }
    // Composes a rotation by the angles (radians) onto the stored one.
    virtual void Rotate(float x, float y, float z);
    // Multiplies the scale per axis; no component stays below MIN_SCALE.
    virtual void Scale(const PVector3& s);
    // Minus the pivot, then scale, rotation and position (row vectors: the left factor first).
    virtual PMatrix4 GetTransformMatrix() const;
    // In the item's own coordinates, before its transform.
    virtual PAxisAlignedBox GetBoundingBox() = 0;
    virtual void Render(PRM_STYLE style) = 0;
    virtual int CheckCollision(const PFrustum& frustum);
    virtual int CheckCollision(const PRay& ray);
    // The distance from the current view's camera to where the ray meets the item's box, or
    // -1.0 when it misses or the item cannot be picked.
    virtual float GetCollisionDist(const PRay& ray);
    virtual PVector3 GetCenter() { return GetBoundingBox().GetCenter(); }
    // Advances the alpha fade by the frame time (milliseconds).
    virtual void Animate(float dt);

    void SetPriority(uint32_t priority) { m_priority = static_cast<int32_t>(priority); }
    int32_t GetPriority() const { return m_priority; }
    // state = (state AND NOT clear) OR set.
    void ChangeState(uint32_t clear, uint32_t set) { m_state = (m_state & ~clear) | set; }
    uint32_t GetState() const { return m_state; }
    void SetState(uint32_t state) { m_state = state; }

    // The tests answer the masked bits themselves, except IsVisible, which answers 1 or 0.
    void SetSel(int on) { SetBit(PSS_SELECTED, on); }
    uint32_t IsSel() const { return m_state & PSS_SELECTED; }
    void SetVisible(int on) { SetBit(PSS_HIDDEN, on == 0); }
    int IsVisible() const { return (m_state & PSS_HIDDEN) == 0 ? 1 : 0; }
    void SetFreeze(int on) { SetBit(PSS_FROZEN, on); }
    uint32_t IsFrozen() const { return m_state & PSS_FROZEN; }
    void SetLock(int on) { SetBit(PSS_LOCKED, on); }
    uint32_t IsLocked() const { return m_state & PSS_LOCKED; }
    // Restarts the fade with the length (milliseconds), whether it switches on or off.
    void SetAlphaFading(int on, float length);
    uint32_t IsAlphaFading() const { return m_state & PSS_ALPHA_FADING; }
    float GetFadeCounter() const { return m_fadeCounter; }
    float GetFadeLength() const { return m_fadeLength; }
    // Setting one slot kind clears the other two; clearing one leaves the others.
    void SetPlantationSlot(int on) { SetSlot(PSS_PLANTATION_SLOT, on); }
    void SetBuildingSlot(int on) { SetSlot(PSS_BUILDING_SLOT, on); }
    void SetBigBuildingSlot(int on) { SetSlot(PSS_BIG_BUILDING_SLOT, on); }
    uint32_t IsPlantationSlot() const { return m_state & PSS_PLANTATION_SLOT; }
    uint32_t IsBuildingSlot() const { return m_state & PSS_BUILDING_SLOT; }
    uint32_t IsBigBuildingSlot() const { return m_state & PSS_BIG_BUILDING_SLOT; }
    uint32_t IsSlot() const { return m_state & PSS_SLOT; }

    void SetColor(const PRGBA& colour) { m_colour = colour; }
    PRGBA GetColor() const { return m_colour; }
    void SetRotation(const PQuaternion& rotation) { m_rotation = rotation; }
    PQuaternion GetRotation() const { return m_rotation; }
    // As given: no lower bound here.
    void SetScale(const PVector3& scale) { m_scale = scale; }
    PVector3 GetScale() const { return m_scale; }

    // Hidden and frozen items are never hit, and in go mode only slots are.
    int IsPickable() const;

    static constexpr float MIN_SCALE = 0.0001f;

protected:
    uint32_t m_state = 0;
    PVector3 m_position;
    PQuaternion m_rotation;
    PVector3 m_scale = PVector3::UNIT;
    PRGBA m_colour = PRGBA::WHITE;
    int32_t m_priority = PRIORITY_DEFAULT;
    float m_fadeCounter = 0.0f;
    float m_fadeLength = 1000.0f;

private:
    void SetBit(uint32_t bit, int on) { m_state = on != 0 ? (m_state | bit) : (m_state & ~bit); }
    void SetSlot(uint32_t bit, int on);
};
