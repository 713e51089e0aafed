// The class library's doubly linked list and its positions. A POSITION names one node of one list
// and stays valid while that node is in the list, whatever else is added or removed; a null
// POSITION means "none" (before the head or past the tail).
//
// Misuse that can be seen is refused with std::out_of_range: the head or tail of an empty list, a
// null POSITION where a node is needed, an index outside the list. A POSITION of another list, or
// of a node that was removed, cannot be told apart and must not be passed.
#pragma once

#include <stdexcept>

#include "win32/Win32Types.h"

struct CListNodeBase
{
};
using POSITION = CListNodeBase*;

template <class TYPE, class ARG_TYPE = const TYPE&> class CList
{
public:
    // Nodes are allocated one at a time; the block size is taken for the callers that give one.
    explicit CList(int blockSize = 10) { static_cast<void>(blockSize); }
    ~CList() { RemoveAll(); }
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;

    int GetCount() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0 ? 1 : 0; }

    TYPE& GetHead() { return Checked(m_head)->data; }
    const TYPE& GetHead() const { return Checked(m_head)->data; }
    TYPE& GetTail() { return Checked(m_tail)->data; }
    const TYPE& GetTail() const { return Checked(m_tail)->data; }

    POSITION GetHeadPosition() const { return m_head; }
    POSITION GetTailPosition() const { return m_tail; }

    // The element at pos; pos moves on to the next (or previous) node, null after the last one.
    TYPE& GetNext(POSITION& pos) { return Step(pos, &Node::next)->data; }
    const TYPE& GetNext(POSITION& pos) const { return Step(pos, &Node::next)->data; }
    TYPE& GetPrev(POSITION& pos) { return Step(pos, &Node::prev)->data; }
    const TYPE& GetPrev(POSITION& pos) const { return Step(pos, &Node::prev)->data; }

    TYPE& GetAt(POSITION pos) { return Checked(pos)->data; }
    const TYPE& GetAt(POSITION pos) const { return Checked(pos)->data; }
    void SetAt(POSITION pos, ARG_TYPE value) { Checked(pos)->data = value; }

    POSITION AddHead(ARG_TYPE value) { return Link(value, nullptr, m_head); }
    POSITION AddTail(ARG_TYPE value) { return Link(value, m_tail, nullptr); }
    // A null pos inserts at the head (InsertBefore) or at the tail (InsertAfter).
    POSITION InsertBefore(POSITION pos, ARG_TYPE value)
    {
        if (pos == nullptr)
        {
            return AddHead(value);
        }
        Node* const node = Checked(pos);
        return Link(value, node->prev, node);
    }
    POSITION InsertAfter(POSITION pos, ARG_TYPE value)
    {
        if (pos == nullptr)
        {
            return AddTail(value);
        }
        Node* const node = Checked(pos);
        return Link(value, node, node->next);
    }

    TYPE RemoveHead()
    {
        Node* const node = Checked(m_head);
        TYPE value = node->data;
        Unlink(node);
        return value;
    }
    TYPE RemoveTail()
    {
        Node* const node = Checked(m_tail);
        TYPE value = node->data;
        Unlink(node);
        return value;
    }
    // Removes the node; its POSITION is no longer valid. The element itself (a pointer for the
    // pointer lists) is not deleted.
    void RemoveAt(POSITION pos) { Unlink(Checked(pos)); }
    void RemoveAll()
    {
        while (m_head != nullptr)
        {
            Unlink(m_head);
        }
    }

    // The first node after startAfter (from the head when null) whose element equals value; null
    // when there is none.
    POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const
    {
        Node* node = startAfter == nullptr ? m_head : Checked(startAfter)->next;
        while (node != nullptr && !(node->data == value))
        {
            node = node->next;
        }
        return node;
    }
    // The node at a zero-based index; null for an index outside the list.
    POSITION FindIndex(int index) const
    {
        if (index < 0 || index >= m_count)
        {
            return nullptr;
        }
        Node* node = m_head;
        while (index-- > 0)
        {
            node = node->next;
        }
        return node;
    }

private:
    struct Node : CListNodeBase
    {
        explicit Node(ARG_TYPE value) : data(value) {}
        Node* prev = nullptr;
        Node* next = nullptr;
        TYPE data;
    };

    static Node* Checked(POSITION pos)
    {
        if (pos == nullptr)
        {
            throw std::out_of_range("CList: no node at this position");
        }
        return static_cast<Node*>(pos);
    }

    static Node* Step(POSITION& pos, Node* Node::*link)
    {
        Node* const node = Checked(pos);
        pos = node->*link;
        return node;
    }

    Node* Link(ARG_TYPE value, Node* prev, Node* next)
    {
        Node* const node = new Node(value);
        node->prev = prev;
        node->next = next;
        (prev != nullptr ? prev->next : m_head) = node;
        (next != nullptr ? next->prev : m_tail) = node;
        ++m_count;
        return node;
    }

    void Unlink(Node* node)
    {
        (node->prev != nullptr ? node->prev->next : m_head) = node->next;
        (node->next != nullptr ? node->next->prev : m_tail) = node->prev;
        --m_count;
        delete node;
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int m_count = 0;
};

// The untyped list of pointers; its elements are never deleted by the list.
class CPtrList : public CList<void*, void*>
{
public:
    using CList::CList;
};
