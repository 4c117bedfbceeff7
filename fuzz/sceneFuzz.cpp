// The host's scene reader: a JSON scene file read and built into a new document, as Open does
// before the document it makes replaces the open one. A file it cannot take is refused with
// SceneFileError ("FILE:LINE: problem") or another exception that Open turns into a message.
#include "FuzzFolder.h"
#include "SceneReader.h"

#include "HostLocale.h"
#include "winSim.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const std::filesystem::path& sceneFile()
{
    static const std::filesystem::path file = [] {
        winsim::setUiThread();
        useUtf8Locale();
        return fuzzFolder("scene") / "scene.json";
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
