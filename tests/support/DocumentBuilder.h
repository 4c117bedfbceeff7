// A fluent builder of stand-in documents for tests. Each call adds an entity; the calls after it
// that change settings apply to that last entity until the next one begins:
//
//   build.layer(L"Walls").layer(L"Brick", L"Walls").invisible()
//        .material(L"Red")
//        .mesh(L"box").on(L"Brick").withMaterial(L"Red").inGroup(L"G")
//        .definition(L"Chair").mesh(L"seat").endDefinition()
//        .instance(L"chair 1", L"Chair", ON_Xform::TranslationTransformation(5, 0, 0));
//
// Entities are added through the document editor (with its notifications) when the next entity
// begins or a lookup asks for them. User-interface thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rhinoHost/DocumentEditor.h"
#include "rhinoSdk.h"

// A unit cube of six quads from (0, 0, 0) to (1, 1, 1), with normals and texture coordinates.
ON_Mesh unitCube();
// One triangle in the xy plane, without normals.
ON_Mesh triangle();

#include "RhRdkMaterial.h"
#include "RhRdkTexture.h"

// The kinds of render material the builder makes.
enum class RenderMaterialKind { basic, physicallyBased, plain };

// A render texture in a material's child slot.
struct TextureSetup {
    // The texture's image file; empty for a texture without one.
    std::wstring file;
    CRhRdkTexture::ProjectionModes projection = CRhRdkTexture::ProjectionModes::MappingChannel;
    int mappingChannel = 1;
    ON_Xform localMapping = ON_Xform::IdentityTransformation;
};

class DocumentBuilder {
public:
    // A document without layers gets the layer "Default".
    explicit DocumentBuilder(CRhinoDoc& doc);

    // Tables. Layers, groups, materials and definitions are named in later calls by these names.
    DocumentBuilder& layer(const std::wstring& name, const std::wstring& parent = L"");
    DocumentBuilder& invisible();      // the layer's IsVisible off
    DocumentBuilder& modelInvisible(); // the layer's ModelIsVisible off
    DocumentBuilder& referenceLayer();
    DocumentBuilder& layerMaterial(const std::wstring& material);
    DocumentBuilder& sortIndex(int index);
    DocumentBuilder& material(const std::wstring& name, const ON_Color& diffuse = ON_Color(128, 128, 128));
    // A material-table material linked to a render material of that kind; both carry the name.
    DocumentBuilder& renderMaterial(const std::wstring& name, RenderMaterialKind kind = RenderMaterialKind::basic,
                                    const ON_Color& diffuse = ON_Color(128, 128, 128));
    // Settings of the last render material: a texture in the child slot of that usage; the
    // slot's channel (on/off and amount in percent; a slot without one answers no channel); the
    // "use-alpha-channel" field.
    DocumentBuilder& texture(CRhRdkMaterial::ChildSlotUsage usage, const TextureSetup& setup);
    DocumentBuilder& channel(CRhRdkMaterial::ChildSlotUsage usage, bool on, double amount = 100.0);
    DocumentBuilder& useAlphaChannel(bool use);
    DocumentBuilder& group(const std::wstring& name);
    DocumentBuilder& hiddenGroup();
    // A texture mapping: "plane", "box", "sphere" or "cylinder" around the unit cube.
    DocumentBuilder& mapping(const std::wstring& name, const std::string& type);

    // Objects: names must be unique within a test. Inside definition(...) ... endDefinition()
    // objects become the definition's members.
    DocumentBuilder& mesh(const std::wstring& name, const ON_Mesh& mesh = unitCube());
    DocumentBuilder& brep(const std::wstring& name, const ON_Mesh& tessellation = unitCube());
    DocumentBuilder& extrusion(const std::wstring& name);
    DocumentBuilder& subd(const std::wstring& name);
    DocumentBuilder& curve(const std::wstring& name);
    DocumentBuilder& instance(const std::wstring& name, const std::wstring& definition,
                              const ON_Xform& xform = ON_Xform::IdentityTransformation);
    DocumentBuilder& definition(const std::wstring& name);
    DocumentBuilder& endDefinition();
    DocumentBuilder& light(const std::wstring& name, ON::light_style style);

    // Settings of the last object.
    DocumentBuilder& on(const std::wstring& layer);
    DocumentBuilder& withMaterial(const std::wstring& material);
    DocumentBuilder& materialFromParent();
    DocumentBuilder& inGroup(const std::wstring& group);
    DocumentBuilder& hidden();
    DocumentBuilder& locked();
    DocumentBuilder& space(ON::active_space space);
    DocumentBuilder& reference();
    DocumentBuilder& selected(rhinohost::Selection selection = rhinohost::Selection::whole);
    DocumentBuilder& deleted();
    DocumentBuilder& mapped(const ON_UUID& plugIn, int channel, const std::wstring& mapping,
                            const ON_Xform& objectXform = ON_Xform::IdentityTransformation);
    DocumentBuilder& edgeSoftening(double softening);
    DocumentBuilder& meshing(unsigned int meshable, unsigned int creatable, unsigned int present);
    DocumentBuilder& customMeshes(const rhinohost::CustomRenderMeshSetup& setup);
    // One mesh per piece for every mesh type, in this order (as a brep has one per face).
    DocumentBuilder& pieces(const std::vector<ON_Mesh>& meshes);
    // A sub-object material: the render material of `material` on mesh (face) `component`.
    DocumentBuilder& componentMaterial(int component, const std::wstring& material);
    DocumentBuilder& attributes(const std::function<void(ON_3dmObjectAttributes&)>& change);

    // Views.
    DocumentBuilder& view(const std::wstring& name, ON::view_projection projection, bool active = false);
    DocumentBuilder& namedView(const std::wstring& name, ON::view_projection projection);
    DocumentBuilder& units(const ON_UnitSystem& units);

    // Adds what is pending; the lookups do it too.
    CRhinoDoc& done();
    const CRhinoObject& object(const std::wstring& name);
    int layerIndex(const std::wstring& name);
    int groupIndex(const std::wstring& name);
    int materialIndex(const std::wstring& name);
    // The render material of renderMaterial(name).
    const CRhRdkMaterial& rdkMaterial(const std::wstring& name);
    int definitionIndex(const std::wstring& name);
    ON_UUID mappingId(const std::wstring& name);
    CRhinoView& viewNamed(const std::wstring& name);

private:
    struct PendingObject {
        std::unique_ptr<CRhinoObject> object;
        ON_3dmObjectAttributes attributes;
        bool deleted = false;
        std::optional<ON_Light> light;
    };
    struct PendingLayer {
        ON_Layer layer;
        bool reference = false;
    };
    struct PendingDefinition {
        std::wstring name;
        std::vector<rhinohost::NewObject> members;
    };

    void flush();
    void flushObject();
    // Entries already added, without adding what is pending.
    int findLayer(const std::wstring& name) const;
    int findGroup(const std::wstring& name) const;
    DocumentBuilder& startObject(std::unique_ptr<CRhinoObject> object, const std::wstring& name);
    PendingObject& pendingObject();

    CRhinoDoc& m_doc;
    rhinohost::DocumentEditor m_editor;
    std::optional<PendingObject> m_object;
    std::optional<PendingLayer> m_layer;
    std::optional<ON_Group> m_group;
    std::optional<PendingDefinition> m_definition;
    std::map<std::wstring, ON_UUID> m_objectIds;
    std::shared_ptr<CRhRdkMaterial> m_renderMaterial;
};
