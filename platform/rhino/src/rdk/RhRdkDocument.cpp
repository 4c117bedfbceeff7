/*
 * Keeps one RDK document per Rhino document, created on first access and destroyed by release.
 * Each holds materials, per-component material assignments, found-file mappings and search
 * folders. registryMutex guards the map of documents and each document's m_mutex guards its
 * collections, so accessors take edit's lock briefly and then the document's. Reading accessors
 * return copies.
 */
#include "RhRdkDocument.h"

#include <map>
#include <mutex>

#include "RhRdkBasicMaterial.h"
#include "RhRdkFunctions.h"
#include "rhinoHost/RenderContent.h"
#include "rhinoSdkDoc.h"

namespace {

// RDK documents by document serial number; an RDK document lives until its document is released.
std::mutex registryMutex;
// A function-local static map keyed by runtime serial number, reached under registryMutex by edit
// and release.
std::map<unsigned int, std::unique_ptr<CRhRdkDocument>>& registry()
{
    static std::map<unsigned int, std::unique_ptr<CRhRdkDocument>> documents;
    return documents;
}

// Searches a content and its children depth-first, skipping null children, and returns the first
// content with the id.
const CRhRdkContent* findIn(const CRhRdkContent& content, const ON_UUID& id)
{
    if (content.InstanceId() == id)
        return &content;
    for (const auto& [usage, child] : content.Children())
        if (const CRhRdkContent* found = child ? findIn(*child, id) : nullptr)
            return found;
    return nullptr;
}

} // namespace

CRhRdkDocument::CRhRdkDocument()
{
    // Every RDK document starts with a near-white default material under the fixed default
    // instance id.
    auto material = std::make_shared<CRhRdkBasicMaterial>();
    material->SetInstanceId(uuidDefaultMaterialInstance);
    material->SetInstanceName(L"Default");
    material->SetDiffuseColor(ON_Color(250, 250, 250));
    m_defaultMaterial = std::move(material);
}

// edit creates the RDK document on first use, so Get always returns one.
const CRhRdkDocument& CRhRdkDocument::Get(const CRhinoDoc& doc) { return rhinohost::RenderContentAccess::edit(doc); }

const CRhRdkContent* CRhRdkDocument::FindContentInstance(const ON_UUID& instanceId) const
{
    // The default material is set only in the constructor, so it is checked without the lock.
    if (m_defaultMaterial->InstanceId() == instanceId)
        return m_defaultMaterial.get();
    std::lock_guard lock(m_mutex);
    for (const CRhRdkContent* content : m_materials)
        if (const CRhRdkContent* found = findIn(*content, instanceId))
            return found;
    return nullptr;
}

namespace rhinohost {

CRhRdkDocument& RenderContentAccess::edit(const CRhinoDoc& doc)
{
    std::lock_guard lock(registryMutex);
    // operator[] inserts an empty slot for a new serial number, and the next line fills it. The
    // returned reference stays valid until release erases the slot.
    auto& slot = registry()[doc.RuntimeSerialNumber()];
    if (!slot)
        slot.reset(new CRhRdkDocument());
    return *slot;
}

void RenderContentAccess::release(const CRhinoDoc& doc)
{
    std::lock_guard lock(registryMutex);
    registry().erase(doc.RuntimeSerialNumber());
}

void RenderContentAccess::attachMaterial(const CRhinoDoc& doc, std::shared_ptr<CRhRdkContent> content)
{
    CRhRdkDocument& rdk = edit(doc);
    // Content without an id gets a fresh one before the duplicate check.
    if (ON_UuidIsNil(content->InstanceId()))
        content->SetInstanceId(ON_CreateUuid());
    std::lock_guard lock(rdk.m_mutex);
    // The material being replaced is kept in m_retired, so pointers to it that the lookups handed
    // out earlier stay valid after Attach swaps it out.
    if (const CRhRdkContent* old = rdk.m_materials.Find(content->InstanceId())) {
        for (int i = 0; i < rdk.m_materials.Count(); ++i)
            if (rdk.m_materials.ContentAt(i) == old)
                rdk.m_retired.push_back(rdk.m_materials.SharedAt(i));
    }
    rdk.m_materials.Attach(std::move(content));
}

void RenderContentAccess::setComponentMaterial(const CRhinoDoc& doc, const ON_UUID& objectId,
                                               const ON_COMPONENT_INDEX& component, const ON_UUID& materialInstanceId)
{
    CRhRdkDocument& rdk = edit(doc);
    std::lock_guard lock(rdk.m_mutex);
    // operator[] creates an empty list for an object seen for the first time. Each component holds
    // at most one material id, and later calls overwrite it.
    auto& list = rdk.m_componentMaterials[objectId];
    for (auto& [c, id] : list)
        if (c == component) {
            id = materialInstanceId;
            return;
        }
    list.emplace_back(component, materialInstanceId);
}

std::vector<std::pair<ON_COMPONENT_INDEX, ON_UUID>> RenderContentAccess::componentMaterials(const CRhinoDoc& doc,
                                                                                            const ON_UUID& objectId)
{
    CRhRdkDocument& rdk = edit(doc);
    std::lock_guard lock(rdk.m_mutex);
    auto it = rdk.m_componentMaterials.find(objectId);
    return it == rdk.m_componentMaterials.end() ? std::vector<std::pair<ON_COMPONENT_INDEX, ON_UUID>>() : it->second;
}

std::map<ON_UUID, std::vector<std::pair<ON_COMPONENT_INDEX, ON_UUID>>> RenderContentAccess::allComponentMaterials(
    const CRhinoDoc& doc)
{
    CRhRdkDocument& rdk = edit(doc);
    std::lock_guard lock(rdk.m_mutex);
    return rdk.m_componentMaterials;
}

void RenderContentAccess::setFoundFile(const CRhinoDoc& doc, const std::wstring& path, const std::wstring& found)
{
    CRhRdkDocument& rdk = edit(doc);
    std::lock_guard lock(rdk.m_mutex);
    rdk.m_foundFiles[path] = found;
}

void RenderContentAccess::addSearchFolder(const CRhinoDoc& doc, const std::wstring& folder)
{
    CRhRdkDocument& rdk = edit(doc);
    std::lock_guard lock(rdk.m_mutex);
    // Folders are appended without a duplicate check, and RhRdkFindFile tries them in this order.
    rdk.m_searchFolders.push_back(folder);
}

std::vector<std::pair<std::wstring, std::wstring>> RenderContentAccess::foundFiles(const CRhinoDoc& doc)
{
    CRhRdkDocument& rdk = edit(doc);
    std::lock_guard lock(rdk.m_mutex);
    return {rdk.m_foundFiles.begin(), rdk.m_foundFiles.end()};
}

std::vector<std::wstring> RenderContentAccess::searchFolders(const CRhinoDoc& doc)
{
    CRhRdkDocument& rdk = edit(doc);
    std::lock_guard lock(rdk.m_mutex);
    return rdk.m_searchFolders;
}

} // namespace rhinohost
