/*
 * Turns the scene lines of a description into lights, entities and water sheets in the
 * description's scene manager. Table pairs each keyword with its least and greatest argument count
 * and a handler that takes the description and the line. A line that starts an item creates it and
 * stores it in m_item; lines such as "range", "slot" or "rotate" then change that item through
 * CurrentItem, which refuses an item of the wrong kind. The order of lines therefore matters: a
 * property applies to the item started last.
 */
#include "SceneKeywords.h"

#include "Core/PEntity.h"
#include "Core/PLight.h"
#include "Core/PWater.h"

namespace meshtool
{
namespace
{
// The slot kinds an entity line may name, with the state bit each sets.
struct SlotKind
{
    const char* name;
    uint32_t bit;
};
constexpr SlotKind SLOT_KINDS[] = {
    {"plantation", PSS_PLANTATION_SLOT},
    {"building", PSS_BUILDING_SLOT},
    {"bigbuilding", PSS_BIG_BUILDING_SLOT},
};

constexpr const char* LIGHT = "a \"light\" line";
constexpr const char* ENTITY = "an \"entity\" line";
constexpr const char* WATER = "a \"water\" line";
constexpr const char* ANY_ITEM = "a \"light\", \"entity\" or \"water\" line";
} // namespace

// The dynamic_cast gives null both when no item has been started and when the latest one is of
// another kind, so a "range" line straight after an "entity" line is refused. Asking for
// PSceneItem accepts lights, entities and water alike.
template <class T>
T& Description::CurrentItem(const Line& line, const char* kind, const char* starters)
{
    T* const item = dynamic_cast<T*>(m_item);
    if (item == nullptr)
    {
        // Fail must not return, because the item is dereferenced right after this block.
        line.Fail("\"" + line.Keyword() + "\" belongs to " + kind + ": " + starters +
                  " must come first");
    }
    return *item;
}

const std::vector<Description::Keyword>& SceneKeywords::Table()
{
    static const std::vector<Description::Keyword> table = {
        {"scene", 1, 1, [](Description& d, const Line& l) { d.m_sceneFile = l.File(0); }},
        {"light", 3, 3,
         [](Description& d, const Line& l)
         {
             PLight* const light = d.m_scene.CreateLight(nullptr);
             if (light == nullptr)
             {
                 l.Fail("a scene holds at most " + std::to_string(PSceneMgr::MAX_LIGHTS) +
                        " lights");
             }
             light->SetPos(Point(l, 0));
             d.m_item = light;
         }},
        {"lightcolour", 4, 4,
         [](Description& d, const Line& l)
         {
             d.CurrentItem<PLight>(l, "a light", LIGHT)
                 .SetDiffuse(PRGBA(l.Number(0), l.Number(1), l.Number(2), l.Number(3)));
         }},
        {"intensity", 1, 1,
         [](Description& d, const Line& l)
         { d.CurrentItem<PLight>(l, "a light", LIGHT).SetIntensity(l.Number(0)); }},
        {"range", 1, 1,
         [](Description& d, const Line& l)
         { d.CurrentItem<PLight>(l, "a light", LIGHT).SetRange(l.Number(0)); }},
        {"entity", 4, 4,
         [](Description& d, const Line& l)
         {
             const std::string& name = l.Name(0);
             PMesh* mesh = nullptr;
             // The first mesh of that name wins, since a mesh once found is kept for the rest of
             // the loop. The entity gets a plain pointer, while the entry in m_meshes goes on
             // holding the mesh.
             for (const MeshEntry& entry : d.m_meshes)
             {
                 mesh = (mesh == nullptr && name == entry.mesh->GetName().Str()) ? entry.mesh.get()
                                                                                 : mesh;
             }
             if (mesh == nullptr)
             {
                 l.Fail("no mesh \"" + name + "\" is described before this line");
             }
             // Created only after the mesh is found, so a line with an unknown name adds no
             // entity.
             PEntity* const entity = d.m_scene.CreateEntity(nullptr);
             entity->SetMesh(mesh);
             entity->SetPos(Point(l, 1));
             d.m_item = entity;
         }},
        {"slot", 1, 1,
         [](Description& d, const Line& l)
         {
             PEntity& entity = d.CurrentItem<PEntity>(l, "an entity", ENTITY);
             for (const SlotKind& kind : SLOT_KINDS)
             {
                 if (l.Name(0) == kind.name)
                 {
                     entity.ChangeState(PSS_SLOT, kind.bit);
                     return;
                 }
             }
             // Reached only when no kind matched, as a match returns from inside the loop.
             l.Fail("\"" + l.Name(0) + "\" is no slot kind: plantation, building or bigbuilding");
         }},
        {"water", 7, 7,
         [](Description& d, const Line& l)
         {
             PWater* const water = d.m_scene.CreateWater(nullptr);
             // Arguments 0 to 2 are one corner, 3 to 5 the other and 6 the density: "water 0 0 0
             // 10 1 10 4" spans (0, 0, 0) to (10, 1, 10) with density 4.
             water->SetBox(PAxisAlignedBox(Point(l, 0), Point(l, 3)));
             water->SetTextureDensity(l.Number(6));
             d.m_item = water;
         }},
        {"frames", 1, SIZE_MAX,
         [](Description& d, const Line& l)
         {
             PWater& water = d.CurrentItem<PWater>(l, "a water sheet", WATER);
             for (size_t i = 0; i < l.ArgumentCount(); ++i)
             {
                 water.AddTexture(l.File(i).c_str());
             }
         }},
        {"rotate", 3, 3,
         [](Description& d, const Line& l)
         {
             d.CurrentItem<PSceneItem>(l, "a scene item", ANY_ITEM)
                 .Rotate(l.Number(0), l.Number(1), l.Number(2));
         }},
        {"scale", 3, 3,
         [](Description& d, const Line& l)
         { d.CurrentItem<PSceneItem>(l, "a scene item", ANY_ITEM).Scale(Point(l, 0)); }},
    };
    return table;
}
} // namespace meshtool
