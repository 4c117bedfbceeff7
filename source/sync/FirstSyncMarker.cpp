/*
 * Checks and writes the marker file in the plug-in folder, whose path the constructor captures
 * once. The destructor always writes, so every marker object leaves the file behind.
 */
#include "FirstSyncMarker.h"

#include <filesystem>
#include <fstream>

#include "common/q7PlugInAccess.h"
#include "common/stdpaths.h"
#include "logging/q7Logging.h"

FirstSyncMarker::FirstSyncMarker() : folder(getPlugInFolderPath()) {}

FirstSyncMarker::~FirstSyncMarker() { write(); }

bool FirstSyncMarker::exists() const
{
    std::error_code ec;
    // The error code keeps failures from throwing; any error reads as absent.
    return std::filesystem::exists(stdpaths::fromWide(folder) / name, ec) && !ec;
}

void FirstSyncMarker::write() const
{
    const std::filesystem::path file = stdpaths::fromWide(folder) / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << name << "\n";
    out.flush();
    if (!out)
        Q7_LOG_WARN("cannot write the first-sync marker {}", file.string());
}
