// Walking and indexing the model's pointer lists (players, tiles, log records): the class
// library's lists of typed pointers.
#pragma once

#include <cstdint>

#include "mfc/MfcList.h"

// Holds the list, the position of the next node and the current element; the constructor loads
// the first element.
template <class T> class ListIterator
{
public:
    explicit ListIterator(const CList<T*, T*>& list) : m_list(list), m_next(list.GetHeadPosition())
    {
        Next();
    }

    bool HasCurrent() const { return m_current != nullptr; }
    T* Current() const { return m_current; }
    // Loads the following element; none after the last.
    void Next() { m_current = m_next != nullptr ? m_list.GetNext(m_next) : nullptr; }

private:
    const CList<T*, T*>& m_list;
    POSITION m_next;
    T* m_current = nullptr;
};

// Zero-based position of the element in the list, -1 when absent.
template <class T> int32_t ListIndexOf(const CList<T*, T*>& list, const T* element)
{
    int32_t index = 0;
    for (ListIterator<T> it(list); it.HasCurrent(); it.Next(), ++index)
    {
        if (it.Current() == element)
        {
            return index;
        }
    }
    return -1;
}

// The element at index i, none when i lies outside the list.
template <class T> T* ListElementAt(const CList<T*, T*>& list, int32_t i)
{
    const POSITION pos = list.FindIndex(i);
    return pos != nullptr ? list.GetAt(pos) : nullptr;
}

// Deletes every element and empties the list.
template <class T> void ListDeleteAll(CList<T*, T*>& list)
{
    while (!list.IsEmpty())
    {
        delete list.RemoveHead();
    }
}
