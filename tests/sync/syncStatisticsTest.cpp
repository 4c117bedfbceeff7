// Names and values of the document-close statistics.
#include <gtest/gtest.h>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <string>
#include <vector>

#include "sync/syncStatistics.h"

namespace {

// The kind is the index into names. Values below 0 or past the last name, such as -1, 16 or 1000,
// give an empty string.
TEST(SyncStatistics, TextureMappingKindsByName)
{
    const std::vector<std::string> names{"Repeat",
                                         "Rotation",
                                         "Offset",
                                         "Wcs",
                                         "Emap",
                                         "WcsBox",
                                         "Screen",
                                         "srfp_mapping",
                                         "plane_mapping",
                                         "cylinder_mapping",
                                         "sphere_mapping",
                                         "box_mapping",
                                         "mesh_mapping_primitive",
                                         "srf_mapping_primitive",
                                         "brep_mapping_primitive",
                                         "ocs_mapping"};
    for (int kind = 0; kind < static_cast<int>(names.size()); ++kind)
        EXPECT_EQ(textureMappingName(kind), names[static_cast<size_t>(kind)]) << kind;
    for (const int unknown : {-1, 16, 1000})
        EXPECT_EQ(textureMappingName(unknown), "") << unknown;
}

// Duplicates collapse and the rest sort by byte value, so "JPG" comes before "png". A name with no
// dot, a trailing dot, a dot only in a directory, or a leading dot yields nothing. Only the last
// extension counts, so archive.tar.gz gives "gz", and a non-ASCII stem still gives "exr".
TEST(SyncStatistics, TextureFileFormatsAreTheDistinctExtensionsSorted)
{
    const struct {
        std::vector<std::wstring> paths;
        std::vector<std::string> formats;
    } cases[] = {
        {{}, {}},
        {{L"/t/wood.png", L"/t/stone.JPG", L"/t/brick.png", L"/t/bump.tif"}, {"JPG", "png", "tif"}},
        {{L"/t/no extension", L"/t/dot.", L"/t.dir/plain", L"/t/.hidden", L"C:\\t.dir\\plain"}, {}},
        {{L"/t/archive.tar.gz", L"/t/模型.exr"}, {"exr", "gz"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textureFileFormats(c.paths), c.formats);
}

TEST(SyncStatistics, LightTypesByNameAnUnknownOneLoggedAndNamedEmpty)
{
    // An 8-line ring buffer captures what is logged. The default logger is swapped in only around
    // the call and then restored, so other code logs as before.
    auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(8);
    const auto previous = spdlog::default_logger();
    auto logger = std::make_shared<spdlog::logger>("q7plugin", sink);
    logger->set_pattern("[%l] %v");
    spdlog::set_default_logger(logger);
    // 7 and -1 are unknown types, and each one yields an empty name.
    const auto names = lightTypeNames({0, 1, 2, 3, 7, -1});
    spdlog::set_default_logger(previous);

    EXPECT_EQ(names, (std::vector<std::string>{"Point", "Spot", "Linear", "Rectangle", "", ""}));
    // There is one error line per unknown type, in input order.
    EXPECT_EQ(sink->last_formatted(), (std::vector<std::string>{"[error] Unexpected light type: 7\n",
                                                                "[error] Unexpected light type: -1\n"}));
    // An empty input gives an empty list and logs nothing new.
    EXPECT_TRUE(lightTypeNames({}).empty());
}

} // namespace
