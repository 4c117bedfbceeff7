// Lights, views and named views.
#include "rhinoHost/DocumentEditor.h"

#include <algorithm>
#include <set>
#include <utility>

#include "EditorSupport.h"
#include "rhinoHost/Notifications.h"
#include "rhinoSdkView.h"

namespace rhinohost {

using namespace editing;

// ----------------------------------------------------------------------------------------------
// Lights

CRhinoLight& DocumentEditor::addLight(const ON_Light& light, const ON_3dmObjectAttributes& attributes)
{
    // Lights get an id as other objects do: a nil id gets a fresh one, and one already used in the
    // document is refused.
    checkAttributes(attributes);
    ON_3dmObjectAttributes own = attributes;
    if (ON_UuidIsNil(own.m_uuid))
        own.m_uuid = ON_CreateUuid();
    else if (m_doc.LookupObject(own.m_uuid))
        refuse("the document has an object with id " + text(own.m_uuid) + " already");
    auto record = std::make_unique<CRhinoLight>(light);
    // The light record's own id and name are set from the attributes, so both carry the same
    // values.
    DA::lightRecord(*record).SetLightId(own.m_uuid);
    DA::lightRecord(*record).SetLightName(own.m_name.Array());
    DA::setAttributes(*record, own);
    DA::setDocument(*record, &m_doc);
    // The index is the count before appending, for example 2 with two lights. The returned index
    // comes from append.
    DA::setLightIndex(*record, m_doc.m_light_table.LightCount());
    CRhinoLight& added = *record;
    const int index = DA::lights(m_doc).append(std::move(record));
    {
        std::unique_lock lock(DA::lock(m_doc));
        DA::objectsById(m_doc)[added.Id()] = &added;
    }
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.LightTableEvent(CRhinoEventWatcher::light_added, m_doc.m_light_table, index, nullptr);
    });
    return added;
}

// The new light is built from settings alone. replaceLight then gives it the old light's
// attributes unless it already has the old id.
void DocumentEditor::modifyLight(const CRhinoLight& light, const ON_Light& settings)
{
    checkObject(light);
    replaceLight(light, std::make_unique<CRhinoLight>(settings));
}

CRhinoLight& DocumentEditor::replaceLight(const CRhinoLight& light, std::unique_ptr<CRhinoLight> replacement)
{
    // As with block members, a replacement with a different id takes all of the old attributes,
    // and with them the old id.
    if (replacement->Attributes().m_uuid != light.Id())
        DA::setAttributes(*replacement, light.Attributes());
    const ON_3dmObjectAttributes& attributes = replacement->Attributes();
    DA::lightRecord(*replacement).SetLightId(attributes.m_uuid);
    DA::lightRecord(*replacement).SetLightName(attributes.m_name.Array());
    DA::setDocument(*replacement, &m_doc);
    // Deleted state and light index are carried over, so the replacement fills the old light's
    // slot with both unchanged.
    DA::setDeleted(*replacement, light.IsDeleted());
    DA::setLightIndex(*replacement, light.LightIndex());
    // Snapshot of the old settings for the modified event, taken before the replace.
    const ON_Light old = light.Light();
    CRhinoLight& added = *replacement;
    const int index = light.LightIndex();
    DA::lights(m_doc).replace(index, std::move(replacement));
    {
        std::unique_lock lock(DA::lock(m_doc));
        DA::objectsById(m_doc)[added.Id()] = &added;
    }
    // The old version stays valid for whoever holds it, as a deleted light.
    DA::setDeleted(const_cast<CRhinoLight&>(light), true);
    forEachEventWatcher([&](CRhinoEventWatcher& w) {
        w.LightTableEvent(CRhinoEventWatcher::light_modified, m_doc.m_light_table, index, &old);
    });
    return added;
}

// ----------------------------------------------------------------------------------------------
// Views

CRhinoView& DocumentEditor::addView(const wchar_t* name, const ON_Viewport& viewport)
{
    auto view = std::make_unique<CRhinoView>();
    DA::viewport(*view) = viewport;
    DA::viewportName(*view) = ON_wString(name);
    DA::setDocument(*view, &m_doc);
    CRhinoView& added = *view;
    DA::views(m_doc).push_back(std::move(view));
    // Adding a view does not make it active; setActiveView does that separately.
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnCreateView(&added); });
    return added;
}

void DocumentEditor::setActiveView(CRhinoView* view)
{
    if (view && view->GetDocument() != &m_doc)
        refuse("the view belongs to another document");
    // Null is accepted and clears the active view; watchers are then told with null.
    DA::activeView(m_doc) = view;
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnSetActiveView(view); });
}

void DocumentEditor::setViewport(CRhinoView& view, const ON_Viewport& viewport)
{
    if (view.GetDocument() != &m_doc)
        refuse("the view belongs to another document");
    DA::viewport(view) = viewport;
    notifyViewModified(&view);
}

void DocumentEditor::addNamedView(const ON_3dmView& view)
{
    // Named views raise no table event; watchers get a document properties change instead.
    DA::namedViews(m_doc).push_back(std::make_unique<ON_3dmView>(view));
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnDocumentPropertiesChanged(m_doc); });
}

} // namespace rhinohost
