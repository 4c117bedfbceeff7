// The file "rhino_tidelink" in the plug-in folder whose existence says that a sync has been
// started on this installation before. Written when the marker object goes out of scope, however
// the scope is left.
#pragma once

#include <string>

struct FirstSyncMarker {
    FirstSyncMarker();
    ~FirstSyncMarker();
    FirstSyncMarker(const FirstSyncMarker&) = delete;
    FirstSyncMarker& operator=(const FirstSyncMarker&) = delete;

    // False also when the file's status cannot be read.
    bool exists() const;
    // Replaces the file with the name and a line end; a failure is logged, never thrown.
    void write() const;

    std::string name = "rhino_tidelink";
    std::wstring folder;
};
