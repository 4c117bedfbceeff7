// The stand-in Rhino's documents: the active one and how it is made, opened, saved and closed,
// with the notifications Rhino sends for each (docs/document-format.md lists them).
// User-interface thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rhinoSdkDoc.h"

class HostDocuments {
public:
    HostDocuments() = default;
    HostDocuments(const HostDocuments&) = delete;
    HostDocuments& operator=(const HostDocuments&) = delete;
    ~HostDocuments();

    // Null after Close.
    CRhinoDoc* active() const { return m_active; }

    // Closes the active document and makes an empty one: layer "Default", no views.
    CRhinoDoc& newDocument();
    // Reads the scene file into a new document that replaces the active one. A file that cannot
    // be read is refused with "FILE:LINE: problem" before anything changes.
    std::optional<std::string> open(const std::filesystem::path& file);
    // Makes a document built elsewhere (an imported model) the active one; the previous one is
    // closed first.
    CRhinoDoc& adopt(std::unique_ptr<CRhinoDoc> doc);
    // Writes the active document; it takes the file's path.
    std::optional<std::string> saveAs(const std::filesystem::path& file);
    void close();

private:
    void closeActive();
    void activate(CRhinoDoc* doc);

    // Closed documents stay alive: a plug-in may still hold their objects.
    std::vector<std::unique_ptr<CRhinoDoc>> m_documents;
    CRhinoDoc* m_active = nullptr;
};
