// The package's group index "groupInfo.json": the groups of the task graph, parent before child,
// and every model with its placement. UI thread, after the task graph has finished.
#pragma once

#include <string>

#include "export/q7RhinoExporterTf.h"

// The index text, compact, keys in ascending byte order.
std::string groupInfoText(const Q7RhinoExporterTf::TfNode& root);

// Writes the index of root's tree to path. Throws std::runtime_error naming the file when it
// cannot be written completely: a package without its index would open as an empty scene.
void writeGroupInfo(const Q7RhinoExporterTf::TfNode& root, const std::wstring& path);
