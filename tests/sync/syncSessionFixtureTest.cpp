// The sync fixtures together: a document with render contents walked by the continuous sync's
// walker, its meshes sent as nodes through a linked session, and the renderer's scene read back.
#include "IdentityMatrix.h"
#include "SyncSessionTest.h"

#include <string>
#include <vector>

#include "DocumentBuilder.h"
#include "RhRdkPhysicallyBasedMaterial.h"
#include "rhinoSdk.h"
#include "sync/MeshEntry.h"
#include "sync/Q7RhVisitorV2.h"

namespace {

// Triangles of the entry's mesh in the renderer's flat arrays.
int sendEntry(SessionHandle session, MeshEntry& entry, const std::wstring& material)
{
    // The face loop below reads only vi[0..2] of each face, so it relies on this copy holding
    // triangles alone; each face then gives exactly three indices.
    const ON_Mesh& mesh = *entry.mesh.triangulatedCopy();
    std::vector<float> positions, normals, uvs;
    for (int i = 0; i < mesh.m_V.Count(); ++i) {
        // Only positions take the entry's world transform, so the node itself can go with the
        // identity. For the right mesh of an instance translated by (5, 0, 0), x grows by 5, which
        // the scene check on positions[0] confirms.
        const ON_3dPoint p = entry.xform * ON_3dPoint(mesh.m_V[i]);
        positions.insert(positions.end(), {float(p.x), float(p.y), float(p.z)});
        // A vertex without a normal gets (0, 0, 1), and one without texture coordinates gets (0,
        // 0). This keeps the arrays at three and two floats per vertex, in step with positions.
        const bool hasNormal = i < mesh.m_N.Count();
        normals.insert(normals.end(), {hasNormal ? mesh.m_N[i].x : 0.f, hasNormal ? mesh.m_N[i].y : 0.f,
                                       hasNormal ? mesh.m_N[i].z : 1.f});
        const bool hasUv = i < mesh.m_T.Count();
        // The V coordinate goes out negated, flipping the texture's vertical axis.
        uvs.insert(uvs.end(), {hasUv ? mesh.m_T[i].x : 0.f, hasUv ? -mesh.m_T[i].y : 0.f});
    }
    std::vector<int> indices;
    for (int f = 0; f < mesh.m_F.Count(); ++f)
        indices.insert(indices.end(), {mesh.m_F[f].vi[0], mesh.m_F[f].vi[1], mesh.m_F[f].vi[2]});
    // Returns the renderer call's status, which the test expects to be 0. The vertex count is the
    // mesh's, and the index count is three per triangle.
    return MaxAddIndexTriangles(session, material.c_str(), mesh.m_V.Count(), positions.data(), normals.data(),
                                uvs.data(), static_cast<int>(indices.size()), indices.data(), 0);
}

} // namespace

TEST_F(SyncSessionTest, WalkedMeshesOfADocumentWithRenderContentsReachTheRenderer)
{
    CRhinoDoc doc;
    DocumentBuilder build(doc);
    // Brick gets a diffuse texture with its channel on at 50, and Steel is physically based. In
    // the definition, "left" takes its material from its parent, so through the instance it
    // resolves to Brick, while "right" keeps Steel.
    build.renderMaterial(L"Brick")
        .texture(CRhRdkMaterial::ChildSlotUsage::Diffuse, {L"brick.png"})
        .channel(CRhRdkMaterial::ChildSlotUsage::Diffuse, true, 50.0)
        .renderMaterial(L"Steel", RenderMaterialKind::physicallyBased)
        .definition(L"Pair")
        .mesh(L"left").materialFromParent()
        .mesh(L"right", triangle()).withMaterial(L"Steel")
        .endDefinition()
        .instance(L"pair", L"Pair", ON_Xform::TranslationTransformation(5, 0, 0))
        .withMaterial(L"Brick");

    // The render contents as the senders read them.
    const CRhRdkMaterial& brick = build.rdkMaterial(L"Brick");
    // GetTextureForUsage returns a base content, so a cast is needed to reach the file name and
    // projection mode.
    const auto* texture =
        dynamic_cast<const CRhRdkTexture*>(brick.GetTextureForUsage(CRhRdkMaterial::ChildSlotUsage::Diffuse));
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->Filename().Array(), L"brick.png");
    EXPECT_EQ(texture->ProjectionMode(), CRhRdkTexture::ProjectionModes::MappingChannel);
    CRhRdkContent::TextureChannelInfo channel;
    ASSERT_TRUE(brick.GetTextureChannelInfo(CRhRdkMaterial::ChildSlotUsage::Diffuse, channel));
    EXPECT_TRUE(channel.m_bOn);
    EXPECT_DOUBLE_EQ(channel.m_dAmount, 50.0);
    // A slot that was given no texture reports no channel info.
    EXPECT_FALSE(brick.GetTextureChannelInfo(CRhRdkMaterial::ChildSlotUsage::Bump, channel));
    EXPECT_NE(dynamic_cast<const CRhRdkPhysicallyBasedMaterial*>(&build.rdkMaterial(L"Steel")), nullptr);

    Q7RhVisitorV2 walker(ON::render_mesh, &doc);
    std::vector<MeshEntry> entries;
    // The callback copies each walked mesh with its owner, material and world transform. Their
    // order in entries is the order the walker visits them: left, then right.
    walker.meshCallback = [&](const CRhinoObject& owner, ON_MeshWrapper mesh, MaterialIdentifier material,
                              const ON_Xform& world) { entries.push_back({&owner, std::move(mesh), material, world}); };
    walker.visitInstance(CRhinoInstanceObject::Cast(&build.object(L"pair")));
    ASSERT_EQ(entries.size(), 2u);
    // Brick here comes through materialFromParent from the instance's own material.
    EXPECT_EQ(entries[0].material.material, &build.rdkMaterial(L"Brick"));
    EXPECT_EQ(entries[1].material.material, &build.rdkMaterial(L"Steel"));

    // One node holds both meshes. Its matrix is the identity because sendEntry has already put the
    // transforms into the positions.
    ASSERT_EQ(MaxBeginNode(session, L"PAIR", kIdentity, true), 0);
    for (MeshEntry& entry : entries) {
        // The material key sent is the render content's instance name, and it comes back as the
        // mesh's material in the scene.
        const std::wstring key(entry.material.material->InstanceName().Array());
        EXPECT_EQ(sendEntry(session, entry, key), 0);
    }
    ASSERT_EQ(MaxEndNode(session), 0);

    const nlohmann::json scene = sendAndDump();
    ASSERT_TRUE(scene.is_object());
    ASSERT_EQ(scene["nodes"].size(), 1u);
    const nlohmann::json& node = scene["nodes"][0];
    EXPECT_EQ(node["id"], "PAIR");
    ASSERT_EQ(node["meshes"].size(), 2u);
    EXPECT_EQ(node["meshes"][0]["material"], "Brick");
    // The left mesh, built without an explicit shape, gives 12 triangles after triangulation; the
    // single triangle() gives 1.
    EXPECT_EQ(node["meshes"][0]["triangleCount"], 12);
    EXPECT_EQ(node["meshes"][1]["material"], "Steel");
    EXPECT_EQ(node["meshes"][1]["triangleCount"], 1);
    // The instance's translation reached the positions.
    EXPECT_FLOAT_EQ(node["meshes"][1]["positions"][0].get<float>(), 5.0f);

    // The session's calls up to the send, in order (the busy polls follow).
    std::vector<std::string> calls;
    // The journal goes on with busy polls after the send, so the loop stops at Q7SendRaw.
    for (const auto& entry : journal()) {
        calls.push_back(entry.function);
        if (entry.function == "Q7SendRaw")
            break;
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"MaxBeginNode", "MaxAddIndexTriangles", "MaxAddIndexTriangles",
                                               "MaxEndNode", "Q7SendRaw"}));
}
