// What a project's metadata says of the plug-in that last synced it. The metadata text is JSON
// whose "metadata" member holds the project's own metadata as JSON text; in that, "dccPluginInfo"
// names the plug-in as "Rhino-" and a dotted version.
#pragma once

#include <optional>
#include <string>

#include "Version4.h"

struct ProjectPlugInVersion {
    // The text held a "metadata" member (even when what it held could not be read).
    bool hasMetadata = false;
    // None when no Rhino plug-in version is recorded.
    std::optional<Version4> version;
    // Why the text could not be read; empty when it could.
    std::string malformed;

    static ProjectPlugInVersion read(const std::string& metadataText);
};
