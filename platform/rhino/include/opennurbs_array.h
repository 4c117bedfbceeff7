// Dynamic arrays.
#pragma once

#include <vector>

// Wraps std::vector behind int indices: Count and Capacity narrow its size to int, and a
// non-positive capacity reserves nothing. operator[] and Remove need an index in 0..Count-1, while
// At returns null outside it. Search compares with == from the front and returns the first match's
// index, or -1. Pointers from Array, At or AppendNew last only until the vector next reallocates.
// ON_ClassArray is the same type.
template <typename T>
class ON_SimpleArray {
public:
    ON_SimpleArray() = default;
    explicit ON_SimpleArray(int capacity) { m_a.reserve(capacity > 0 ? static_cast<size_t>(capacity) : 0); }

    int Count() const { return static_cast<int>(m_a.size()); }
    int Capacity() const { return static_cast<int>(m_a.capacity()); }
    void Append(const T& value) { m_a.push_back(value); }
    T& AppendNew() { return m_a.emplace_back(); }
    void Empty() { m_a.clear(); }
    void Remove(int index) { m_a.erase(m_a.begin() + index); }
    T& operator[](int index) { return m_a[static_cast<size_t>(index)]; }
    const T& operator[](int index) const { return m_a[static_cast<size_t>(index)]; }
    T* Array() { return m_a.data(); }
    const T* Array() const { return m_a.data(); }
    T* At(int index) { return index >= 0 && index < Count() ? &m_a[static_cast<size_t>(index)] : nullptr; }
    const T* At(int index) const
    {
        return index >= 0 && index < Count() ? &m_a[static_cast<size_t>(index)] : nullptr;
    }
    int Search(const T& value) const
    {
        for (size_t i = 0; i < m_a.size(); ++i)
            if (m_a[i] == value)
                return static_cast<int>(i);
        return -1;
    }

    auto begin() { return m_a.begin(); }
    auto end() { return m_a.end(); }
    auto begin() const { return m_a.begin(); }
    auto end() const { return m_a.end(); }

private:
    std::vector<T> m_a;
};

template <typename T>
using ON_ClassArray = ON_SimpleArray<T>;
