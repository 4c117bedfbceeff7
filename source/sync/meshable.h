// Whether an object yields render meshes: the one test continuous sync and the export share, so
// that what the watcher records, what the batch exporter sends and what the export writes agree.
// Reads the object only; any thread that may read the document.
#pragma once

class CRhinoObject;

// A custom render-mesh provider answers for the object, or the object itself can be meshed into
// any mesh type. The builds for Rhino 7 and 6 ask the host's custom render-mesh manager for the
// active view's viewport; without an active view only the object's own answer counts.
bool isMeshable(const CRhinoObject& object);
