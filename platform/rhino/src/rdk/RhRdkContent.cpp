/*
 * Keeps per-usage texture channel info and child content for an RDK content, both keyed by the
 * same unsigned usage number.
 */
#include "RhRdkContent.h"

bool CRhRdkContent::GetTextureChannelInfo(unsigned int usage, TextureChannelInfo& info) const
{
    auto it = m_channels.find(usage);
    if (it == m_channels.end())
        return false;
    info = it->second;
    return true;
}

void CRhRdkContent::SetTextureChannelInfo(unsigned int usage, const TextureChannelInfo& info) { m_channels[usage] = info; }

const CRhRdkContent* CRhRdkContent::GetChildForUsage(unsigned int usage) const
{
    auto it = m_children.find(usage);
    return it == m_children.end() ? nullptr : it->second.get();
}

void CRhRdkContent::SetChildForUsage(unsigned int usage, std::shared_ptr<CRhRdkContent> child)
{
    // A null child clears the slot, so GetChildForUsage then returns nullptr.
    if (child)
        m_children[usage] = std::move(child);
    else
        m_children.erase(usage);
}
