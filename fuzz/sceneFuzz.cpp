// The host's scene reader: a JSON scene file read and built into a new document, as Open does
// before the document it makes replaces the open one. A file it cannot take is refused with
// SceneFileError ("FILE:LINE: problem") or another exception that Open turns into a message.
#include "SceneReader.h"

#include "HostLocale.h"
#include "winSim.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

const std::filesystem::path& sceneFile()
{
    static const std::filesystem::path file = [] {
        winsim::setUiThread();
        useUtf8Locale();
        char folder[] = "/tmp/q7-fuzz-scene-XXXXXX";
        if (!::mkdtemp(folder))
            std::abort();
        return std::filesystem::path(folder) / "scene.json";
    }();
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::filesystem::path& file = sceneFile();
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        std::abort();
    // The trial build of Open: any problem is an exception that becomes the message Open gives.
    try {
        SceneReader(file).trialBuild();
    } catch (const std::exception&) {
    }
    return 0;
}
