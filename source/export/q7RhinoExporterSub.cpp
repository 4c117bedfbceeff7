/*
 * Sets up one model: its own session, its handlers and the box of what it exports. The constructor
 * opens the session, sets its material version and makes the four handlers, each pointing back at
 * this model. The destructor closes the session before the handler members are released. Each
 * export override grows the box before delegating, so the box covers exactly what was handed on.
 */
#include "q7RhinoExporterSub.h"

#include "export/packageLayout.h"
#include "export/q7RhinoGroupHandler.h"
#include "export/q7RhinoInstanceHandlerModel.h"
#include "export/q7RhinoMtlHandlerCollectTexture.h"
#include "export/q7RhinoObjectHandler.h"
#include "geometry/q7LengthUnit.h"
#include "logging/q7Logging.h"
#include "common/stdpaths.h"

namespace {

// A document without units would give NaN for every position: it is exported as if in metres,
// with the one length rule of the plug-in.
float exportUnitScale(const CRhinoDoc& doc)
{
    const ON_UnitSystem& units = doc.ModelUnits();
    if (!units.IsSet())
        Q7_LOG_WARN("The document's model units are not set: exported as metres");
    return centimetresPerModelUnit(units);
}

} // namespace

Q7RhinoExporterTf::Q7RhinoExporterSub::Q7RhinoExporterSub(CRhinoDoc* document, const std::wstring& modelDir)
    : Q7RhinoExporterImpl(document, CreateSession()), unitScale(exportUnitScale(*document))
{
    Q7SetMaterialVersion(session, 1);
    objectHandler = std::make_shared<Q7RhinoObjectHandler>(this);
    groupHandler = std::make_shared<Q7RhinoGroupHandler>(this);
    instanceHandler = std::make_shared<Q7RhinoInstanceHandlerModel>(this);
    materialHandler = std::make_shared<Q7RhinoMtlHandlerCollectTexture>(
        this, stdpaths::toWide(stdpaths::fromWide(modelDir) / "textures"));
}

Q7RhinoExporterTf::Q7RhinoExporterSub::~Q7RhinoExporterSub() { DestroySession(session); }

void Q7RhinoExporterTf::Q7RhinoExporterSub::exportObject(const CRhinoObject& object)
{
    box.Union(object.BoundingBox());
    Q7RhinoExporterImpl::exportObject(object);
}

void Q7RhinoExporterTf::Q7RhinoExporterSub::exportInstance(const CRhinoInstanceObject& instance)
{
    box.Union(instance.BoundingBox());
    Q7RhinoExporterImpl::exportInstance(instance);
}

void Q7RhinoExporterTf::Q7RhinoExporterSub::exportGroup(const CRhinoGroup& group)
{
    // Only visible members grow the box, as only they are counted when the group's task is made.
    for (const CRhinoObject* member : visibleGroupMembers(group))
        box.Union(member->BoundingBox());
    Q7RhinoExporterImpl::exportGroup(group);
}

void Q7RhinoExporterTf::Q7RhinoExporterSub::writeModelFiles(const std::wstring& folder, const ON_UUID& productId)
{
    ::writeModelFiles(session, stdpaths::fromWide(folder), productId);
}
