// rhinohost-import MODEL SCENE: reads the 3D model file into a document and writes it as the JSON
// scene file SCENE. Warnings go to standard output, one a line; a refusal's reason goes to
// standard error with exit code 1. rhinohost runs it in a process of its own, with limits on its
// memory and time (ImportProcess).
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "ImportContext.h"
#include "ModelImporter.h"
#include "SceneWriter.h"
#include "rhinoSdkDoc.h"

namespace {

std::string oneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: rhinohost-import MODEL SCENE\n", stderr);
        return 2;
    }
    try {
        rhinoimport::ImportReport report = rhinoimport::importModel(rhinoimport::pathFromUtf8(argv[1]));
        if (!report.document) {
            // The model library reports running out of memory by the exception's name.
            if (report.error == "std::bad_alloc")
                report.error = "the model needs more memory than an import may take";
            std::fputs((oneLine(report.error) + "\n").c_str(), stderr);
            return 1;
        }
        writeSceneFile(*report.document, rhinoimport::pathFromUtf8(argv[2]));
        for (const std::string& warning : report.warnings)
            std::fputs((oneLine(warning) + "\n").c_str(), stdout);
        return 0;
    } catch (const std::bad_alloc&) {
        std::fputs("the model needs more memory than an import may take\n", stderr);
    } catch (const std::exception& e) {
        std::fputs((oneLine(e.what()) + "\n").c_str(), stderr);
    }
    return 1;
}
