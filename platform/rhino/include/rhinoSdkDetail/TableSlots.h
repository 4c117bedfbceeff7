// Storage of a document table's entries. Readers on any thread get pointers that stay valid
// while the document lives; the user-interface thread publishes a new record for every change
// and keeps the old one, since a reader may still hold it.
#pragma once

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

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

    // User-interface thread only. Returns the new entry's index.
    int append(std::unique_ptr<T> record)
    {
        const T* published = record.get();
        m_records.push_back(std::move(record));
        std::unique_lock lock(m_lock);
        m_slots.push_back(published);
        return static_cast<int>(m_slots.size()) - 1;
    }
    // User-interface thread only. Returns the record the slot held.
    const T* replace(int index, std::unique_ptr<T> record)
    {
        const T* published = record.get();
        m_records.push_back(std::move(record));
        std::unique_lock lock(m_lock);
        const T* old = m_slots[static_cast<size_t>(index)];
        m_slots[static_cast<size_t>(index)] = published;
        return old;
    }
    // User-interface thread only: a new order of the same entries.
    void reorder(std::vector<const T*> slots)
    {
        std::unique_lock lock(m_lock);
        m_slots = std::move(slots);
    }

private:
    std::shared_mutex& m_lock;
    std::vector<const T*> m_slots;
    // Every record ever published; touched by the user-interface thread only.
    std::vector<std::unique_ptr<T>> m_records;
};

} // namespace rhinohost
