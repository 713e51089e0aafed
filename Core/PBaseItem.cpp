/*
 * Numbers and names items on their way into an owning list, finds them again by a linear walk, and
 * deletes them on removal or destruction.
 */
#include "Core/PBaseItem.h"

PItemMgr::~PItemMgr()
{
    // The base's own Destroy: a derived manager has already released what it holds per item.
    PItemMgr::Destroy();
}

void PItemMgr::Destroy()
{
    m_items.DeleteAll();
}

uint32_t PItemMgr::AddItem(PBaseItem* item, const char* name)
{
    const uint32_t id = GenerateID();
    item->SetID(id);
    item->SetName(name);
    m_items.Add(item);
    return id;
}

void PItemMgr::Remove(PBaseItem* item)
{
    const int32_t at = m_items.Find(item);
    if (at < 0)
    {
        return;
    }
    // Taken out before the delete, so this entry is already gone when the item's destructor runs.
    m_items.RemoveAt(static_cast<uint32_t>(at));
    delete item;
}

PBaseItem* PItemMgr::FindItem(const char* name)
{
    return FindItemByName(m_items, name);
}

PBaseItem* PItemMgr::FindItem(uint32_t id)
{
    for (PArraySTLIterator<PBaseItem*> it(m_items); !it.IsEnd(); it.Next())
    {
        if (it.Get()->GetID() == id)
        {
            return it.Get();
        }
    }
    return nullptr;
}
