// Runs the importer (rhinohost-import, beside the running program) on a model file in a process
// of its own, with limits on its memory and time: a model that crashes the model library, makes
// it abort, loop or swallow memory ends that process, never the host. The importer hands the
// document back as a JSON scene file in a private folder, with what it left out.
// User-interface thread only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace rhinoimport {

class ImportProcess {
public:
    struct Limits {
        // Address space of the importer.
        size_t memoryBytes = size_t(4) << 30;
        // Processor time of the importer.
        int cpuSeconds = 120;
        // How long the host waits for the whole import, also when the importer waits for nothing.
        int waitSeconds = 240;
    };

    // The defaults, or RHINOHOST_IMPORT_MEMORY_MB and RHINOHOST_IMPORT_SECONDS (processor time;
    // the host waits twice as long) when they are set to positive whole numbers.
    static Limits defaultLimits();
    // False in builds with a sanitizer, whose shadow memory takes more address space than any
    // limit would leave: their importer runs with the time limit only.
    static bool memoryLimited();
    // rhinohost-import in the folder of the running program.
    static std::filesystem::path defaultImporter();

    // Runs the importer on the model (an absolute path) to its end, or until a limit stops it.
    explicit ImportProcess(const std::filesystem::path& model, const Limits& limits = defaultLimits(),
                           const std::filesystem::path& importer = defaultImporter());
    // Removes the private folder with the scene file.
    ~ImportProcess();
    ImportProcess(const ImportProcess&) = delete;
    ImportProcess& operator=(const ImportProcess&) = delete;

    // Empty when the importer wrote the scene; else why not, for "Unable to import FILE: ...".
    const std::string& error() const { return m_error; }
    // The scene file the importer wrote (when error() is empty).
    const std::filesystem::path& sceneFile() const { return m_scene; }
    // What the import left out, one line each.
    const std::vector<std::string>& warnings() const { return m_warnings; }

private:
    void run(const std::filesystem::path& model, const Limits& limits, const std::filesystem::path& importer);

    std::filesystem::path m_folder;
    std::filesystem::path m_scene;
    std::vector<std::string> m_warnings;
    std::string m_error;
};

} // namespace rhinoimport
