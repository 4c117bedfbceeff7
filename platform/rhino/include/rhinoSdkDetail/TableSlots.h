// Storage of a document table's entries. Readers on any thread get pointers that stay valid
// while the document lives; the user-interface thread publishes a new record for every change
// and keeps the old one, since a reader may still hold it. Entries are found by id and by name
// through indices kept with the slots, so a lookup costs the same in a table of any size.
#pragma once

#include <algorithm>
#include <cwctype>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "opennurbs_uuid.h"

namespace rhinohost {

template <typename T>
class TableSlots {
public:
    explicit TableSlots(std::shared_mutex& lock) : m_lock(lock) {}
    TableSlots(const TableSlots&) = delete;
    TableSlots& operator=(const TableSlots&) = delete;

    int count() const
    {
        std::shared_lock lock(m_lock);
        return static_cast<int>(m_slots.size());
    }
    // Null for an index outside the table.
    const T* at(int index) const
    {
        std::shared_lock lock(m_lock);
        return index >= 0 && index < static_cast<int>(m_slots.size()) ? m_slots[static_cast<size_t>(index)]
                                                                        : nullptr;
    }
    std::vector<const T*> snapshot() const
    {
        std::shared_lock lock(m_lock);
        return m_slots;
    }

    // Index of the first entry with that id; -1 when none (or only deleted ones and
    // ignoreDeleted).
    int findId(const ON_UUID& id, bool ignoreDeleted) const
    {
        std::shared_lock lock(m_lock);
        return first(m_byId, id, ignoreDeleted);
    }
    // The same by name, compared without case.
    int findName(const wchar_t* name, bool ignoreDeleted) const
    {
        if (!name)
            return -1;
        std::shared_lock lock(m_lock);
        return first(m_byName, foldedName(name), ignoreDeleted);
    }

    // User-interface thread only. Returns the new entry's index.
    int append(std::unique_ptr<T> record)
    {
        const T* published = record.get();
        m_records.push_back(std::move(record));
        std::unique_lock lock(m_lock);
        m_slots.push_back(published);
        const int index = static_cast<int>(m_slots.size()) - 1;
        addKeys(*published, index);
        return index;
    }
    // User-interface thread only. Returns the record the slot held.
    const T* replace(int index, std::unique_ptr<T> record)
    {
        const T* published = record.get();
        m_records.push_back(std::move(record));
        std::unique_lock lock(m_lock);
        const T* old = m_slots[static_cast<size_t>(index)];
        m_slots[static_cast<size_t>(index)] = published;
        removeKeys(*old, index);
        addKeys(*published, index);
        return old;
    }
    // User-interface thread only: a new order of the same entries.
    void reorder(std::vector<const T*> slots)
    {
        std::unique_lock lock(m_lock);
        m_slots = std::move(slots);
        m_byId.clear();
        m_byName.clear();
        for (size_t i = 0; i < m_slots.size(); ++i)
            addKeys(*m_slots[i], static_cast<int>(i));
    }

private:
    static constexpr bool kNamed = requires(const T& entry) { entry.Name().str(); };

    static std::wstring foldedName(const std::wstring& name)
    {
        std::wstring folded(name);
        for (wchar_t& c : folded)
            c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        return folded;
    }

    // Indices of each key in ascending order; the first that qualifies is the answer.
    template <typename Index, typename Key>
    int first(const Index& index, const Key& key, bool ignoreDeleted) const
    {
        const auto found = index.find(key);
        if (found == index.end())
            return -1;
        for (const int i : found->second)
            if (!(ignoreDeleted && m_slots[static_cast<size_t>(i)]->IsDeleted()))
                return i;
        return -1;
    }

    template <typename Index, typename Key>
    static void insertKey(Index& index, const Key& key, int i)
    {
        auto& list = index[key];
        list.insert(std::lower_bound(list.begin(), list.end(), i), i);
    }

    template <typename Index, typename Key>
    static void eraseKey(Index& index, const Key& key, int i)
    {
        const auto found = index.find(key);
        if (found == index.end())
            return;
        auto& list = found->second;
        list.erase(std::remove(list.begin(), list.end(), i), list.end());
        if (list.empty())
            index.erase(found);
    }

    void addKeys(const T& entry, int i)
    {
        insertKey(m_byId, entry.Id(), i);
        if constexpr (kNamed)
            insertKey(m_byName, foldedName(entry.Name().str()), i);
    }

    void removeKeys(const T& entry, int i)
    {
        eraseKey(m_byId, entry.Id(), i);
        if constexpr (kNamed)
            eraseKey(m_byName, foldedName(entry.Name().str()), i);
    }

    std::shared_mutex& m_lock;
    std::vector<const T*> m_slots;
    // Slot indices by id and by name folded to lower case; guarded like the slots.
    std::unordered_map<ON_UUID, std::vector<int>> m_byId;
    std::unordered_map<std::wstring, std::vector<int>> m_byName;
    // Every record ever published; touched by the user-interface thread only.
    std::vector<std::unique_ptr<T>> m_records;
};

} // namespace rhinohost
