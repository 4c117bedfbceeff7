// The continuous-sync engine of one renderer session: switched on by the sync controller at
// start, asked for the whole model once, then sending the recorded changes at idle time or on
// request. User-interface thread only.
//
// It owns the change set the document event watcher fills. The idle handler and the sending
// itself come with continuous sync; this class keeps the switches the controller drives, so that
// the controller's operations and states already work end to end.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ChangeSet.h"
#include "Q7Plugin.h"
#include "rhinoSdk.h"

class Q7RhEventWatcher;

class Q7RhExporterBatch {
public:
    Q7RhExporterBatch(Q7RhEventWatcher* watcher, SessionHandle session, CRhinoDoc* doc);
    ~Q7RhExporterBatch();
    Q7RhExporterBatch(const Q7RhExporterBatch&) = delete;
    Q7RhExporterBatch& operator=(const Q7RhExporterBatch&) = delete;

    // On: recording starts into a fresh change set, handed to the watcher, and idle-time sending
    // is switched on. Off: the watcher lets go of the change set, which is then freed; idle-time
    // sending stops with it.
    void enable(bool on);
    // Idle-time sending only; recording goes on either way.
    void enableIdleSync(bool on);
    bool isEnabled() const { return enabled; }
    bool isIdleSyncActive() const { return idleSyncActive; }
    // Something is recorded and not yet sent.
    bool hasChanges() const { return changes && (changes->hasObjectChanges() || changes->hasMaterialChanges()); }
    // Null while recording is off.
    const ChangeSet* changeSet() const { return changes.get(); }

    // Sends the whole model.
    void exportAll();
    // Sends the changes recorded so far.
    void exportModification();

    SessionHandle session() const { return sessionHandle; }
    CRhinoDoc* document() const { return doc; }
    // Centimetres per model unit: the renderer works in centimetres.
    float unitScale() const;

    // Statistics of the session's sends, for the document-close usage event. The render builder
    // reports them once it sends meshes; until then nothing is collected.
    // The Q7::Stats::TextureMapping kinds seen, ascending.
    const std::set<int>& textureMappingStatistics() const { return textureMappingStats; }
    // A sent object used more than one texture-mapping channel.
    bool usesMultipleMappingChannels() const { return multiChannel; }
    // The texture files of the materials sent in this session.
    std::vector<std::wstring> textureFilePaths() const { return {}; }

private:
    CRhinoDoc* doc;
    Q7RhEventWatcher* watcher;
    std::unique_ptr<ChangeSet> changes;
    bool enabled = false;
    bool idleSyncActive = false;
    SessionHandle sessionHandle;
    std::set<int> textureMappingStats;
    bool multiChannel = false;
};
