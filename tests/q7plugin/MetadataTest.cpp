// Project metadata: what Q7SendMetaData records per document survives a renderer restart, so the
// plug-in version that last synced a project can be read back, including an old one.
#include "LinkedRendererTest.h"

using nlohmann::json;

namespace {

// Reads the session's metadata text in at most two calls. The first call uses a 1025-wide buffer.
// If the result is larger than that, the return value is the length needed including the
// terminator, so the buffer is regrown to that size plus two and the call repeats with needed + 1.
// The text is returned up to its first null.
std::wstring metadataText(SessionHandle s)
{
    std::vector<wchar_t> buffer(1025, L'\0');
    int needed = Q7GetMetaData(s, buffer.data(), 1025);
    if (needed > 1025) {
        buffer.assign(needed + 2, L'\0');
        needed = Q7GetMetaData(s, buffer.data(), needed + 1);
    }
    return buffer.data();
}

// Q7ResetEntityProperty clears entity kind 3 for the empty id first, so properties from an earlier
// send cannot carry over. Q7SetDccPluginInfo is process-wide rather than per session. The ASSERT
// only ends this helper, not the calling test.
void sendMetadata(SessionHandle s, const wchar_t* pluginInfo, const wchar_t* pluginVersion)
{
    Q7SetDccPluginInfo(pluginInfo);
    Q7ResetEntityProperty(s, 3, L"");
    Q7SetEntityStringProperty(s, 3, L"", L"dcc_version", L"Rhino");
    Q7SetEntityStringProperty(s, 3, L"", L"plugin_version", pluginVersion);
    ASSERT_EQ(Q7SendMetaData(s), 0);
}

} // namespace

using MetadataTest = LinkedRendererTest;

TEST_F(MetadataTest, OldPluginVersionRecordedForAProjectIsReadBackAfterARestart)
{
    startRenderer();
    SessionHandle s = connect();
    EXPECT_EQ(metadataText(s), L"{}") << "a project never synced has no metadata";
    sendMetadata(s, L"Rhino-0.10.1.0001", L"0.10.1.0001-usa");

    // The renderer is killed and a new one started, then the same document is linked again. The
    // read below goes through the old session, so the values can only come from what the renderer
    // kept for the project.
    renderer->kill();
    startRenderer();
    ASSERT_EQ(StartLinkQ7Render(document().c_str()), 0);
    // The reply is parsed twice: the outer object's "metadata" field is a string that itself holds
    // JSON. The inner object gets dccPluginInfo from Q7SetDccPluginInfo, next to the two entity
    // properties.
    const json outer = json::parse(q7wire::utf8FromWide(metadataText(s)));
    const json inner = json::parse(outer.at("metadata").get<std::string>());
    EXPECT_EQ(inner, json({{"dccPluginInfo", "Rhino-0.10.1.0001"}, {"dcc_version", "Rhino"}, {"plugin_version", "0.10.1.0001-usa"}}));

    // A second send for the same project replaces the recorded version, so a newer plug-in shows
    // up on the next read.
    sendMetadata(s, L"Rhino-1.1.3.0016-usa", L"1.1.3.0016-usa");
    EXPECT_NE(metadataText(s).find(L"Rhino-1.1.3.0016-usa"), std::wstring::npos);
}

TEST_F(MetadataTest, LengthNeededCountsTheTerminatorAndATooSmallBufferGetsNothing)
{
    startRenderer();
    SessionHandle s = connect();
    // A 2000-character plugin version pushes the text past the 1025-wide buffer, which forces the
    // too-small path.
    sendMetadata(s, L"Rhino-1.1.3.0016-usa", std::wstring(2000, L'x').c_str());
    const std::wstring full = metadataText(s);
    ASSERT_GT(full.size(), 2000u);

    std::vector<wchar_t> buffer(1025, L'?');
    // The call reports full size + 1, counting the terminator. It writes only a terminator at
    // index 0 and none of the text.
    EXPECT_EQ(Q7GetMetaData(s, buffer.data(), 1025), static_cast<int>(full.size()) + 1);
    EXPECT_EQ(buffer[0], L'\0');
    buffer.assign(full.size() + 1, L'?');
    // A buffer of exactly size + 1 is large enough, and the same length is returned.
    EXPECT_EQ(Q7GetMetaData(s, buffer.data(), static_cast<int>(full.size()) + 1), static_cast<int>(full.size()) + 1);
    EXPECT_EQ(std::wstring(buffer.data()), full);
}

TEST_F(MetadataTest, WithoutALinkTheTextIsEmpty)
{
    SessionHandle s = CreateSession();
    wchar_t buffer[16] = {L'?'};
    // With no linked document, the text is empty: the length is 1 for the terminator alone, and
    // sending fails with 8.
    EXPECT_EQ(Q7GetMetaData(s, buffer, 16), 1);
    EXPECT_EQ(buffer[0], L'\0');
    EXPECT_EQ(Q7SendMetaData(s), 8);
}
