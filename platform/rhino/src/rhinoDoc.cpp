/*
 * Each document takes a serial number from a shared counter and is entered in a registry under
 * that number on construction and removed on destruction, so FromRuntimeSerialNumber finds only
 * live documents. Path and units are published through atomic pointers to entries that are
 * appended and kept rather than replaced. Object lookups take the document's shared lock. The
 * status-bar progress meter keeps its range and position in the document and records each start,
 * move and end with the host.
 */
#include "rhinoSdkDoc.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "document/DocumentAccess.h"
#include "rhinoHost/ProgressMeter.h"
#include "rhinoSdkObject.h"
#include "rhinoSdkView.h"

namespace rhinohost {
namespace {

// Starts at 1, so no document gets serial number 0.
std::atomic<unsigned int> nextSerialNumber{1};

struct DocumentRegistry {
    std::mutex mutex;
    std::map<unsigned int, CRhinoDoc*> documents;
};

DocumentRegistry& documentRegistry()
{
    // Allocated and never freed, so the registry stays usable whatever order static objects are
    // destroyed in.
    static DocumentRegistry* r = new DocumentRegistry;
    return *r;
}

} // namespace

void registerDocument(CRhinoDoc& doc)
{
    auto& r = documentRegistry();
    std::lock_guard lock(r.mutex);
    r.documents[doc.RuntimeSerialNumber()] = &doc;
}

void unregisterDocument(const CRhinoDoc& doc)
{
    auto& r = documentRegistry();
    std::lock_guard lock(r.mutex);
    r.documents.erase(doc.RuntimeSerialNumber());
}

void DocumentAccess::setPathName(CRhinoDoc& doc, const std::wstring& path)
{
    // Each new path is appended and older strings stay alive, so a reader holding the previous
    // pointer still sees valid text. The release store publishes the string only once it is fully
    // built.
    doc.m_pathNames.push_back(std::make_unique<ON_wString>(path));
    doc.m_pathName.store(doc.m_pathNames.back().get(), std::memory_order_release);
}

void DocumentAccess::setModelUnits(CRhinoDoc& doc, const ON_UnitSystem& units)
{
    doc.m_unitSystems.push_back(std::make_unique<ON_UnitSystem>(units));
    // Uses the same scheme as the path: earlier unit systems stay owned by the document.
    doc.m_modelUnits.store(doc.m_unitSystems.back().get(), std::memory_order_release);
}

} // namespace rhinohost

using rhinohost::DocumentAccess;

CRhinoDoc::CRhinoDoc()
    : m_layer_table(*this),
      m_group_table(*this),
      m_instance_definition_table(*this),
      m_light_table(*this),
      m_material_table(*this),
      m_texture_mapping_table(*this),
      m_serialNumber(rhinohost::nextSerialNumber++)
{
    // Both pointers are set before registration, so a document found by serial number already has
    // a path and units. New documents use millimetres.
    DocumentAccess::setPathName(*this, L"");
    DocumentAccess::setModelUnits(*this, ON_UnitSystem(ON::LengthUnitSystem::Millimeters));
    rhinohost::registerDocument(*this);
}

CRhinoDoc::~CRhinoDoc()
{
    rhinohost::unregisterDocument(*this);
    // Also drops any progress-meter steps recorded for this document.
    rhinohost::clearMeterRecord(*this);
}

CRhinoDoc* CRhinoDoc::FromRuntimeSerialNumber(unsigned int serialNumber)
{
    auto& r = rhinohost::documentRegistry();
    std::lock_guard lock(r.mutex);
    const auto it = r.documents.find(serialNumber);
    return it == r.documents.end() ? nullptr : it->second;
}

void CRhinoDoc::SetPathName(const wchar_t* path) { DocumentAccess::setPathName(*this, path ? path : L""); }

void CRhinoDoc::GetDefaultObjectAttributes(ON_3dmObjectAttributes& attributes) const
{
    std::shared_lock lock(m_lock);
    attributes = m_defaultAttributes;
}

const CRhinoObject* CRhinoDoc::LookupObject(const ON_UUID& id) const
{
    std::shared_lock lock(m_lock);
    const auto it = m_objectsById.find(id);
    return it == m_objectsById.end() ? nullptr : it->second;
}

// Appends matches to the caller's array and returns only the number added; deleted objects are
// skipped.
int CRhinoDoc::LookupObject(const CRhinoLayer& layer, ON_SimpleArray<CRhinoObject*>& objects) const
{
    const int layerIndex = layer.Index();
    int count = 0;
    std::shared_lock lock(m_lock);
    for (CRhinoObject* object : m_objectOrder) {
        if (!object->IsDeleted() && object->Attributes().m_layer_index == layerIndex) {
            objects.Append(object);
            ++count;
        }
    }
    return count;
}

int CRhinoDoc::LookupObject(const CRhinoMaterial& material, ON_SimpleArray<CRhinoObject*>& objects) const
{
    const int materialIndex = material.Index();
    if (materialIndex < 0)
        return 0;
    // Copies the object list under the lock and tests it unlocked, so the layer-table lookups
    // below run without holding m_lock.
    std::vector<CRhinoObject*> candidates;
    {
        std::shared_lock lock(m_lock);
        candidates = m_objectOrder;
    }
    int count = 0;
    for (CRhinoObject* object : candidates) {
        if (object->IsDeleted())
            continue;
        const CRhinoObjectAttributes& attributes = object->Attributes();
        // Objects that take their material from their layer match through the layer's render
        // material. For example, material index 3 matches an object on a layer whose material is
        // 3, whatever the object's own index is.
        const bool uses = attributes.MaterialSource() == ON::material_from_object
                              ? attributes.m_material_index == materialIndex
                              : m_layer_table[attributes.m_layer_index].RenderMaterialIndex() == materialIndex;
        if (uses) {
            objects.Append(object);
            ++count;
        }
    }
    return count;
}

int CRhinoDoc::GetViewList(ON_SimpleArray<CRhinoView*>& views) const
{
    // Appends without clearing; the return value is the document's view count, not the array's
    // size.
    for (const auto& view : m_views)
        views.Append(view.get());
    return static_cast<int>(m_views.size());
}

// The meter is reported as started with its position at the lower limit. The two trailing flags
// are ignored, and the result is always 1.
int CRhinoDoc::StatusBarProgressMeterStart(int lowerLimit, int upperLimit, const wchar_t* label, bool, bool)
{
    m_meterLower = lowerLimit;
    m_meterUpper = upperLimit;
    m_meterPosition = lowerLimit;
    m_meterRunning = true;
    rhinohost::MeterStep step;
    step.kind = rhinohost::MeterStep::started;
    step.lower = lowerLimit;
    step.upper = upperLimit;
    step.position = lowerLimit;
    step.label = label ? label : L"";
    rhinohost::recordMeterStep(*this, step);
    return 1;
}

int CRhinoDoc::StatusBarProgressMeterPos(int position, bool absolute)
{
    // Relative moves add to the last position. From 10, (5, false) moves to 15 and (5, true) moves
    // to 5. The value is not limited to the range.
    m_meterPosition = absolute ? position : m_meterPosition + position;
    rhinohost::MeterStep step;
    step.kind = rhinohost::MeterStep::moved;
    step.lower = m_meterLower;
    step.upper = m_meterUpper;
    step.position = m_meterPosition;
    rhinohost::recordMeterStep(*this, step);
    return m_meterPosition;
}

void CRhinoDoc::StatusBarProgressMeterEnd()
{
    // Range and position are kept after ending, so the ended step reports where the meter stopped.
    m_meterRunning = false;
    rhinohost::MeterStep step;
    step.kind = rhinohost::MeterStep::ended;
    step.lower = m_meterLower;
    step.upper = m_meterUpper;
    step.position = m_meterPosition;
    rhinohost::recordMeterStep(*this, step);
}
