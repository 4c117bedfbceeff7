#include "RhRdkContentList.h"

const CRhRdkContent* CRhRdkContentList::ContentAt(int index) const
{
    return index >= 0 && index < Count() ? m_contents[static_cast<size_t>(index)].get() : nullptr;
}

const CRhRdkContent* CRhRdkContentList::Find(const ON_UUID& instanceId) const
{
    for (const auto& content : m_contents)
        if (content->InstanceId() == instanceId)
            return content.get();
    return nullptr;
}

void CRhRdkContentList::Attach(std::shared_ptr<CRhRdkContent> content)
{
    for (auto& existing : m_contents)
        if (existing->InstanceId() == content->InstanceId()) {
            existing = std::move(content);
            return;
        }
    m_contents.push_back(std::move(content));
}
