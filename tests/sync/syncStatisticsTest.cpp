// Names and values of the document-close statistics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sync/syncStatistics.h"

namespace {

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

} // namespace
