// Named engine objects, their lookup by name in a list, and the owning item manager.
#pragma once

#include <cstdint>

#include "Core/PArraySTL.h"
#include "Core/PString.h"

class PBaseItem
{
public:
    explicit PBaseItem(uint32_t id = 0, const char* name = nullptr) : m_name(name), m_id(id) {}
    PBaseItem(const PBaseItem&) = default;
    PBaseItem& operator=(const PBaseItem&) = default;
    virtual ~PBaseItem() = default;

    void SetName(const char* name) { m_name = name; }
    PString GetName() const { return m_name; }
    void SetID(uint32_t id) { m_id = id; }
    uint32_t GetID() const { return m_id; }

private:
    PString m_name;
    uint32_t m_id;
};

// The first element, in list order, whose name equals name exactly, or null.
template <class T> T FindItemByName(PArraySTL<T>& list, const char* name)
{
    for (PArraySTLIterator<T> it(list); !it.IsEnd(); it.Next())
    {
        T item = it.Get();
        if (item != nullptr && item->GetName() == name)
        {
            return item;
        }
    }
    return nullptr;
}

// Owns the items added to it and numbers them from 1; numbers are never reused.
class PItemMgr
{
public:
    PItemMgr() = default;
    // Two managers would own the same items.
    PItemMgr(const PItemMgr&) = delete;
    PItemMgr& operator=(const PItemMgr&) = delete;
    virtual ~PItemMgr();

    // Deletes every item; the numbering goes on where it was.
    virtual void Destroy();

    // Takes ownership of item, names it and gives it the next identifier, which it returns.
    uint32_t AddItem(PBaseItem* item, const char* name);
    // Deletes item when it is in the list; otherwise nothing happens.
    void Remove(PBaseItem* item);
    PBaseItem* FindItem(const char* name);
    PBaseItem* FindItem(uint32_t id);
    uint32_t GetCount() const { return m_items.GetSize(); }
    uint32_t GetLastGeneratedID() const { return m_nextId - 1; }

protected:
    uint32_t GenerateID() { return m_nextId++; }

    PArraySTL<PBaseItem*> m_items; // owned
private:
    uint32_t m_nextId = 1;
};

// A one-value holder that the engine exports.
class PDummy
{
public:
    explicit PDummy(uint32_t value = 0) : m_value(value) {}
    void SetValue(uint32_t value) { m_value = value; }
    uint32_t GetValue() const { return m_value; }

private:
    uint32_t m_value;
};
