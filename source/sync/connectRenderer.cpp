/*
 * Links a new session to the renderer in a fixed order: launch or link with a progress display,
 * check the version floor, show the link result, set the model path, ask about legacy textures,
 * send the plug-in metadata, open the mesh stream and connect processed sync. Each failing step
 * shows its message and returns false, leaving the session to the caller. The legacy-texture
 * judgement reads the plug-in version recorded in the project's metadata.
 */
#include "connectRenderer.h"

#include <exception>
#include <fmt/xchar.h>
#include <spdlog/details/null_mutex.h>

#include "ProjectPlugInVersion.h"
#include "Version4.h"
#include "common/q7CommandLine.h"
#include "common/q7PlugInIdentity.h"
#include "common/q7TextConversion.h"
#include "connectResult.h"
#include "logging/q7Logging.h"
#include "progress/RhinoProgressCallbackGeneric.h"
#include "q7Client.h"
#include "rendererQueries.h"
#include "ui/TaskDialogBox.h"
#include "ui/UiText.h"

namespace {

std::wstring pluginVersionWithEdition()
{
    // The plug-in version and the edition tag, joined by a hyphen and converted with the thread's
    // code page.
    return wideFromMultiByte(CP_THREAD_ACP, kPlugInVersion, -1) + L"-" + wideFromMultiByte(CP_THREAD_ACP, kEditionTag, -1);
}

} // namespace

bool connectRenderer(CRhinoDoc* doc, SessionHandle session)
{
    int code = ConnectOk;
    try {
        RhinoProgressCallbackGeneric<spdlog::details::null_mutex> progress(doc);
        progress.start(0, 1, txtRunRenderer);
        progress.setPosition(1);
        code = StartLinkQ7Render(doc->GetPathName());
        progress.finish();

        // A missing or old renderer wins over whatever the link said.
        const std::string versionText = getRendererVersion();
        Version4 version = kUnparsedVersion;
        parseVersion4(version, versionText.data(), versionText.data() + versionText.size());
        // A refused version returns before showConnectResult, so the link code is not shown.
        if (version < kMinRendererVersion) {
            const std::wstring text =
                fmt::format(fmt::runtime(std::wstring_view(txtRendererTooOld)), kMinRendererVersionText);
            RhinoMessageBox(text.c_str(), messageBoxTitle(), MB_ICONERROR);
            return false;
        }
    } catch (const std::exception& e) {
        Q7_LOG_ERROR("linking the renderer failed: {}", e.what());
        // A thrown link error becomes the launch-manually message shown just below.
        code = ConnectLaunchManually;
    }
    if (!showConnectResult(code))
        return false;

    SetGenMatInstances(session, true);
    const wchar_t* path = doc->GetPathName();
    if (path && *path)
        SetModelFilePath(session, path);
    // Asked only when the metadata calls for it; declining ends the link after the model path has
    // been set.
    if (archieveUsingLegacyTexAlgo(session) && !confirmLegacyTextureSync())
        return false;

    const std::wstring pluginVersion = pluginVersionWithEdition();
    Q7SetDccPluginInfo((L"Rhino-" + pluginVersion).c_str());
    Q7ResetEntityProperty(session, kSceneMetadataEntity, L"");
    Q7SetEntityStringProperty(session, kSceneMetadataEntity, L"", L"dcc_version", L"Rhino");
    Q7SetEntityStringProperty(session, kSceneMetadataEntity, L"", L"plugin_version", pluginVersion.c_str());
    Q7SendMetaData(session);
    // Read only for the warning it logs when the project's metadata is malformed.
    Q7Client::getQ7ProjectMetaData(session);

    code = Q7InitTesslineClient(kMeshStreamHost, kMeshStreamPort, kMeshStreamTimeoutMs, kMeshStreamClientName);
    if (!showConnectResult(code))
        return false;
    Q7SetSceneSettings(session, 1.0f, 3, 0);
    code = Q7ProcessedSyncConnect(session);
    return showConnectResult(code);
}

bool archieveUsingLegacyTexAlgo(SessionHandle session) { return archieveUsingLegacyTexAlgo(projectMetaDataText(session)); }

bool archieveUsingLegacyTexAlgo(const std::string& metadataText)
{
    const ProjectPlugInVersion recorded = ProjectPlugInVersion::read(metadataText);
    if (recorded.hasMetadata)
        Q7_LOG_INFO("{}", "We have metadata");
    // Unreadable metadata, or none at all (never synced), asks nothing.
    if (!recorded.hasMetadata || !recorded.malformed.empty())
        return false;
    return !recorded.version || !(kLegacyTexturePluginVersion < *recorded.version);
}

bool confirmLegacyTextureSync()
{
    TaskDialogBox box(RhinoApp().MainWnd(), txtLegacyTextureWarning, txtInformation, MB_ICONINFORMATION);
    box.setYesNoButtons(inSystemLanguage(txtSyncButton), inSystemLanguage(txtCancelButton));
    box.setContent(txtLegacyTextureDetail);
    // Any answer but Yes, closing the box included, refuses.
    return box.show() == IDYES;
}
