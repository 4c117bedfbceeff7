// The continuous sync's converter from the document to the renderer: render materials become
// renderer materials (sent once, under a key the mesh calls then name), and meshes found by the
// scene walker become indexed triangle meshes of the renderer node the caller has opened.
//
// Threading: materials are exported from the user-interface thread (at start and before each
// send) and from the batch executor's worker (a mesh's material on first use); the material
// bookkeeping is guarded by materialLock. Meshes are sent on the worker only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "Q7Plugin.h"
#include "RhRdkMaterial.h"
#include "RhRdkTexture.h"
#include "opennurbs.h"
#include "sync/q7MaterialRecord.h"
#include "sync/q7RhMaterialConverter.h"
#include "sync/q7Stats.h"
#include "windows.h"

class CRhinoDoc;

class RhinoRenderBuilder {
public:
    RhinoRenderBuilder(CRhinoDoc* doc, void* session);
    ~RhinoRenderBuilder();
    RhinoRenderBuilder(const RhinoRenderBuilder&) = delete;
    RhinoRenderBuilder& operator=(const RhinoRenderBuilder&) = delete;

    // Receives each texture placement kind met while converting; does nothing until the batch
    // exporter installs its collector. Called on whichever thread converts.
    std::function<void(Q7::Stats::TextureMapping)> statsCallback;
    // Called when a sent object uses more than one mapping channel; runs on the worker.
    std::function<void()> multiChannelCallback;

    // Converts and sends the material unless it was sent before and force is false. Two threads
    // exporting the same new material at once may both send it; the later record is kept.
    // Throws what the conversion throws; nothing of the material is then sent or stored.
    void exportMaterial(const CRhRdkMaterial& material, bool force);
    // The key the material was sent under (NUL-terminated), "_0000" for null or a material never
    // sent. The view stays valid until the material is exported again.
    std::wstring_view getRdkMtlId(const CRhRdkMaterial* material);

    // The conversion of one material (Q7RhMaterialConverter, with the texture placements counted).
    void buildMaterialRecord(const CRhRdkMaterial& material, MaterialRecord& record) const;
    // Reports the kinds of placement (repeat, offset, rotation) a texture record carries.
    void recordMappingStats(const TextureRecord& record) const;

    // Calls f with every record sent so far, under the shared lock (f must not export).
    void forEachMaterialRecord(const std::function<void(const MaterialRecord&)>& f) const;

private:
    class SyncMaterialConverter;

    // Guards the two containers below and keyOwners; never held while a record is built.
    mutable SRWLOCK materialLock;
    std::map<ON_UUID, std::unique_ptr<MaterialRecord>> materialRecords;
    std::set<ON_UUID> exportedMaterials;
    void* session;
    CRhinoDoc* doc;
    std::unique_ptr<SyncMaterialConverter> converter;
    // Which material each key was last sent for: two materials with one name and the same first
    // four id characters share a key, and the renderer keeps only the later.
    std::map<std::wstring, ON_UUID> keyOwners;
};
