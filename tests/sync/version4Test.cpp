#include <gtest/gtest.h>

#include <string>

#include "sync/Version4.h"

namespace {

TEST(Version4, ParsesFourPartsAndIgnoresWhatFollows)
{
    // Text after the fourth number is ignored, as in "-usa" and "x", and leading zeros are
    // accepted. 4294967295 fits in a part but 4294967296 does not. A sign, a leading space, an
    // empty part, fewer than four parts and empty text all fail.
    const struct {
        std::string text;
        bool ok;
        Version4 expected;
    } cases[] = {
        {"2.7.0.15", true, {2, 7, 0, 15}},
        {"1.1.3.0016-usa", true, {1, 1, 3, 16}},
        {"0.10.1.0001", true, {0, 10, 1, 1}},
        {"4294967295.0.0.0", true, {4294967295u, 0, 0, 0}},
        {"2.7.0.1x", true, {2, 7, 0, 1}},
        {"2.7", false, {}},
        {"2.7.0.", false, {}},
        {"2..0.1", false, {}},
        {"4294967296.0.0.0", false, {}},
        {"-1.0.0.0", false, {}},
        {" 2.7.0.0", false, {}},
        {"2.+7.0.0", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        Version4 out{9, 9, 9, 9};
        EXPECT_EQ(parseVersion4(out, c.text.data(), c.text.data() + c.text.size()), c.ok) << c.text;
        EXPECT_EQ(out, (c.ok ? c.expected : Version4{9, 9, 9, 9})) << c.text << ": a failed parse leaves out alone";
    }
}

TEST(Version4, ComparesPartByPart)
{
    EXPECT_LT((Version4{2, 6, 9, 10}), kMinRendererVersion);
    EXPECT_FALSE((Version4{2, 7, 0, 0}) < kMinRendererVersion);
    EXPECT_LT((Version4{1, 99, 99, 99}), kMinRendererVersion);
    EXPECT_FALSE(kLegacyTexturePluginVersion < (Version4{0, 10, 1, 1}));
    EXPECT_LT(kLegacyTexturePluginVersion, (Version4{0, 10, 1, 2}));
    // A version that could not be parsed counts as older than the minimum renderer version.
    EXPECT_LT(kUnparsedVersion, kMinRendererVersion);
}

} // namespace
