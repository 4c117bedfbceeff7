// The render development kit's side of a document: its list of render materials, and what
// links the document's objects, layers and material table to render contents.
//
// Thread safety: edited on the user-interface thread (by the host); reading members may be
// called from any thread while nothing is being edited. Contents are never freed before the
// document: a content replaced in the list stays alive for readers that still hold it.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "RhRdkContentList.h"
#include "RhRdkMaterial.h"
#include "opennurbs.h"

class CRhinoDoc;

namespace rhinohost {
class RenderContentAccess;
}

class CRhRdkDocument {
public:
    // The RDK document of that document (made on first use).
    static const CRhRdkDocument& Get(const CRhinoDoc& doc);

    // The document's render materials in list order; entries may be other kinds of content.
    const CRhRdkContentList& MaterialList() const { return m_materials; }
    // Any content of the document with that instance id: the materials, their textures (at any
    // depth) and the default material; null when there is none.
    const CRhRdkContent* FindContentInstance(const ON_UUID& instanceId) const;
    // The document's default material (instance id uuidDefaultMaterialInstance).
    const CRhRdkMaterial& DefaultMaterial() const { return *m_defaultMaterial; }

private:
    friend class rhinohost::RenderContentAccess;
    CRhRdkDocument();

    CRhRdkContentList m_materials;
    std::shared_ptr<CRhRdkMaterial> m_defaultMaterial;
    // Contents that left the material list: readers may still hold them.
    std::vector<std::shared_ptr<CRhRdkContent>> m_retired;
    // Sub-object materials: object id -> (component index -> material instance id).
    std::map<ON_UUID, std::vector<std::pair<ON_COMPONENT_INDEX, ON_UUID>>> m_componentMaterials;
    // What RhRdkFindFile finds: explicit answers for paths, then these folders in order.
    std::map<std::wstring, std::wstring> m_foundFiles;
    std::vector<std::wstring> m_searchFolders;
    // Guards the two maps and the folders above, and the list while it changes.
    mutable std::mutex m_mutex;
};
