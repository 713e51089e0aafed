/*
 * Keeps one owning item list, into which the light and entity views, the selection and the render
 * queue point. Removal has to clear those too, because a pointer left behind would dangle. Single
 * items leave through RemoveAndDelete, whole groups through Unlist and one DeleteAll. OnLoop drops
 * dead items and animates the rest; RenderAll builds and draws a fresh queue sorted by priority.
 */
#include "Core/PScene.h"

#include "Core/PCamera.h"
#include "Core/PEntity.h"
#include "Core/PParticles.h"
#include "Core/PRenderSystem.h"
#include "Core/PSurface.h"
#include "Core/PView.h"
#include "Core/PWater.h"

namespace
{
// Takes the item out of a typed view; true when it was there. Compares as scene items, so that no
// item is ever cast to a type it does not have.
template <class T> bool RemoveView(PArraySTL<T*>& list, const PSceneItem* item)
{
    for (uint32_t i = 0; i < list.GetSize(); ++i)
    {
        if (static_cast<const PSceneItem*>(list[i]) == item)
        {
            list.RemoveAt(i);
            return true;
        }
    }
    return false;
}

// Every item of the list that is of the class T, in list order.
template <class T> void Rebuild(PArraySTL<T*>& view, PArraySTL<PSceneItem*>& items, uint32_t type)
{
    view.Clear();
    for (PArraySTLIterator<PSceneItem*> it(items); !it.IsEnd(); it.Next())
    {
        // Tag and class must both match: a class derived from T that reports another tag stays
        // out.
        if (it.Get()->GetItemType() != type)
        {
            continue;
        }
        if (T* const typed = dynamic_cast<T*>(it.Get()))
        {
            view.Add(typed);
        }
    }
}
} // namespace

int PSceneMgr::GoMode = 0;
uint32_t PSceneMgr::mFaceCounter = 0;

PSceneMgr::PSceneMgr() : m_skyBox(500.0f) {}

PSceneMgr::~PSceneMgr()
{
    Destroy();
}

void PSceneMgr::Destroy()
{
    DeselectAll();
    // Lights go first and leave the item list on the way, so DeleteAll below does not meet them
    // again. Entities are deleted as items, so their view is only cleared.
    RemoveAllLights();
    m_items.DeleteAll();
    m_lights.Clear();
    m_entities.Clear();
    m_renderQueue.Clear();
}

void PSceneMgr::Go(int mode)
{
    GoMode = mode;
    if (mode != 0)
    {
        DeselectAll();
    }
}

void PSceneMgr::SetAmbientLight(const PRGBA& colour)
{
    if (m_renderSystem != nullptr)
    {
        m_renderSystem->SetAmbientLight(colour);
    }
    m_ambient = colour;
}

void PSceneMgr::AddSceneItem(PSceneItem* item)
{
    if (item != nullptr)
    {
        m_items.Add(item);
    }
}

// Leaves the typed views alone, because the callers are walking one of them and delete its items
// afterwards.
void PSceneMgr::Unlist(PSceneItem* item)
{
    m_items.Remove(item);
    m_selection.GetItemList().Remove(item);
    m_renderQueue.Remove(item);
}

void PSceneMgr::Forget(PSceneItem* item)
{
    m_selection.GetItemList().Remove(item);
    m_renderQueue.Remove(item);
    RemoveView(m_entities, item);
    // RemoveView runs before the render-system test, so a light leaves the view even with no
    // render system. Only a light found in the view gives a slot back.
    if (auto* const light = dynamic_cast<PLight*>(item);
        RemoveView(m_lights, item) && m_renderSystem != nullptr)
    {
        m_renderSystem->RemoveLight(light);
    }
}

void PSceneMgr::RemoveAndDelete(PSceneItem* item)
{
    // A pointer that the item list does not hold is ignored, not deleted.
    if (item == nullptr || m_items.Find(item) < 0)
    {
        return;
    }
    // Forget needs the item alive for its dynamic_cast and the render-system call, so the delete
    // comes last.
    Forget(item);
    m_items.Remove(item);
    delete item;
}

void PSceneMgr::RemoveSceneItem(PSceneItem* item)
{
    RemoveAndDelete(item);
}

uint32_t PSceneMgr::Query(uint32_t mask, PArraySTL<PSceneItem*>& output)
{
    for (PArraySTLIterator<PSceneItem*> it(m_items); !it.IsEnd(); it.Next())
    {
        // A mask of 0 matches nothing. With 2 items already in the output and 3 matches, the
        // result is 5.
        if ((it.Get()->GetState() & mask) != 0)
        {
            output.Add(it.Get());
        }
    }
    return output.GetSize();
}

void PSceneMgr::AnimateItems(float dt)
{
    for (PArraySTLIterator<PSceneItem*> it(m_items); !it.IsEnd(); it.Next())
    {
        it.Get()->Animate(dt);
    }
}

void PSceneMgr::RemoveDead()
{
    // Collected first, because RemoveAndDelete takes items out of the list being walked.
    PArraySTL<PSceneItem*> dead;
    for (PArraySTLIterator<PSceneItem*> it(m_items); !it.IsEnd(); it.Next())
    {
        if (it.Get()->IsDead() != 0)
        {
            dead.Add(it.Get());
        }
    }
    for (PArraySTLIterator<PSceneItem*> it(dead); !it.IsEnd(); it.Next())
    {
        RemoveAndDelete(it.Get());
    }
}

void PSceneMgr::OnLoop(float dt)
{
    // An item that dies while animating stays in the scene until the next call.
    RemoveDead();
    AnimateItems(dt);
}

int PSceneMgr::SortQueueFunc(PSceneItem*& a, PSceneItem*& b)
{
    // Priorities 2 and 5 give 1; 5 and 2 give 0, and so do equal ones.
    return a->GetPriority() < b->GetPriority() ? 1 : 0;
}

void PSceneMgr::RenderAll(PRM_STYLE style)
{
    mFaceCounter = 0;
    PView3D* const view = GetCurrentView3D();
    PCamera* const camera = view == nullptr ? nullptr : view->GetCamera();

    // Sorting works on this copy, so the item list keeps its order for Query and Store. The queue
    // stays filled after the pass, which is why removals must clear it too.
    m_renderQueue.Clear();
    for (PArraySTLIterator<PSceneItem*> it(m_items); !it.IsEnd(); it.Next())
    {
        if (GoMode == 0 || it.Get()->GetItemType() != PSIT_LIGHT)
        {
            m_renderQueue.Add(it.Get());
        }
    }
    m_renderQueue.Sort(SortQueueFunc);

    if (m_renderSystem != nullptr && m_fogEnabled != 0 && camera != nullptr &&
        camera->GetProjType() != PRS_ORTHOGONAL)
    {
        m_renderSystem->SetFog(m_fog);
        m_renderSystem->SetRenderFlag(PRS_FOG, 1);
    }
    if (style == PRM_TEXTURED && camera != nullptr)
    {
        m_skyBox.Render(camera->GetPosition());
    }
    for (PArraySTLIterator<PSceneItem*> it(m_renderQueue); !it.IsEnd(); it.Next())
    {
        it.Get()->Render(style);
    }
    m_selection.Render(style);
    if (m_renderSystem != nullptr)
    {
        // Runs whether or not fog was on, so it cannot carry over into later drawing.
        m_renderSystem->SetRenderFlag(PRS_FOG, 0);
        m_renderSystem->SetRenderFlag(PRS_DEPTHTEST, 0);
        m_renderSystem->SetRenderFlag(PRS_DEPTHWRITE, 0);
    }
}

PLight* PSceneMgr::CreateLight(const char* /*name*/)
{
    if (m_lights.GetSize() >= MAX_LIGHTS)
    {
        return nullptr;
    }
    auto* const light = new PLight;
    light->SetName("light");
    // The item list owns the light before AddLight, which can throw, is reached.
    m_items.Add(light);
    UpdateLightList();
    if (m_renderSystem != nullptr)
    {
        m_renderSystem->AddLight(light);
    }
    return light;
}

PEntity* PSceneMgr::CreateEntity(const char* name)
{
    auto* const entity = new PEntity(name, nullptr);
    m_items.Add(entity);
    UpdateEntityList();
    return entity;
}

PWater* PSceneMgr::CreateWater(const char* /*name*/)
{
    auto* const water = new PWater("water surface");
    m_items.Add(water);
    return water;
}

PParticles* PSceneMgr::CreateParticles(const char* name)
{
    auto* const particles = new PParticles(name);
    m_items.Add(particles);
    return particles;
}

PSurface* PSceneMgr::CreateSurface(const char* name)
{
    auto* const surface = new PSurface(name);
    m_items.Add(surface);
    return surface;
}

void PSceneMgr::UpdateLightList()
{
    Rebuild(m_lights, m_items, PSIT_LIGHT);
}

void PSceneMgr::UpdateEntityList()
{
    Rebuild(m_entities, m_items, PSIT_ENTITY);
}

PLight* PSceneMgr::GetLight(const char* name)
{
    return FindItemByName(m_lights, name);
}

void PSceneMgr::RemoveLight(const char* name)
{
    RemoveLight(GetLight(name));
}

void PSceneMgr::RemoveLight(PLight* light)
{
    // A null or unknown light deletes nothing, yet the view is still rebuilt.
    RemoveAndDelete(light);
    UpdateLightList();
}

void PSceneMgr::RemoveAllLights()
{
    for (PArraySTLIterator<PLight*> it(m_lights); !it.IsEnd(); it.Next())
    {
        Unlist(it.Get());
    }
    m_lights.DeleteAll();
    if (m_renderSystem != nullptr)
    {
        m_renderSystem->RemoveAllLights();
    }
}

void PSceneMgr::UpdateLights()
{
    if (m_renderSystem == nullptr)
    {
        return;
    }
    for (PArraySTLIterator<PLight*> it(m_lights); !it.IsEnd(); it.Next())
    {
        if (it.Get()->IsModified() != 0)
        {
            // ModifyLight throws for a light without a slot, which leaves the lights after it
            // unsent.
            m_renderSystem->ModifyLight(it.Get());
        }
    }
}

PEntity* PSceneMgr::GetEntity(const char* name)
{
    return FindItemByName(m_entities, name);
}

void PSceneMgr::RemoveEntity(const char* name)
{
    RemoveEntity(GetEntity(name));
}

void PSceneMgr::RemoveEntity(PEntity* entity)
{
    RemoveAndDelete(entity);
    UpdateEntityList();
}

void PSceneMgr::RemoveAllEntities()
{
    for (PArraySTLIterator<PEntity*> it(m_entities); !it.IsEnd(); it.Next())
    {
        // Out of the item list before DeleteAll frees them, or the scene would later delete them a
        // second time.
        Unlist(it.Get());
    }
    m_entities.DeleteAll();
}

void PSceneMgr::RemoveWater(PWater* water)
{
    // Water has no typed view, so no rebuild follows.
    RemoveAndDelete(water);
}
