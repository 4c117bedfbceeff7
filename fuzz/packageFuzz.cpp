// The renderer's package reader: a ".q7a" file (ZIP container with JSON, XML and mesh entries)
// opened as the "open" request opens it. A package it cannot take is refused with PackageError.
#include "FuzzFolder.h"
#include "PackageReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const std::filesystem::path& packageFile()
{
    static const std::filesystem::path file = fuzzFolder("package") / "scene.q7a";
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(packageFile().c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        std::abort();
    // Small limits keep a lying or bombed package from costing more than a moment.
    v7ireduz::PackageReader::Limits limits;
    limits.totalBytes = 8u << 20;
    try {
        (void)v7ireduz::PackageReader::read(packageFile(), limits);
    } catch (const v7ireduz::PackageError&) {
    }
    return 0;
}
