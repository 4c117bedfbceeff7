// What the export settings dialog hands to the export: which objects, how the layer structure is
// kept, and where the package goes. Filled on the UI thread, then copied by value.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "logging/q7LogFormatters.h"
#include "rhinoSdk.h"

enum class ExportMode : int32_t {
    ByDoc = 0,             // the whole document
    ByLayerSelection = 1,  // the layers selected in the layer manager and their sub-layers
    ByObjectSelection = 2, // the selected objects
};

template <>
struct Q7EnumNames<ExportMode> {
    static const char* name(ExportMode v)
    {
        switch (v) {
        case ExportMode::ByDoc: return "ByDoc";
        case ExportMode::ByLayerSelection: return "ByLayerSelection";
        case ExportMode::ByObjectSelection: return "ByObjectSelection";
        }
        return nullptr;
    }
};

template <>
struct fmt::formatter<ExportMode> : Q7EnumFormatter<ExportMode> {};

struct ExportOptions {
    // Until the user chooses a mode the dialog refuses to export, so this start value is never
    // exported unasked.
    ExportMode exportMode = ExportMode::ByDoc;
    // Layer levels kept as groups (0..3); grouping depth is groupLevel - (mergeObjects ? 0 : 1).
    int groupLevel = 0;
    // The objects of one group node are merged into one model.
    bool mergeObjects = false;
    // The chosen objects; their count is logged and is the maximum of the export's progress.
    std::set<const CRhinoObject*> objects;
    // Layer-table indices from the layer manager (ByLayerSelection only).
    std::set<int> selectedLayers;
    // The ".q7a" file chosen in the file dialog.
    std::wstring targetPath;
};
