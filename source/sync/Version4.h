// A dotted four-part version "major.minor.patch.build", as the renderer and the project metadata
// report it. Compared part by part, in that order.
#pragma once

#include <compare>
#include <cstdint>

struct Version4 {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t patch = 0;
    uint32_t build = 0;

    friend auto operator<=>(const Version4&, const Version4&) = default;
};

// What a version text that does not parse counts as.
inline constexpr Version4 kUnparsedVersion{0, 1, 0, 0};
// The oldest renderer a session links to; also where lights and cameras switch to structured calls.
inline constexpr Version4 kMinRendererVersion{2, 7, 0, 0};
// The same floor as the user reads it.
inline constexpr wchar_t kMinRendererVersionText[] = L"2.7";
// What else connecting to the renderer is fixed at: where its mesh stream listens, how long the
// stream waits for each reply, the name the plug-in gives itself there, and the entity kind of the
// scene metadata the plug-in describes itself in.
inline constexpr char kMeshStreamHost[] = "127.0.0.1";
inline constexpr int kMeshStreamPort = 1234;
inline constexpr int kMeshStreamTimeoutMs = 90000;
inline constexpr char kMeshStreamClientName[] = "rhino";
inline constexpr int kSceneMetadataEntity = 3;
// Projects last synced by a plug-in at or below this version used the old texture transfer.
inline constexpr Version4 kLegacyTexturePluginVersion{0, 10, 1, 1};

// Reads four base-10 parts separated by "." from [first, last); whatever follows the fourth part
// is ignored. On failure out is left as it was.
bool parseVersion4(Version4& out, const char* first, const char* last);
