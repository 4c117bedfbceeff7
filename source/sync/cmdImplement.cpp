#include "cmdImplement.h"

#include <chrono>
#include <cstdint>
#include <fmt/xchar.h>
#include <nlohmann/json.hpp>
#include <spdlog/details/null_mutex.h>
#include <string>

#include "FirstSyncMarker.h"
#include "SyncState.h"
#include "Version4.h"
#include "analytics/Q7ReporterPair.h"
#include "common/q7CommandLine.h"
#include "common/q7PlugInAccess.h"
#include "common/q7TextConversion.h"
#include "connectResult.h"
#include "lights.h"
#include "logging/q7Logging.h"
#include "namedViews.h"
#include "plugin/Q7TidelinkPlugin.h"
#include "progress/RhinoProgressCallbackGeneric.h"
#include "q7Client.h"
#include "rendererQueries.h"
#include "ui/Q7CWxDialog.h"
#include "ui/TaskDialogBox.h"
#include "ui/UiText.h"
#include "update/q7SettingsPanel.h"
#include "update/q7UpdateCheck.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr LANGID kChinesePrc = 2052;

int64_t durationMs(Clock::time_point startMark)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - startMark).count();
    return static_cast<int64_t>(static_cast<double>(ns) / 1e9 * 1000);
}

// "start" and "sync_live" carry the renderer version, the operation and how long it took.
void reportTimed(const char* event, const char* operation, Clock::time_point startMark)
{
    Q7ReporterPair reporter(event);
    reporter.addProperty("q7_version", getRendererVersion());
    reporter.addProperty("operation", operation);
    reporter.addProperty("duration", durationMs(startMark));
}

float centimetresPerUnit(const CRhinoDoc* doc)
{
#if Q7_RHINO_VERSION == 6
    return static_cast<float>(doc->ModelUnits().MetersPerUnit() * 100);
#else
    return static_cast<float>(doc->ModelUnits().MetersPerUnit(ON_DBL_QNAN) * 100);
#endif
}

std::wstring pluginVersionWithEdition()
{
    return wideFromMultiByte(CP_THREAD_ACP, kPlugInVersion, -1) + L"-" + wideFromMultiByte(CP_THREAD_ACP, kEditionTag, -1);
}

} // namespace

SyncController::SyncController()
{
    watcher.Register();
    watcher.Enable(true);
}

SyncController::~SyncController()
{
    watcher.Enable(false);
    watcher.UnRegister();
    // Then the members go in reverse order: the batch exporter, the watcher, the view-sync holder.
}

SyncController& syncControllerInstance()
{
    static SyncController controller;
    return controller;
}

bool SyncController::updatePromptTakesOver()
{
    if (!updatePromptPending)
        return false;
    updatePromptPending = false;
    return promptForUpdate();
}

void SyncController::printVersion() { RhinoApp().Print(static_cast<const wchar_t*>(plugInInstance()->aboutLine())); }

bool SyncController::start(CRhinoDoc* document)
{
    if (updatePromptTakesOver())
        return false;
    SyncState& state = syncStateInstance();
    if (!checkOperationAllowed(state, document, OpStart))
        return false;
    doc = document;
    int syncMode = 1;
    SetSyncMode(&syncMode);
    session = CreateSession();
    const auto startMark = Clock::now();

    if (!connectRenderer(doc, session)) {
        DestroySession(session);
        session = nullptr;
        return false;
    }

    batch = std::make_unique<Q7RhExporterBatch>(&watcher, session, doc);
    batch->enable(true);
    batch->exportAll();
    viewSyncHolder = std::make_unique<Q7RhViewModifiedHandler>(batch.get());
    updateSyncState(state, OpStart);
    viewSyncHolder->enable();
    viewSyncHolder->sendActiveViewCamera();

    // Declared before the event, so the event goes out first and the marker is written last.
    FirstSyncMarker marker;
    reportTimed("start", marker.exists() ? "sync" : "first_sync", startMark);
    return true;
}

bool SyncController::stop()
{
    if (updatePromptTakesOver())
        return false;
    SyncState& state = syncStateInstance();
    checkOperationAllowed(state, doc, OpStop);
    const auto startMark = Clock::now();
    doc = nullptr;
    viewSyncHolder.reset();
    // The exporter itself stays until the next start.
    if (batch && batch->isEnabled())
        batch->enable(false);
    if (session) {
        DestroySession(session);
        session = nullptr;
    }
    updateSyncState(state, OpStop);
    reportTimed("start", "stop", startMark);
    return true;
}

bool SyncController::autoSyncOn()
{
    if (updatePromptTakesOver())
        return false;
    if (!checkOperationAllowed(syncStateInstance(), doc, OpSync))
        return false;
    try {
        const auto startMark = Clock::now();
        if (!batch->isIdleSyncActive()) {
            batch->enableIdleSync(true);
            viewSyncHolder->sendActiveViewCamera();
            viewSyncOn();
        }
        reportTimed("sync_live", "start", startMark);
        return true;
    } catch (const std::exception& e) {
        Q7_LOG_ERROR("continuous sync could not be switched on: {}", e.what());
        stop();
        return false;
    } catch (...) {
        return false;
    }
}

bool SyncController::autoSyncOff()
{
    if (updatePromptTakesOver())
        return false;
    if (!checkOperationAllowed(syncStateInstance(), doc, OpSync))
        return false;
    try {
        const auto startMark = Clock::now();
        if (batch->isIdleSyncActive())
            batch->enableIdleSync(false);
        reportTimed("sync_live", "stop", startMark);
        return true;
    } catch (const std::exception& e) {
        Q7_LOG_ERROR("continuous sync could not be switched off: {}", e.what());
        stop();
        return false;
    } catch (...) {
        return false;
    }
}

bool SyncController::sendModel()
{
    if (updatePromptTakesOver())
        return false;
    SyncState& state = syncStateInstance();
    if (!checkOperationAllowed(state, doc, OpSync))
        return false;
    if (!batch || !batch->isEnabled())
        return false;
    try {
        batch->exportModification();
        Q7ReporterPair reporter("sync_once");
        reporter.addProperty("sync_once", "");
    } catch (const std::exception& e) {
        Q7_LOG_ERROR("the model could not be sent: {}", e.what());
        stop();
        return false;
    } catch (...) {
        return false;
    }
    updateSyncState(state, OpSync);
    return true;
}

bool SyncController::viewSyncOn()
{
    if (updatePromptTakesOver())
        return false;
    SyncState& state = syncStateInstance();
    if (!checkOperationAllowed(state, doc, OpViewSyncOn))
        return false;
    viewSyncHolder->enable();
    updateSyncState(state, OpViewSyncOn);
    Q7ReporterPair reporter("sync_view");
    reporter.addProperty("operation", "sync");
    return true;
}

bool SyncController::viewSyncOff()
{
    if (updatePromptTakesOver())
        return false;
    SyncState& state = syncStateInstance();
    if (!checkOperationAllowed(state, doc, OpViewSyncOff))
        return false;
    viewSyncHolder->disable();
    {
        Q7ReporterPair reporter("sync_view");
        reporter.addProperty("operation", "unsync");
    }
    updateSyncState(state, OpViewSyncOff);
    return true;
}

bool SyncController::sendLights()
{
    if (updatePromptTakesOver())
        return false;
    SyncState& state = syncStateInstance();
    if (!checkOperationAllowed(state, doc, OpSendLights))
        return false;
    ::sendLights(session, doc, centimetresPerUnit(doc));
    updateSyncState(state, OpSendLights);
    return true;
}

bool SyncController::sendScenes()
{
    if (updatePromptTakesOver())
        return false;
    SyncState& state = syncStateInstance();
    if (!checkOperationAllowed(state, doc, OpSendScenes))
        return false;
    ::sendScenes(session, doc, centimetresPerUnit(doc));
    updateSyncState(state, OpSendScenes);
    return true;
}

bool SyncController::showSettings()
{
    if (updatePromptTakesOver())
        return false;
    {
        Q7CWxDialog dialog;
        dialog.content = buildSettingsPanel;
        dialog.DoModal();
    }
    Q7ReporterPair reporter("setting");
    reporter.addProperty("operation", "");
    reporter.addProperty("setting", "");
    return true;
}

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
        if (version < kMinRendererVersion) {
            const std::wstring text = fmt::format(fmt::runtime(std::wstring_view(txtRendererTooOld)), L"2.7");
            RhinoMessageBox(text.c_str(), messageBoxTitle(), MB_ICONERROR);
            return false;
        }
    } catch (const std::exception& e) {
        Q7_LOG_ERROR("linking the renderer failed: {}", e.what());
        code = ConnectLaunchManually;
    }
    if (!showConnectResult(code))
        return false;

    SetGenMatInstances(session, true);
    const wchar_t* path = doc->GetPathName();
    if (path && *path)
        SetModelFilePath(session, path);
    if (archieveUsingLegacyTexAlgo(session) && !confirmLegacyTextureSync())
        return false;

    const std::wstring pluginVersion = pluginVersionWithEdition();
    Q7SetDccPluginInfo((L"Rhino-" + pluginVersion).c_str());
    Q7ResetEntityProperty(session, 3, L"");
    Q7SetEntityStringProperty(session, 3, L"", L"dcc_version", L"Rhino");
    Q7SetEntityStringProperty(session, 3, L"", L"plugin_version", pluginVersion.c_str());
    Q7SendMetaData(session);
    // Read only for the warning it logs when the project's metadata is malformed.
    Q7Client::getQ7ProjectMetaData(session);

    code = Q7InitTesslineClient("127.0.0.1", 1234, 90000, "rhino");
    if (!showConnectResult(code))
        return false;
    Q7SetSceneSettings(session, 1.0f, 3, 0);
    code = Q7ProcessedSyncConnect(session);
    return showConnectResult(code);
}

bool archieveUsingLegacyTexAlgo(SessionHandle session) { return archieveUsingLegacyTexAlgo(projectMetaDataText(session)); }

bool archieveUsingLegacyTexAlgo(const std::string& metadataText)
{
    try {
        const nlohmann::json outer = nlohmann::json::parse(metadataText);
        if (!outer.is_object() || !outer.contains("metadata"))
            return false;
        Q7_LOG_INFO("{}", "We have metadata");
        const nlohmann::json inner = nlohmann::json::parse(outer["metadata"].get<std::string>());
        if (!inner.is_object() || !inner.contains("dccPluginInfo"))
            return true;
        const std::string info = inner["dccPluginInfo"].get<std::string>();
        const std::string prefix = "Rhino-";
        if (info.empty() || !info.starts_with(prefix))
            return true;
        Version4 version;
        if (!parseVersion4(version, info.data() + prefix.size(), info.data() + info.size()))
            return true;
        return !(kLegacyTexturePluginVersion < version);
    } catch (...) {
        return false;
    }
}

bool confirmLegacyTextureSync()
{
    TaskDialogBox box(RhinoApp().MainWnd(), txtLegacyTextureWarning, txtInformation, MB_ICONINFORMATION);
    if (GetSystemDefaultLangID() == kChinesePrc)
        box.setYesNoButtons(L"同步", L"取消");
    else
        box.setYesNoButtons(L"Sync", L"Cancel");
    box.setContent(txtLegacyTextureDetail);
    return box.show() == IDYES;
}
