// Properties of a document: its named views. User-interface thread only.
#pragma once

#include <memory>
#include <vector>

#include "opennurbs.h"
#include "opennurbs_3dm_view.h"

namespace rhinohost {
class DocumentAccess;
}

class CRhinoDocProperties {
public:
    CRhinoDocProperties() = default;
    CRhinoDocProperties(const CRhinoDocProperties&) = delete;
    CRhinoDocProperties& operator=(const CRhinoDocProperties&) = delete;

    int NamedViewCount() const { return static_cast<int>(m_namedViews.size()); }
    // Null for an index outside the list. Names need not be unique.
    const ON_3dmView* NamedView(int index) const
    {
        return index >= 0 && index < NamedViewCount() ? m_namedViews[static_cast<size_t>(index)].get() : nullptr;
    }

private:
    friend class rhinohost::DocumentAccess;
    std::vector<std::unique_ptr<ON_3dmView>> m_namedViews;
};
