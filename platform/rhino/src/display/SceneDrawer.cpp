/*
 * Walks the document's normal and locked objects, active and reference, and hands each visible
 * object's meshes to the rasterizer with one colour per mesh. drawDocument starts every object at
 * the identity transform with no parent colour. drawObject recurses into block definitions,
 * multiplying each reference's transform onto the one it carries and passing its own colour down.
 * Meshes come from custom render meshes when the object provides a non-empty set, otherwise from
 * the object's render meshes, which are created when none are cached.
 */
#include "SceneDrawer.h"

#include <optional>

#include "RhRdkMaterial.h"
#include "rhinoHost/ObjectSetup.h"
#include "rhinoHost/RenderContent.h"
#include "rhinoSdkDoc.h"
#include "rhinoSdkInstanceDefinition.h"
#include "rhinoSdkInstanceObject.h"
#include "rhinoSdkLayer.h"
#include "rhinoSdkObject.h"
#include "rhinoSdkObjectIterator.h"

namespace rhinodisplay {

namespace {

// Nested definitions deeper than this are taken for a cycle.
constexpr int maxNesting = 64;

class SceneDrawer {
public:
    SceneDrawer(Rasterizer& rasterizer, const CRhinoDoc& doc, const CDisplayPipelineAttributes& attributes)
        : m_rasterizer(rasterizer), m_doc(doc), m_attributes(attributes)
    {
    }

    // depth counts block references passed through on the way here, and parentColor is empty only
    // at the top level.
    void drawObject(const CRhinoObject& object, const ON_Xform& xform, std::optional<ON_Color> parentColor, int depth)
    {
        if (!object.IsVisible() || !layerShown(object.ObjectLayer()))
            return;
        const ON_Color color = colorOf(object, parentColor);
        if (const CRhinoInstanceObject* reference = CRhinoInstanceObject::Cast(&object)) {
            const CRhinoInstanceDefinition* definition = reference->InstanceDefinition();
            // A reference whose definition cannot be found draws nothing; stopping at maxNesting
            // keeps a self-containing table from recursing without end.
            if (!definition || depth >= maxNesting)
                return;
            // The reference's own placement is applied first, then the outer one: a member at the
            // origin, in a reference moved by (10,0,0) inside one moved by (0,5,0), lands at
            // (10,5,0).
            const ON_Xform placed = xform * reference->InstanceXform();
            for (int i = 0; i < definition->ObjectCount(); ++i)
                if (const CRhinoObject* member = definition->Object(i))
                    drawObject(*member, placed, color, depth + 1);
            return;
        }
        if (rhinohost::providesRenderMeshes(object, ON::render_mesh)) {
            const auto meshes = rhinohost::providedRenderMeshes(object, ON::render_mesh);
            // A provider that returns nothing or an empty set falls through to the object's own
            // render meshes.
            if (meshes && !meshes->IsEmpty()) {
                auto it = meshes->Iterator();
                while (const auto* instance = it.Next())
                    if (const auto mesh = instance->Mesh())
                        m_rasterizer.drawMesh(*mesh, xform * instance->InstanceTransform(),
                                              instance->Material() ? materialColor(*instance->Material()) : color);
                return;
            }
        }
        ON_SimpleArray<const ON_Mesh*> meshes;
        // Meshes are created only when none are cached, and the cache is then read again; an
        // object that cannot make meshes draws nothing.
        if (object.GetMeshes(ON::render_mesh, meshes) == 0 &&
            object.CreateMeshes(ON::render_mesh, object.GetRenderMeshParameters()) > 0)
            object.GetMeshes(ON::render_mesh, meshes);
        for (const ON_Mesh* mesh : meshes)
            if (mesh)
                m_rasterizer.drawMesh(*mesh, xform, color);
    }

private:
    static bool layerShown(const CRhinoLayer& layer) { return layer.IsVisible() && layer.ModelIsVisible(); }

    ON_Color materialColor(const CRhRdkMaterial& material) const
    {
        ON_Material on;
        material.ToOnMaterial(on);
        if (const auto pbr = on.PhysicallyBased())
            return pbr->BaseColor().ToColor();
        return on.Diffuse();
    }

    // The colour is chosen from the first source that applies: the display's object colour when
    // materials are off, the parent's colour, the render material, the material table entry, and
    // finally the display's object colour.
    ON_Color colorOf(const CRhinoObject& object, std::optional<ON_Color> parentColor) const
    {
        if (!m_attributes.m_bUseObjectMaterial)
            return m_attributes.m_ObjectColor;
        const ON_3dmObjectAttributes& attributes = object.Attributes();
        // A top-level object asking for its parent's material has no parent colour, so it falls
        // through to its own material.
        if (attributes.MaterialSource() == ON::material_from_parent && parentColor)
            return *parentColor;
        if (const CRhRdkMaterial* material = rhinohost::objectRdkMaterial(object, ON_COMPONENT_INDEX()))
            return materialColor(*material);
        // A material-table material without a render material still has its colour.
        const int index = attributes.MaterialSource() == ON::material_from_object
                              ? attributes.m_material_index
                              : object.ObjectLayer().RenderMaterialIndex();
        // An index outside the table, such as -1, falls back to the display's object colour.
        if (index >= 0 && index < m_doc.m_material_table.MaterialCount())
            return m_doc.m_material_table[index].Diffuse();
        return m_attributes.m_ObjectColor;
    }

    Rasterizer& m_rasterizer;
    const CRhinoDoc& m_doc;
    const CDisplayPipelineAttributes& m_attributes;
};

} // namespace

void drawDocument(Rasterizer& rasterizer, const CRhinoDoc& doc, const CDisplayPipelineAttributes& attributes)
{
    SceneDrawer drawer(rasterizer, doc, attributes);
    // The iterator takes a non-const document, although nothing here changes it.
    CRhinoObjectIterator it(const_cast<CRhinoDoc&>(doc), CRhinoObjectIterator::normal_or_locked_objects,
                            CRhinoObjectIterator::active_and_reference_objects);
    for (const CRhinoObject* object = it.First(); object; object = it.Next())
        drawer.drawObject(*object, ON_Xform::IdentityTransformation, std::nullopt, 0);
}

} // namespace rhinodisplay
