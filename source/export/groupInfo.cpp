/*
 * Builds the package's group index as JSON from the export's task tree and writes it to a file.
 * groupInfoText seeds the index with the root group. appendNode then walks the children
 * depth-first, adding each unmerged node as a group before its descendants and each merged node as
 * a single model. A node's own models follow its children. The text is dumped compactly and
 * written in binary mode, so no line ends are changed.
 */
#include "groupInfo.h"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "common/stdpaths.h"
#include "export/GroupNode.h"

namespace {

using Json = nlohmann::json;

Json groupEntry(const GroupNode& group)
{
    // Groups carry no transform, only their id, title and parent link.
    return {{"id", group.id}, {"title", group.title}, {"parent", group.parent}};
}

Json modelEntry(const GroupNode& model)
{
    // Floats widened to double: the index keeps the values the renderer will read back.
    const auto number = [](float v) { return static_cast<double>(v); };
    return {{"parent", model.parent},
            {"id", model.id},
            {"title", model.title},
            {"autoAlignToWorld", model.autoAlignToWorld},
            {"transform",
             {{"translation",
               {{"x", number(model.translation[0])}, {"y", number(model.translation[1])},
                {"z", number(model.translation[2])}}},
              {"rotation",
               {{"w", number(model.rotation[0])}, {"x", number(model.rotation[1])}, {"y", number(model.rotation[2])},
                {"z", number(model.rotation[3])}}},
              {"scale3D",
               {{"x", number(model.scale3D[0])}, {"y", number(model.scale3D[1])},
                {"z", number(model.scale3D[2])}}}}}};
}

// A merged node is one model; any other node is a group with its children and models inside.
void appendNode(const Q7RhinoExporterTf::TfNode& node, Json& index)
{
    // A merged node's children and models are not walked; its group entry stands for all of them
    // as one model.
    if (node.merged) {
        index["models"].push_back(modelEntry(*node.group));
        return;
    }
    index["groups"].push_back(groupEntry(*node.group));
    for (const auto& child : node.children)
        appendNode(*child, index);
    for (const auto& model : node.models)
        index["models"].push_back(modelEntry(*model));
}

} // namespace

std::string groupInfoText(const Q7RhinoExporterTf::TfNode& root)
{
    Json index = {{"resourceDependsType", 3}, {"models", Json::array()}, {"groups", Json::array()}};
    index["groups"].push_back(groupEntry(*root.group));
    for (const auto& child : root.children)
        appendNode(*child, index);
    for (const auto& model : root.models)
        index["models"].push_back(modelEntry(*model));
    return index.dump();
}

void writeGroupInfo(const Q7RhinoExporterTf::TfNode& root, const std::wstring& path)
{
    const std::string text = groupInfoText(root);
    std::ofstream out(stdpaths::fromWide(path), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    // The check comes after close, so it catches failures of opening, writing and the final flush
    // alike.
    if (!out) {
        // The path is turned into UTF-8 bytes, so the message keeps names the ANSI code page
        // cannot hold.
        const std::u8string name = stdpaths::fromWide(path).u8string();
        throw std::runtime_error("the group index \"" + std::string(name.begin(), name.end()) +
                                 "\" could not be written");
    }
}
