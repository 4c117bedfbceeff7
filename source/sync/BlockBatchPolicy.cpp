/*
 * Sends a model's block references to the renderer, grouped per definition bucket. The
 * user-interface thread records references, places changed ones into a template or standalone, and
 * marks buckets for regrouping. build_tasks makes one task per bucket with work; each task walks
 * the definition's meshes, groups the bucket if needed, then builds every dirty template node and
 * every dirty standalone node. flush_references, run after those tasks, duplicates each waiting
 * reference from its built template. The nodes' and templates' dirty and built flags carry the
 * work between these steps, and instances maps each reference to its bucket.
 */
#include "BlockBatchPolicy.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "MeshEntry.h"
#include "Q7Plugin.h"
#include "Q7RhVisitorV2.h"
#include "SessionWriteLock.h"
#include "exporterSimple/Q7RhinoMtlHelperTidelink.h"
#include "geometry/q7AffineDecomposition.h"
#include "geometry/q7GeometryConversion.h"
#include "geometry/q7LengthUnit.h"
#include "logging/q7LogFormatters.h"
#include "logging/q7Logging.h"
#include "progress/ProgressCallback.h"
#include "q7RhRenderBuilder.h"
#include "rhinoSdkDoc.h"
#include "rhinoSdkInstanceDefinition.h"
#include "rhinoSdkInstanceObject.h"
#include "rhinoSdkLayer.h"
#include "rhinoSdkObject.h"
#include "sceneWalking.h"

namespace {

constexpr double kShapeTolerance = 2.3283064365386963e-10; // 2^-32

// GUID text, ASCII, as the renderer node id.
std::wstring nodeName(const ON_UUID& id)
{
    const std::string text = fmt::format("{}", id);
    return std::wstring(text.begin(), text.end());
}

bool sameMaterial(const MaterialIdentifier& a, const MaterialIdentifier& b)
{
    // Two identifiers match when both kind and material pointer do; regroup gives each such match
    // its own group.
    return a.kind == b.kind && a.material == b.material;
}

// Ends the node the task opened when a mesh fails to send, so that the renderer's stream does not
// carry an open node into the next batch.
// Nothing else is sent into the session while the node is open.
class OpenNode {
public:
    // The SessionWriteLock member is built before this body runs and destroyed after the
    // destructor's body, so it is held from MaxBeginNode until after MaxEndNode.
    OpenNode(void* linked, const std::wstring& id, bool flag)
        : session(linked), write(static_cast<SessionHandle>(linked))
    {
        MaxBeginNode(static_cast<SessionHandle>(session), id.c_str(), kIdentityMatrix.data(), flag);
    }
    ~OpenNode() { MaxEndNode(static_cast<SessionHandle>(session)); }
    OpenNode(const OpenNode&) = delete;
    OpenNode& operator=(const OpenNode&) = delete;

private:
    void* session;
    SessionWriteLock write;
};

} // namespace

BlockBatchPolicy::BlockBatchPolicy(RhinoRenderBuilder* sender, ProgressCallback* progressCallback,
                                   CRhinoDoc* document, void* linkedSession)
    : builder(sender), progress(progressCallback), doc(document), session(linkedSession)
{
}

BlockRefNode::Shape BlockBatchPolicy::classifyTransform(const ON_Xform& xform)
{
    BlockRefNode::Shape shape;
    ON_3dVector translation;
    ON_Xform L;
#if Q7_RHINO_VERSION == 6
    // The Rhino 6 host has no decomposition of its own.
    const bool affine = decomposeAffine(xform, translation, L);
#else
    const bool affine = xform.DecomposeAffine(translation, L);
#endif
    // An empty shape sends the reference standalone in both placeReference and regroup.
    if (!affine)
        return shape;

    // Diagonal needs the three scale entries clear of zero, L[3][3] within tolerance of one and
    // every other entry within tolerance of zero: a scale by (2, 3, 1) qualifies, while a
    // 90-degree rotation about z does not, since its L[0][0] is 0.
    bool diagonal = std::fabs(L[0][0]) > kShapeTolerance && std::fabs(L[1][1]) > kShapeTolerance &&
                    std::fabs(L[2][2]) > kShapeTolerance && std::fabs(1.0 - L[3][3]) <= kShapeTolerance;
    for (int r = 0; r < 4 && diagonal; ++r)
        for (int c = 0; c < 4 && diagonal; ++c)
            if (r != c && std::fabs(L[r][c]) > kShapeTolerance)
                diagonal = false;
    shape[BlockRefNode::kDiagonal] = diagonal;
    // IsSimilarity is nonzero for mirrored similarities too, so a reflection counts, as does the
    // 90-degree rotation above.
    shape[BlockRefNode::kSimilarity] = L.IsSimilarity() != 0;
    // The columns of L are the images of the three axes, which ON_IsOrthogonalFrame tests for
    // mutual perpendicularity.
    const ON_3dVector x(L[0][0], L[1][0], L[2][0]);
    const ON_3dVector y(L[0][1], L[1][1], L[2][1]);
    const ON_3dVector z(L[0][2], L[1][2], L[2][2]);
    shape[BlockRefNode::kOrthogonal] = ON_IsOrthogonalFrame(x, y, z);
    return shape;
}

void BlockBatchPolicy::add_instance(const CRhinoInstanceObject* reference)
{
    const CRhinoInstanceDefinition* definition = reference->InstanceDefinition();
    if (!definition) {
        Q7_LOG_WARN("block reference {} has no block definition; it is not sent", reference->Id());
        return;
    }
    std::shared_ptr<BlockDefBucket> b = definitionBucket(*definition);
    // Only recorded in the bucket's references, not placed: regroup places it at the bucket's next
    // task.
    addReference(*b, *reference);
    // Lets remove_object and update_instance reach the bucket later without looking up the
    // definition.
    instances[reference->Id()] = std::move(b);
}

void BlockBatchPolicy::update_instance(const CRhinoInstanceObject* reference)
{
    const ON_UUID id = reference->Id();
    // The old bucket comes from instances, so a reference now pointing at another definition
    // leaves its former bucket, renderer node deleted, before it is placed in the new one.
    if (instances.count(id))
        remove_object(id);
    const CRhinoInstanceDefinition* definition = reference->InstanceDefinition();
    if (!definition) {
        Q7_LOG_WARN("block reference {} has no block definition; it is not sent", id);
        return;
    }
    std::shared_ptr<BlockDefBucket> b = definitionBucket(*definition);
    // Placed at once, unlike add_instance, so an already grouped bucket needs no regrouping for
    // it.
    placeReference(*b, *reference);
    instances[id] = std::move(b);
}

void BlockBatchPolicy::remove_object(const ON_UUID& id)
{
    const auto found = instances.find(id);
    if (found == instances.end())
        return;
    // The renderer node is deleted and the id cleared from the bucket before the instances entry
    // goes.
    removeReference(*found->second, id);
    instances.erase(found);
}

void BlockBatchPolicy::mark_definition_modified(const CRhinoInstanceDefinition* definition)
{
    // definitionBucket makes a bucket if the definition had none, and an ungrouped bucket is
    // scheduled by the next build_tasks.
    regroupLater(*definitionBucket(*definition));
}

void BlockBatchPolicy::rebuildAll()
{
    // Node names survive because each reference's renderer node is named after its own id.
    for (auto& [id, b] : definitions)
        regroupLater(*b);
}

void BlockBatchPolicy::regroupLater(BlockDefBucket& b)
{
    // Clearing grouped makes build_tasks schedule the bucket and its task call regroup. The
    // references are kept, and templates and standalone are rebuilt from them.
    b.grouped = false;
    for (auto& [id, node] : b.references)
        node->dirty = true;
    b.templates.clear();
    b.templateOf.clear();
    b.standalone.clear();
}

tf::Taskflow BlockBatchPolicy::build_tasks()
{
    tf::Taskflow graph;
    for (auto& [id, bucket] : definitions) {
        // Scheduled when still ungrouped, when a standalone node is dirty, or when a template is
        // dirty or never built; each loop stops at the first hit.
        bool needsWork = !bucket->grouped;
        for (auto it = bucket->standalone.begin(); !needsWork && it != bucket->standalone.end(); ++it)
            needsWork = it->second->dirty;
        for (auto it = bucket->templates.begin(); !needsWork && it != bucket->templates.end(); ++it)
            needsWork = it->second->dirty || !it->second->built;
        if (!needsWork)
            continue;
        // A failure stays with its definition: logged, its nodes closed and still dirty for the
        // next flush, while the other tasks of the run go on.
        graph.emplace([this, b = bucket] {
            try {
                exportBlockDefinitionTask(*b);
            } catch (const std::exception& e) {
                Q7_REPORT_TASK_FAILURE(failures, fmt::format("block definition {} was not built: {}", b->id, e.what()));
            } catch (...) {
                Q7_REPORT_TASK_FAILURE(failures, fmt::format("block definition {} was not built: unknown exception", b->id));
            }
        });
    }
    // No precedence is set between the tasks, so the executor may run them in any order.
    return graph;
}

void BlockBatchPolicy::flush_references()
{
    // The same factor as the mesh positions inside the template, so the relative transforms
    // land the duplicates where the references are.
    const float scale = centimetresPerModelUnit(doc->ModelUnits());
    for (auto& [definitionId, b] : definitions) {
        for (auto& [templateName, t] : b->templates) {
            // A template whose task failed or found no definition has nothing to duplicate: its
            // references keep waiting (and keep whatever node they had) until it is built.
            if (!t->built || t->dirty)
                continue;
            for (auto& [id, n] : t->nodes) {
                if (!n->dirty)
                    continue;
                // Deleting the reference's own node first makes the duplicate replace any
                // standalone node it had before joining the template.
                const std::wstring name = nodeName(id);
                MaxDeleteNode(static_cast<SessionHandle>(session), name.c_str());
                // The template's meshes sit at t->xform times each mesh transform, so n->xform *
                // t->inverse moves them onto the reference. With the template at a translation of
                // (10, 0, 0) and the reference at (15, 0, 0), this is a translation of (5, 0, 0);
                // the representative, itself a node, gets the identity.
                const RendererMatrix matrix = xformToRendererMatrixNoSwap(n->xform * t->inverse, scale);
                MaxDuplicateNode(static_cast<SessionHandle>(session), t->wideName.c_str(), name.c_str(), matrix.data(),
                                 true);
                n->dirty = false;
                // One progress step per duplicated reference; standalone nodes advance in the task
                // instead.
                if (progress)
                    progress->advance(1);
            }
        }
    }
}

std::shared_ptr<BlockDefBucket> BlockBatchPolicy::definitionBucket(const CRhinoInstanceDefinition& definition)
{
    const ON_UUID id = definition.Id();
    // operator[] inserts an empty slot for a new id, filled below, so each definition id gets at
    // most one bucket.
    auto& slot = definitions[id];
    if (!slot) {
        slot = std::make_shared<BlockDefBucket>();
        slot->id = id;
        slot->name = fmt::format("{}", id);
        slot->session = session;
    }
    return slot;
}

void BlockBatchPolicy::addReference(BlockDefBucket& b, const CRhinoInstanceObject& reference)
{
    const ON_UUID id = reference.Id();
    // A reference already in the bucket keeps its existing node.
    if (!b.references.count(id))
        b.references.emplace(id, makeRefNode(reference));
}

std::shared_ptr<BlockRefNode> BlockBatchPolicy::makeRefNode(const CRhinoInstanceObject& reference) const
{
    auto node = std::make_shared<BlockRefNode>();
    node->id = reference.Id();
    node->material = sceneWalking::objectMaterial(reference);
    if (!node->material)
        node->material = Q7RhinoMtlHelperTidelink(doc).getDefaultMaterial();
    // kind is always 0 for a reference's node.
    node->materialId = MaterialIdentifier{0, node->material};
    node->xform = reference.InstanceXform();
    node->shape = classifyTransform(node->xform);
    node->dirty = true;
    return node;
}

std::string BlockBatchPolicy::templateName(const BlockDefBucket& b, const MaterialIdentifier& materialId)
{
    // With ownMaterials, one template serves the whole definition under its GUID text; otherwise
    // each material gets its own name, the definition id and material identifier joined by a
    // slash.
    if (b.ownMaterials)
        return b.name;
    return fmt::format("{}/{}", b.id, materialId);
}

void BlockBatchPolicy::placeReference(BlockDefBucket& b, const CRhinoInstanceObject& reference)
{
    addReference(b, reference);
    std::shared_ptr<BlockRefNode> n = makeRefNode(reference);
    if (n->shape.none()) {
        b.standalone.emplace(n->id, n);
        return;
    }

    const std::string name = templateName(b, n->materialId);
    const auto existing = b.templates.find(name);
    if (existing != b.templates.end()) {
        const std::shared_ptr<BlockRefBucket>& t = existing->second;
        // An existing template takes the reference when the template is diagonal, or when both are
        // similarities; a non-similarity reference cannot join a similarity template.
        if (t->shape[BlockRefNode::kDiagonal] ||
            (t->shape[BlockRefNode::kSimilarity] && n->shape[BlockRefNode::kSimilarity])) {
            b.templateOf[n->id] = t;
            t->nodes.emplace(n->id, n);
            return;
        }
    }

    std::vector<std::shared_ptr<BlockRefNode>> candidates;
    // Different materials mix only when every mesh of the definition brings its own material.
    auto compatible = [&](const BlockRefNode& s) { return b.ownMaterials || s.material == n->material; };
    // A new diagonal reference draws in every compatible shaped standalone node and, pushed last,
    // becomes the representative.
    if (n->shape[BlockRefNode::kDiagonal]) {
        for (auto& [id, s] : b.standalone)
            if (compatible(*s) && s->shape.any())
                candidates.push_back(s);
        candidates.push_back(n);
    } else if (n->shape[BlockRefNode::kSimilarity]) {
        for (auto& [id, s] : b.standalone)
            if (compatible(*s) && s->shape[BlockRefNode::kSimilarity])
                candidates.push_back(s);
        candidates.push_back(n);
    } else {
        // Only a diagonal representative can carry references of this class: the duplicates'
        // relative transforms then keep the template's meshes as the references see them.
        std::shared_ptr<BlockRefNode> diagonal;
        for (auto& [id, s] : b.standalone) {
            if (!compatible(*s))
                continue;
            if (s->shape[BlockRefNode::kDiagonal])
                diagonal = s;
        }
        if (!diagonal) {
            b.standalone.emplace(n->id, n);
            return;
        }
        for (auto& [id, s] : b.standalone)
            if (compatible(*s) && s->shape.any() && !s->shape[BlockRefNode::kDiagonal])
                candidates.push_back(s);
        candidates.push_back(n);
        // Pushed last so that the diagonal node becomes the representative.
        candidates.push_back(diagonal);
    }

    // Fewer than five candidates, the new reference counted, leave it standalone: four compatible
    // similarity standalone nodes plus a new similarity make five and form a template.
    if (candidates.size() < 5) {
        b.standalone.emplace(n->id, n);
        return;
    }

    const std::shared_ptr<BlockRefNode>& r = candidates.back();
    auto t = std::make_shared<BlockRefBucket>();
    t->name = templateName(b, r->materialId);
    t->wideName = std::wstring(t->name.begin(), t->name.end());
    t->material = r->materialId;
    t->xform = r->xform;
    t->inverse = r->xform.Inverse();
    t->shape = r->shape;
    for (const auto& c : candidates)
        t->nodes.emplace(c->id, c);
    // A new template starts dirty and unbuilt, so the next build_tasks builds it and
    // flush_references then duplicates these nodes.
    registerTemplate(b, t);
    for (const auto& c : candidates) {
        // Their renderer nodes stay until flush_references deletes each by name before
        // duplicating, which dirty makes sure it does.
        b.standalone.erase(c->id);
        c->dirty = true;
    }
}

void BlockBatchPolicy::registerTemplate(BlockDefBucket& b, const std::shared_ptr<BlockRefBucket>& t)
{
    // The key views the template's own name: a template replaced under the same name takes its
    // key with it.
    b.templates.erase(t->name);
    b.templates.emplace(std::string_view(t->name), t);
    // Each node now maps to this template, replacing any earlier mapping.
    for (const auto& [id, node] : t->nodes)
        b.templateOf[id] = t;
}

void BlockBatchPolicy::regroup(BlockDefBucket& b)
{
    std::vector<std::shared_ptr<BlockRefNode>> shaped;
    for (const auto& [id, node] : b.references) {
        // Nodes with no shape go straight to standalone; the rest are grouped below.
        if (node->shape.none())
            b.standalone.emplace(id, node);
        else
            shaped.push_back(node);
    }
    if (b.ownMaterials) {
        // One template for the whole definition, under its GUID text, with no fallback material.
        makeTemplate(b, b.name, MaterialIdentifier{0, nullptr}, std::move(shaped));
    } else {
        std::vector<std::pair<MaterialIdentifier, std::vector<std::shared_ptr<BlockRefNode>>>> groups;
        for (const auto& node : shaped) {
            // A linear search keeps groups in order of their first node, giving one makeTemplate
            // call per distinct kind and material pair.
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&](const auto& g) { return sameMaterial(g.first, node->materialId); });
            if (group == groups.end())
                groups.emplace_back(node->materialId, std::vector<std::shared_ptr<BlockRefNode>>{node});
            else
                group->second.push_back(node);
        }
        for (auto& [materialId, list] : groups)
            makeTemplate(b, templateName(b, materialId), materialId, std::move(list));
    }
    b.grouped = true;
}

void BlockBatchPolicy::makeTemplate(BlockDefBucket& b, const std::string& name, const MaterialIdentifier& materialId,
                                    std::vector<std::shared_ptr<BlockRefNode>> list)
{
    if (list.empty())
        return;
    // splitByShape: a diagonal representative takes every node; otherwise the nodes without the
    // similarity bit go together behind the first of them when there are at least two.
    std::shared_ptr<BlockRefNode> representative;
    std::vector<std::shared_ptr<BlockRefNode>> grouped;
    std::vector<std::shared_ptr<BlockRefNode>> leftOver;
    const auto firstDiagonal = std::find_if(list.begin(), list.end(),
                                            [](const auto& node) { return node->shape[BlockRefNode::kDiagonal]; });
    // A diagonal representative can carry every other shape, so the first diagonal node found
    // represents the whole list.
    if (firstDiagonal != list.end()) {
        representative = *firstDiagonal;
        grouped = list;
    } else {
        auto front = list.begin();
        auto back = list.end();
        // Partitions in place so that nodes without the similarity bit end before front. From [S1,
        // O1, S2, O2] (S with the bit, O without), S1 and O2 swap, giving [O2, O1, S2, S1] with
        // front at index 2.
        while (true) {
            while (front != back && !(*front)->shape[BlockRefNode::kSimilarity])
                ++front;
            while (front != back && (*std::prev(back))->shape[BlockRefNode::kSimilarity])
                --back;
            if (front == back)
                break;
            --back;
            std::iter_swap(front, back);
            ++front;
        }
        const auto withoutSimilarity = static_cast<std::size_t>(front - list.begin());
        // In that example O2 represents O2 and O1, while S2 and S1 go standalone; a single node
        // without the bit does not make a template.
        if (withoutSimilarity >= 2) {
            representative = list.front();
            grouped.assign(list.begin(), front);
            leftOver.assign(front, list.end());
        } else {
            leftOver = list;
        }
    }

    for (const auto& node : leftOver)
        b.standalone.emplace(node->id, node);
    if (!representative)
        return;
    auto t = std::make_shared<BlockRefBucket>();
    t->name = name;
    t->wideName = std::wstring(name.begin(), name.end());
    t->material = materialId;
    t->xform = representative->xform;
    t->inverse = representative->xform.Inverse();
    t->shape = representative->shape;
    for (const auto& node : grouped)
        t->nodes.emplace(node->id, node);
    registerTemplate(b, t);
}

void BlockBatchPolicy::removeReference(BlockDefBucket& b, const ON_UUID& id)
{
    // A reference placed while its bucket was not grouped yet is standalone and, after the
    // grouping, also in a template: it leaves both, or a later placement would find its stale
    // entry in the template and never be duplicated.
    b.standalone.erase(id);
    const auto found = b.templateOf.find(id);
    if (found != b.templateOf.end()) {
        found->second->nodes.erase(id);
        b.templateOf.erase(found);
    }
    // Also a reference neither standalone nor in a template (its bucket not grouped yet, or its
    // definition gone at the last task) is forgotten: a later regrouping would send it again.
    deleteReferenceNode(b, id);
}

void BlockBatchPolicy::deleteReferenceNode(BlockDefBucket& b, const ON_UUID& id)
{
    const std::wstring name = nodeName(id);
    // The renderer node is named after the reference's id, as in flush_references and the
    // standalone export.
    MaxDeleteNode(static_cast<SessionHandle>(session), name.c_str());
    b.references.erase(id);
}

void BlockBatchPolicy::exportBlockDefinitionTask(BlockDefBucket& b)
{
    std::vector<MeshEntry> entries;
    Q7RhVisitorV2 walker(1, doc);
    walker.meshCallback = [&entries](const CRhinoObject& object, ON_MeshWrapper mesh, MaterialIdentifier material,
                                     const ON_Xform& xform) {
        entries.push_back(MeshEntry{&object, std::move(mesh), material, xform});
    };

    const CRhinoInstanceDefinitionTable& table = doc->m_instance_definition_table;
    const int index = table.FindInstanceDefinition(b.id, true);
    const CRhinoInstanceDefinition* definition = index < 0 ? nullptr : table[index];
    // A definition gone from the table ends the task without touching the bucket, so its ungrouped
    // or dirty state schedules it again.
    if (!definition)
        return;
    walker.visitInstanceDefinition(definition);

    if (!b.grouped) {
        // std::all_of holds over no entries, so an empty definition counts as having its own
        // materials.
        b.ownMaterials = std::all_of(entries.begin(), entries.end(),
                                     [](const MeshEntry& entry) { return entry.material.material != nullptr; });
        regroup(b);
    }

    for (auto& [name, t] : b.templates) {
        if (!t->dirty)
            continue;
        // built is set before sending, but dirty is cleared only after the node closes. An
        // exception mid-send leaves the template dirty, so flush_references skips its references
        // and the next build_tasks retries it.
        t->built = true;
        {
            // The inner scope ends the node before the template is marked clean and before the
            // next node opens.
            OpenNode node(session, t->wideName, false);
            for (MeshEntry& entry : entries) {
                const CRhRdkMaterial* material = entry.material.material;
                if (!material) {
                    // For template material kind 3, a mesh without its own material takes its
                    // object's layer material, or none for an out-of-range layer index; otherwise
                    // the template's material, else the builder's default.
                    if (t->material.kind == 3) {
                        const int layer = entry.object->Attributes().m_layer_index;
                        const auto& layers = doc->m_layer_table;
                        material = layer >= 0 && layer < layers.LayerCount() ? layers[layer].LayerRdkMaterial()
                                                                             : nullptr;
                    } else {
                        material = t->material.material ? t->material.material : builder->defaultMaterial();
                    }
                }
                const ON_Xform x = t->xform * entry.xform;
                // Only an exact identity, tolerance 0, takes the overload without a transform.
                if (x.IsIdentity(0.0))
                    builder->sendMesh(*entry.object, entry.mesh, material);
                else
                    builder->sendMesh(*entry.object, entry.mesh, material, x);
            }
        }
        t->dirty = false;
    }

    for (auto& [id, s] : b.standalone) {
        if (!s->dirty)
            continue;
        {
            OpenNode node(session, nodeName(id), true);
            for (MeshEntry& entry : entries) {
                // A standalone node falls back to its reference's material, which may be null, and
                // never to a layer or the builder's default.
                const CRhRdkMaterial* material = entry.material.material ? entry.material.material : s->material;
                const ON_Xform x = s->xform * entry.xform;
                if (x.IsIdentity(0.0))
                    builder->sendMesh(*entry.object, entry.mesh, material);
                else
                    builder->sendMesh(*entry.object, entry.mesh, material, x);
            }
        }
        s->dirty = false;
        // One progress step per standalone node sent.
        if (progress)
            progress->advance(1);
    }
}
