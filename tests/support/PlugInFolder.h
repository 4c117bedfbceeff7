// The plug-in as the export finds itself: its file in a folder of its own with the compression
// library "7z.dll" beside it, and the plug-in object set as the loaded instance for the scope.
#pragma once

#include <filesystem>

#include "ProcessRunner.h"
#include "common/q7PlugInAccess.h"
#include "plugin/Q7TidelinkPlugin.h"
#include "rhinoHost/RhinoHost.h"

class PlugInFolder {
public:
    explicit PlugInFolder(std::filesystem::path folder) : folder_(std::move(folder))
    {
        std::filesystem::create_directories(folder_);
        std::filesystem::create_symlink(binaryFolder() / "7z.dll", folder_ / "7z.dll");
        setPlugInInstance(&plugIn_);
        rhinohost::setPlugInFile(&plugIn_, folder_ / "Q7Conv.rhp");
    }
    ~PlugInFolder() { setPlugInInstance(nullptr); }
    PlugInFolder(const PlugInFolder&) = delete;
    PlugInFolder& operator=(const PlugInFolder&) = delete;

    const std::filesystem::path& path() const { return folder_; }

private:
    std::filesystem::path folder_;
    CQ7TidelinkPlugIn plugIn_;
};
