// The scene manager's selection editing and picking.
#include "Core/PEntity.h"
#include "Core/PScene.h"
#include "Core/PView.h"
#include "Core/PWater.h"

// The selected bit on the items decides what is selected; the group's member list is only rebuilt
// from it. Code that flips the bits has to call this afterwards, or the list goes stale.
void PSceneMgr::UpdateSelection()
{
    PArraySTL<PSceneItem*>& members = m_selection.GetItemList();
    members.Clear();
    Query(PSS_SELECTED, members);
}

void PSceneMgr::SelectAll()
{
    for (PArraySTLIterator<PSceneItem*> it(m_items); !it.IsEnd(); it.Next())
    {
        it.Get()->SetSel(1);
    }
    UpdateSelection();
}

void PSceneMgr::DeselectAll()
{
    for (PArraySTLIterator<PSceneItem*> it(m_items); !it.IsEnd(); it.Next())
    {
        it.Get()->SetSel(0);
    }
    UpdateSelection();
}

int PSceneMgr::IsSelection() const
{
    // While GoMode is 0 the mask is 0 too, and the answer is simply whether the selection has
    // members.
    return (m_selection.IsEmpty() == 0 && (m_state & static_cast<uint32_t>(GoMode)) == 0) ? 1 : 0;
}

PSceneItem* PSceneMgr::Hover(const PVector2& screenPoint)
{
    PView3D* const view = GetCurrentView3D();
    if (view == nullptr || view->GetCamera() == nullptr)
    {
        return nullptr;
    }
    const PRay ray = view->MakeRay(screenPoint);
    PSceneItem* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (PArraySTLIterator<PSceneItem*> it(m_items); !it.IsEnd(); it.Next())
    {
        PSceneItem* const item = it.Get();
        // Misses and unpickable items drop out here, so the -1.0 that GetCollisionDist gives for
        // them cannot win as the smallest distance.
        if (item->CheckCollision(ray) == 0)
        {
            continue;
        }
        const float distance = item->GetCollisionDist(ray);
        // Strictly nearer: of two items at the same distance, the one earlier in the item list
        // stays.
        if (nearest == nullptr || distance < nearestDistance)
        {
            nearest = item;
            nearestDistance = distance;
        }
    }
    return nearest;
}

void PSceneMgr::ModifySelection(const PVector2& screenPoint, int add)
{
    if (IsSelectedLocked() != 0)
    {
        return;
    }
    PSceneItem* const item = Hover(screenPoint);
    // A click on empty space clears the selection even when add is set.
    if (item == nullptr)
    {
        DeselectAll();
    }
    else if (add == 0)
    {
        // Deselecting comes before SetSel, so clicking an item that was already selected leaves it
        // selected, alone.
        DeselectAll();
        item->SetSel(1);
    }
    else
    {
        // Toggles: IsSel answers the masked bit, so a selected item gets 0 and an unselected one
        // gets 1.
        item->SetSel(item->IsSel() == 0);
    }
    UpdateSelection();
}

void PSceneMgr::HideSelected()
{
    for (PArraySTLIterator<PSceneItem*> it(m_selection.GetItemList()); !it.IsEnd(); it.Next())
    {
        it.Get()->SetVisible(0);
    }
    // Must follow the loop, since it rebuilds the very list being walked. It also keeps hidden
    // items from staying selected, where later commands would still act on them.
    DeselectAll();
}

void PSceneMgr::UnhideAll()
{
    for (PArraySTLIterator<PSceneItem*> it(m_items); !it.IsEnd(); it.Next())
    {
        it.Get()->SetVisible(1);
    }
}

void PSceneMgr::FreezeSelected()
{
    if (m_selection.IsEmpty() != 0)
    {
        return;
    }
    for (PArraySTLIterator<PSceneItem*> it(m_selection.GetItemList()); !it.IsEnd(); it.Next())
    {
        it.Get()->SetFreeze(1);
    }
    // Frozen items can no longer be picked, so they leave the selection here; UnfreezeAll does not
    // select them again.
    DeselectAll();
}

void PSceneMgr::UnfreezeAll()
{
    for (PArraySTLIterator<PSceneItem*> it(m_items); !it.IsEnd(); it.Next())
    {
        it.Get()->SetFreeze(0);
    }
}

void PSceneMgr::LockSelected(int on)
{
    for (PArraySTLIterator<PSceneItem*> it(m_selection.GetItemList()); !it.IsEnd(); it.Next())
    {
        // The members stay selected, so a later call with 0 can unlock the same items.
        it.Get()->SetLock(on);
    }
}

int PSceneMgr::IsSelectedLocked()
{
    // The first member speaks for the whole group: a locked item further down the list does not
    // hold the selection.
    const PSceneItem* const first = m_selection.GetFirst();
    return (first != nullptr && first->IsLocked() != 0) ? 1 : 0;
}

void PSceneMgr::CloneSelected()
{
    // A copy of the member list: the copies join the item list while it is walked.
    PArraySTL<PSceneItem*> members(m_selection.GetItemList());
    for (PArraySTLIterator<PSceneItem*> it(members); !it.IsEnd(); it.Next())
    {
        PSceneItem* const item = it.Get();
        if (auto* const light = dynamic_cast<PLight*>(item))
        {
            // A light may be refused, in which case this member is skipped and the rest are still
            // cloned.
            if (PLight* const copy = CreateLight("light"))
            {
                copy->Assign(*light);
                // The base Assign copies the whole state word, selected bit included. Clearing it
                // leaves the originals as the selection, not the copies.
                copy->SetSel(0);
            }
        }
        else if (auto* const entity = dynamic_cast<PEntity*>(item))
        {
            PEntity* const copy = CreateEntity("copy");
            copy->Assign(*entity);
            copy->SetSel(0);
        }
    }
    UpdateSelection();
}

void PSceneMgr::RemoveSelected()
{
    // A copy, so the walk does not depend on the selection's own list while items are being
    // removed.
    PArraySTL<PSceneItem*> members(m_selection.GetItemList());
    for (PArraySTLIterator<PSceneItem*> it(members); !it.IsEnd(); it.Next())
    {
        PSceneItem* const item = it.Get();
        if (auto* const light = dynamic_cast<PLight*>(item))
        {
            RemoveLight(light);
        }
        else if (auto* const entity = dynamic_cast<PEntity*>(item))
        {
            RemoveEntity(entity);
        }
        else if (auto* const water = dynamic_cast<PWater*>(item))
        {
            RemoveWater(water);
        }
    }
    // Drops the removed items from the member list. Items of other kinds were passed over, keep
    // their bit and so remain selected.
    UpdateSelection();
}
