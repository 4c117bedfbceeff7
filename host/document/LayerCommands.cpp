// Layers and the layer manager: LayerTableEvent with the codes of CRhinoEventWatcher.
#include "CommandSupport.h"

namespace doccmd {
namespace {

using Editor = rhinohost::DocumentEditor;

// A command that changes LAYER's settings from the words after it.
template <typename F>
HostCommand layerCommand(HostDocuments& documents, size_t extra, const char* usage, F change)
{
    // Expects LAYER plus exactly extra words. The layer's settings are copied from the table and
    // change edits the copy with the words after LAYER; only when change returns true is the copy
    // sent through modifyLayer, so a false return leaves the layer unchanged. documents is
    // captured by reference and must outlive the registered command.
    return [&documents, extra, usage, change](const Args& args) {
        CRhinoDoc* doc = document(documents);
        if (!doc || !arity(args, 1 + extra, 1 + extra, usage))
            return false;
        const int index = layer(*doc, args[0]);
        if (index < 0)
            return false;
        // A copy, so refused words never touch the table entry.
        ON_Layer settings = doc->m_layer_table[index];
        if (!change(*doc, settings, Args(args.begin() + 1, args.end())))
            return false;
        return edit([&] { Editor(*doc).modifyLayer(index, settings); });
    };
}

// A command on LAYER alone.
template <typename F>
HostCommand onLayer(HostDocuments& documents, const char* usage, F run)
{
    // Runs one editor call on LAYER; an EditError from it is printed by edit and gives false.
    return [&documents, usage, run](const Args& args) {
        CRhinoDoc* doc = document(documents);
        if (!doc || !arity(args, 1, 1, usage))
            return false;
        const int index = layer(*doc, args[0]);
        // layer() has already printed why a reference failed, and the short circuit skips the
        // edit.
        return index >= 0 && edit([&] { run(Editor(*doc), index); });
    };
}

} // namespace

void registerLayerCommands(HostDocuments& documents)
{
    registerHostCommand(L"AddLayer", [&documents](const Args& args) {
        CRhinoDoc* doc = document(documents);
        // With two words, the second names the parent; one word makes a top-level layer.
        if (!doc || !arity(args, 1, 2, "AddLayer NAME [PARENT]"))
            return false;
        ON_Layer layerSettings;
        layerSettings.SetName(args[0].c_str());
        if (args.size() == 2) {
            const int parent = layer(*doc, args[1]);
            if (parent < 0)
                return false;
            // The parent is linked by its id, not its index; for example "AddLayer Walls Default"
            // sets the new layer's parent id to Default's id.
            layerSettings.SetParentLayerId(doc->m_layer_table[parent].Id());
        }
        return edit([&] { Editor(*doc).addLayer(layerSettings); });
    }, "AddLayer NAME [PARENT]");

    // A delete the editor refuses comes back as an EditError, printed by edit.
    registerHostCommand(L"DeleteLayer", onLayer(documents, "DeleteLayer LAYER", [](Editor e, int i) { e.deleteLayer(i); }),
                        "DeleteLayer LAYER: only a layer without objects or sub-layers that is not current");
    registerHostCommand(L"UndeleteLayer", onLayer(documents, "UndeleteLayer LAYER", [](Editor e, int i) { e.undeleteLayer(i); }),
                        "UndeleteLayer LAYER");
    registerHostCommand(L"SetCurrentLayer", onLayer(documents, "SetCurrentLayer LAYER", [](Editor e, int i) { e.setCurrentLayer(i); }),
                        "SetCurrentLayer LAYER");

    registerHostCommand(L"RenameLayer", layerCommand(documents, 1, "RenameLayer LAYER NAME", [](CRhinoDoc&, ON_Layer& l, const Args& w) {
        l.SetName(w[0].c_str());
        return true;
    }), "RenameLayer LAYER NAME");
    registerHostCommand(L"SetLayerParent", layerCommand(documents, 1, "SetLayerParent LAYER PARENT|none", [](CRhinoDoc& doc, ON_Layer& l, const Args& w) {
        // "none" is matched exactly and before any lookup, so a layer named "none" can be chosen
        // as parent only by index or id.
        if (w[0] == L"none") {
            l.SetParentLayerId(ON_nil_uuid);
            return true;
        }
        const int parent = layer(doc, w[0]);
        if (parent >= 0)
            l.SetParentLayerId(doc.m_layer_table[parent].Id());
        return parent >= 0;
    }), "SetLayerParent LAYER PARENT|none");
    registerHostCommand(L"SetLayerVisible", layerCommand(documents, 1, "SetLayerVisible LAYER on|off", [](CRhinoDoc&, ON_Layer& l, const Args& w) {
        const auto on = boolean(w[0]);
        if (on)
            l.SetVisible(*on);
        // A word that is not on/off gives false, which skips the edit; boolean() is left to report
        // it.
        return on.has_value();
    }), "SetLayerVisible LAYER on|off: the layer's own visibility (IsVisible)");
    registerHostCommand(L"SetLayerModelVisible", layerCommand(documents, 1, "SetLayerModelVisible LAYER on|off", [](CRhinoDoc&, ON_Layer& l, const Args& w) {
        const auto on = boolean(w[0]);
        if (on)
            l.SetModelVisible(*on);
        return on.has_value();
    }), "SetLayerModelVisible LAYER on|off: the layer's visibility in model views (ModelIsVisible)");
    registerHostCommand(L"SetLayerVisibility", layerCommand(documents, 1, "SetLayerVisibility LAYER on|off", [](CRhinoDoc&, ON_Layer& l, const Args& w) {
        const auto on = boolean(w[0]);
        if (on) {
            l.SetVisible(*on);
            // Both flags are set on one copy, so watchers see a single layer change rather than
            // two.
            l.SetModelVisible(*on);
        }
        return on.has_value();
    }), "SetLayerVisibility LAYER on|off: both visibilities in one change");
    registerHostCommand(L"SetLayerMaterial", layerCommand(documents, 1, "SetLayerMaterial LAYER MATERIAL|none", [](CRhinoDoc& doc, ON_Layer& l, const Args& w) {
        const int index = material(doc, w[0]);
        // The index is stored even when it is -2, but false then discards the copy; "none" gives
        // -1, the default material, and is accepted.
        l.SetRenderMaterialIndex(index);
        return index >= -1;
    }), "SetLayerMaterial LAYER MATERIAL|none: the layer's render material");

    registerHostCommand(L"SortLayers", [&documents](const Args& args) {
        CRhinoDoc* doc = document(documents);
        // Every word is resolved before anything changes, so one unknown layer refuses the whole
        // sort; the indices go to sortLayers in the order given, duplicates included.
        if (!doc || !arity(args, 1, 100000, "SortLayers LAYER..."))
            return false;
        std::vector<int> order;
        for (const auto& word : args) {
            const int index = layer(*doc, word);
            if (index < 0)
                return false;
            order.push_back(index);
        }
        return edit([&] { Editor(*doc).sortLayers(order); });
    }, "SortLayers LAYER...: the layers' new order in the layer manager");

    registerHostCommand(L"SetLayerManager", [&documents](const Args& args) {
        CRhinoDoc* doc = document(documents);
        if (!doc || !arity(args, 1, 100000, "SetLayerManager hidden|none|LAYER..."))
            return false;
        Editor editor(*doc);
        // "hidden" counts only as the single word and only in that exact case; any other single
        // word is a layer reference.
        if (args.size() == 1 && args[0] == L"hidden") {
            editor.setLayerManagerVisible(false);
            return true;
        }
        std::vector<int> selection;
        // A lone "none" leaves the selection empty: the manager is shown with no layer selected.
        if (!(args.size() == 1 && args[0] == L"none")) {
            for (const auto& word : args) {
                const int index = layer(*doc, word);
                if (index < 0)
                    return false;
                selection.push_back(index);
            }
        }
        // Visibility is set outside edit and before the selection, so if the selection is refused
        // the manager is still shown.
        editor.setLayerManagerVisible(true);
        return edit([&] { editor.setLayerManagerSelection(selection); });
    }, "SetLayerManager hidden|none|LAYER...: the layer manager's window and its selected layers");
}

} // namespace doccmd
