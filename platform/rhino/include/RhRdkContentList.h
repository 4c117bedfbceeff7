// An ordered list of render contents, such as a document's materials. The list holds what it is
// given: a material list may hold contents that are not materials.
//
// Thread safety: changed on the user-interface thread while workers may read it; each member is
// atomic on its own (a walk sees every content that was in the list when it began, or the one that
// took its place).
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "RhRdkContent.h"

class CRhRdkContentList {
public:
    int Count() const;
    // Null outside the list.
    const CRhRdkContent* ContentAt(int index) const;
    // The content with that instance id; null when the list has none.
    const CRhRdkContent* Find(const ON_UUID& instanceId) const;

    // Walks the contents in list order (as const CRhRdkContent*).
    class Iterator {
    public:
        Iterator(const CRhRdkContentList& list, int index) : m_list(list), m_index(index) {}
        const CRhRdkContent* operator*() const { return m_list.ContentAt(m_index); }
        Iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_index != other.m_index; }

    private:
        const CRhRdkContentList& m_list;
        int m_index;
    };
    Iterator begin() const { return Iterator(*this, 0); }
    Iterator end() const { return Iterator(*this, Count()); }

    // Appends the content; a content whose instance id is already in the list replaces it.
    void Attach(std::shared_ptr<CRhRdkContent> content);
    std::shared_ptr<CRhRdkContent> SharedAt(int index) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<CRhRdkContent>> m_contents;
};
