// The class library's growable array. Elements are kept in one block, in index order; new
// elements (from SetSize, SetAtGrow or InsertAt past the end) are value-initialised, so numbers
// and pointers start as 0. An index outside the array, or a negative size or count, throws
// std::out_of_range.
#pragma once

#include <stdexcept>
#include <vector>

template <class TYPE, class ARG_TYPE = const TYPE&> class CArray
{
public:
    CArray() = default;
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;

    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetUpperBound() const { return GetSize() - 1; }
    // The growth step is the block's own business; it is taken for the callers that give one.
    void SetSize(int newSize, int growBy = -1)
    {
        static_cast<void>(growBy);
        m_items.resize(Count(newSize));
    }
    void RemoveAll() { m_items.clear(); }

    const TYPE& GetAt(int index) const { return m_items[Index(index)]; }
    void SetAt(int index, ARG_TYPE value) { m_items[Index(index)] = value; }
    TYPE& ElementAt(int index) { return m_items[Index(index)]; }
    const TYPE& operator[](int index) const { return GetAt(index); }
    TYPE& operator[](int index) { return ElementAt(index); }
    // Null for an empty array.
    TYPE* GetData() { return m_items.empty() ? nullptr : m_items.data(); }
    const TYPE* GetData() const { return m_items.empty() ? nullptr : m_items.data(); }

    // Sets the element at index, first growing the array to index + 1 when it is shorter.
    void SetAtGrow(int index, ARG_TYPE value)
    {
        const size_t at = Count(index);
        if (at >= m_items.size())
        {
            const TYPE copy = value;
            m_items.resize(at + 1);
            m_items[at] = copy;
            return;
        }
        m_items[at] = value;
    }
    // Appends value; returns its index.
    int Add(ARG_TYPE value)
    {
        m_items.push_back(value);
        return GetUpperBound();
    }
    // Appends every element of other; returns the index of the first one appended.
    int Append(const CArray& other)
    {
        const int first = GetSize();
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
        return first;
    }
    void Copy(const CArray& other)
    {
        if (&other != this)
        {
            m_items = other.m_items;
        }
    }

    // Inserts count copies of value before index; an index at or past the end first grows the
    // array to index, so the copies land at index.
    void InsertAt(int index, ARG_TYPE value, int count = 1)
    {
        const size_t at = Count(index);
        const size_t n = Count(count);
        const TYPE copy = value;
        if (at > m_items.size())
        {
            m_items.resize(at);
        }
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), n, copy);
    }
    // Removes count elements from index on; the range must lie inside the array.
    void RemoveAt(int index, int count = 1)
    {
        const size_t at = Count(index);
        const size_t n = Count(count);
        if (at > m_items.size() || n > m_items.size() - at)
        {
            throw std::out_of_range("CArray: range outside the array");
        }
        const auto first = m_items.begin() + static_cast<std::ptrdiff_t>(at);
        m_items.erase(first, first + static_cast<std::ptrdiff_t>(n));
    }

private:
    static size_t Count(int n)
    {
        if (n < 0)
        {
            throw std::out_of_range("CArray: negative size or index");
        }
        return static_cast<size_t>(n);
    }
    size_t Index(int index) const
    {
        if (index < 0 || index >= GetSize())
        {
            throw std::out_of_range("CArray: index outside the array");
        }
        return static_cast<size_t>(index);
    }

    std::vector<TYPE> m_items;
};
