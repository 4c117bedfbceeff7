/*
 * Holds shared RDK contents under one mutex and offers lookups by index and by instance id.
 */
#include "RhRdkContentList.h"

int CRhRdkContentList::Count() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_contents.size());
}

const CRhRdkContent* CRhRdkContentList::ContentAt(int index) const
{
    std::lock_guard lock(m_mutex);
    // Out-of-range indices, negative ones included, give nullptr. The raw pointer stays valid only
    // while something still owns the content.
    return index >= 0 && index < static_cast<int>(m_contents.size()) ? m_contents[static_cast<size_t>(index)].get()
                                                                      : nullptr;
}

std::shared_ptr<CRhRdkContent> CRhRdkContentList::SharedAt(int index) const
{
    std::lock_guard lock(m_mutex);
    return index >= 0 && index < static_cast<int>(m_contents.size()) ? m_contents[static_cast<size_t>(index)]
                                                                      : nullptr;
}

const CRhRdkContent* CRhRdkContentList::Find(const ON_UUID& instanceId) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& content : m_contents)
        if (content->InstanceId() == instanceId)
            return content.get();
    return nullptr;
}

void CRhRdkContentList::Attach(std::shared_ptr<CRhRdkContent> content)
{
    std::lock_guard lock(m_mutex);
    for (auto& existing : m_contents)
        if (existing->InstanceId() == content->InstanceId()) {
            existing = std::move(content);
            return;
        }
    m_contents.push_back(std::move(content));
}
