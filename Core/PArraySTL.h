// The engine's one list type: a growable array of pointers with virtual operations, and iterators
// that walk it. A list never destroys its elements except through DeleteAll.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

template <class T> class PCollection
{
public:
    virtual void Insert(const T& item, uint32_t index) = 0;
    virtual void Add(const T& item) = 0;
    virtual uint32_t GetSize() const = 0;
    virtual int IsEmpty() const = 0;
    virtual void Clear() = 0;
    virtual void RemoveAt(uint32_t index) = 0;
    virtual void Remove(const T& item) = 0;
    virtual T& operator[](uint32_t index) = 0;
    virtual int32_t Find(const T& item) const = 0;
    virtual void DeleteAll() = 0;

    // Virtual so that a manager built on a list is destroyed whole whatever pointer deletes it.
    virtual ~PCollection() = default;
};

template <class T> class PArray : public PCollection<T>
{
public:
    using LessFunc = int (*)(T&, T&);

    virtual void Resize(uint32_t count) = 0;
    virtual PArray& operator<<(const T& item)
    {
        this->Add(item);
        return *this;
    }
    virtual void Sort(LessFunc less) = 0;
};

template <class T> class PArraySTL : public PArray<T>
{
    static_assert(std::is_pointer_v<T>, "PArraySTL holds pointers");
    using Element = std::remove_pointer_t<T>;

public:
    using typename PArray<T>::LessFunc;

    PArraySTL() = default;
    // Copies the pointers, not the objects: only one of the two lists may delete them.
    PArraySTL(const PArraySTL& other) : m_items(other.m_items) {}
    PArraySTL& operator=(const PArraySTL& other) = default;

    void Insert(const T& item, uint32_t index) override
    {
        m_items.insert(m_items.begin() + index, item);
    }
    void Add(const T& item) override { m_items.push_back(item); }
    uint32_t GetSize() const override { return static_cast<uint32_t>(m_items.size()); }
    int IsEmpty() const override { return m_items.empty() ? 1 : 0; }
    void Clear() override { m_items.clear(); }
    void RemoveAt(uint32_t index) override { m_items.erase(m_items.begin() + index); }
    void Remove(const T& item) override
    {
        const auto at = std::find(m_items.begin(), m_items.end(), item);
        if (at != m_items.end())
        {
            m_items.erase(at);
        }
    }
    T& operator[](uint32_t index) override { return m_items[index]; }
    const T& operator[](uint32_t index) const { return m_items[index]; }
    int32_t Find(const T& item) const override
    {
        const auto at = std::find(m_items.begin(), m_items.end(), item);
        return at == m_items.end() ? -1 : static_cast<int32_t>(at - m_items.begin());
    }
    void DeleteAll() override
    {
        // A class with virtual operations may be deleted through a base pointer here: without a
        // virtual destructor the derived part would never be destroyed.
        static_assert(!std::is_polymorphic_v<Element> || std::has_virtual_destructor_v<Element>,
                      "an element type with virtual operations needs a virtual destructor");
        // The size is read again on every step, so an element whose destructor appends to the list
        // does not end the walk early.
        for (size_t i = 0; i < m_items.size(); ++i)
        {
            delete m_items[i];
            m_items[i] = nullptr;
        }
        m_items.clear();
    }
    void Resize(uint32_t count) override { m_items.resize(count, nullptr); }
    void Sort(LessFunc less) override
    {
        std::sort(m_items.begin(), m_items.end(), [less](T a, T b) { return less(a, b) != 0; });
    }

private:
    std::vector<T> m_items;
};

template <class T> class PIterator
{
public:
    virtual void GoFirst() = 0;
    virtual void GoEnd() = 0;
    virtual void Next() = 0;
    virtual void Prev() = 0;
    virtual int IsEnd() = 0;
    virtual int IsBegin() = 0;
    virtual T& Get() = 0;

protected:
    ~PIterator() = default;
};

// Walks from the first element to the last. The position is an index, so an iterator that stands
// outside the list (moved past either side, or left there when its list shrank) reports the end
// instead of walking on into memory that is not the list's.
template <class T> class PArraySTLIterator : public PIterator<T>
{
public:
    explicit PArraySTLIterator(PArraySTL<T>& list) : m_list(&list), m_pos(0) {}

    void GoFirst() override { m_pos = 0; }
    void GoEnd() override { m_pos = static_cast<int64_t>(m_list->GetSize()); }
    void Next() override { ++m_pos; }
    void Prev() override { --m_pos; }
    int IsEnd() override
    {
        return (m_pos < 0 || m_pos >= static_cast<int64_t>(m_list->GetSize())) ? 1 : 0;
    }
    int IsBegin() override { return m_pos <= 0 ? 1 : 0; }
    T& Get() override { return (*m_list)[static_cast<uint32_t>(m_pos)]; }

private:
    PArraySTL<T>* m_list; // not owned
    int64_t m_pos;
};

// Walks from the last element to the first; the end lies before the first element. Like the
// forward iterator, it reports the end whenever it stands outside the list.
template <class T> class PArraySTLReverseIterator : public PIterator<T>
{
public:
    explicit PArraySTLReverseIterator(PArraySTL<T>& list)
        : m_list(&list), m_pos(static_cast<int64_t>(list.GetSize()) - 1)
    {
    }

    void GoFirst() override { m_pos = static_cast<int64_t>(m_list->GetSize()) - 1; }
    void GoEnd() override { m_pos = -1; }
    void Next() override { --m_pos; }
    void Prev() override { ++m_pos; }
    int IsEnd() override
    {
        return (m_pos < 0 || m_pos >= static_cast<int64_t>(m_list->GetSize())) ? 1 : 0;
    }
    int IsBegin() override { return m_pos >= static_cast<int64_t>(m_list->GetSize()) - 1 ? 1 : 0; }
    T& Get() override { return (*m_list)[static_cast<uint32_t>(m_pos)]; }

private:
    PArraySTL<T>* m_list; // not owned
    int64_t m_pos;
};
