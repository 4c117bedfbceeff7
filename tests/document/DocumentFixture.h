// The fixture of the document tests: a document, its editor, a fluent builder and a watcher that
// records every notification.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DocumentBuilder.h"
#include "RecordingWatcher.h"

class DocumentTest : public ::testing::Test {
protected:
    // Adds what the builder holds and forgets the notifications of building.
    CRhinoDoc& built()
    {
        build.done();
        watcher.clear();
        return doc;
    }

    CRhinoDoc doc;
    rhinohost::DocumentEditor edit{doc};
    DocumentBuilder build{doc};
    RecordingWatcher watcher;
};

// Writes the file with exactly that text.
inline void writeText(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
}
