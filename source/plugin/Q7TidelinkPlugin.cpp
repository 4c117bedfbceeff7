/*
 * Implements the plug-in object that Rhino loads at startup. It answers identity queries and, on
 * load, registers itself, opens the log, starts usage analytics and the update check, prints the
 * about line, creates a named mutex and sets up wxWidgets translations. Logging is configured
 * right after registration so that every later step can log. On unload it writes a shutdown line
 * and then closes the log, because nothing logged after that is written.
 */
#include "Q7TidelinkPlugin.h"

#include <filesystem>
#include <fmt/format.h>

#include <wx/filename.h>
#include <wx/translation.h>

#include "Q7Plugin.h"
#include "analytics/Q7ReporterGA.h"
#include "analytics/commonProperties.h"
#include "analytics/ravelin.h"
#include "common/q7CommandLine.h"
#include "common/q7PlugInAccess.h"
#include "common/q7PlugInIdentity.h"
#include "common/q7TextConversion.h"
#include "common/stdpaths.h"
#include "logging/q7LogFormatters.h"
#include "logging/q7Logging.h"
#include "sync/rendererQueries.h"
#include "ui/UiText.h"
#include "update/q7UpdateCheck.h"

namespace {

// The name of the process-wide named mutex that OnLoadPlugIn creates.
constexpr wchar_t kMutexName[] = L"Q7 Tidelink for Rhino";
// wxWidgets' language "Chinese (Simplified, China)".
constexpr int kWxLanguageChineseChina = 130;

} // namespace

// Constructed before the command objects: its file is linked first.
CQ7TidelinkPlugIn thePlugIn;

// The version is converted to wide text once and stored, so PlugInVersion can return a pointer
// that lives as long as the plug-in.
CQ7TidelinkPlugIn::CQ7TidelinkPlugIn()
    : m_version(wideFromMultiByte(CP_THREAD_ACP, kPlugInVersion, -1))
{
}

CQ7TidelinkPlugIn::~CQ7TidelinkPlugIn() = default;

ON_UUID CQ7TidelinkPlugIn::PlugInID() const { return ON_UuidFromString(kPlugInIdText); }

const wchar_t* CQ7TidelinkPlugIn::PlugInName() const { return kPlugInName; }

const wchar_t* CQ7TidelinkPlugIn::PlugInVersion() const { return m_version; }

// Loading at startup runs OnLoadPlugIn before any command, which sets up the log and analytics the
// commands use.
CRhinoPlugIn::plug_in_load_time CQ7TidelinkPlugIn::PlugInLoadTime() { return load_plug_in_at_startup; }

ON_wString CQ7TidelinkPlugIn::aboutLine() const
{
    const std::wstring stamp = wideFromMultiByte(CP_THREAD_ACP, kBuildStamp, -1);
    ON_wString line;
    // The last %s is given an empty string, which leaves the blank before the line end.
    line.Format(L"%s %s (%s) %s\n", PlugInName(), PlugInVersion(), stamp.c_str(), L"");
    return line;
}

BOOL CQ7TidelinkPlugIn::OnLoadPlugIn()
{
    setPlugInInstance(this);

    // The buffer has one more element than the size passed, and zero-filling leaves the string
    // terminated whatever Q7GetLogDir writes within those 1024.
    wchar_t logDir[1025] = {};
    Q7GetLogDir(logDir, 1024);
    const std::string logPath = (stdpaths::fromWide(logDir) / "rhino.log").string();
    // If the file cannot be opened, configureLogging throws, and nothing here catches it.
    configureLogging(logPath);
    Q7_LOG_INFO("****************** STARTUP Rhino-{} Q7TidelinkPlugin-{}.{}", RhinoVersion::VersionQuartetString(),
                kEditionTag, kPlugInVersion);

    // Without Ravelin the plug-in still works; its events are then dropped one by one.
    try {
        // A failed analytics start is only logged; loading goes on.
        gaInit(4, wideFromUtf8("Rhino"));
    } catch (const std::exception& e) {
        Q7_LOG_ERROR("usage analytics are off: {}", e.what());
    }
    initCommonProperties();
    {
        // The inner scope ends the launch reporter as soon as its one property is added, before
        // the update request.
        Q7ReporterGA launch("launch");
        launch.addProperty("q7_version", getRendererVersion());
    }
    // Waits at most the request's 2000 ms for the answer.
    requestUpdateInfo();

    RhinoApp().Print(static_cast<const wchar_t*>(aboutLine()));

    // Held for the rest of the process; never tested, never closed.
    CreateMutexW(nullptr, FALSE, kMutexName);

    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(
        wxString(stdpaths::toWide(stdpaths::fromWide(getPlugInFolderPath()) / "locales")));
    // wxTranslations::Set takes ownership of the object, so it is not deleted here.
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    // Only a Chinese system language loads the "wxstd" catalog; for others wxWidgets' own strings
    // stay untranslated.
    if (systemLanguageIsChinese())
        translations->AddCatalog("wxstd", static_cast<wxLanguage>(kWxLanguageChineseChina));

    return TRUE;
}

void CQ7TidelinkPlugIn::OnUnloadPlugIn()
{
    Q7_LOG_INFO("****************** SHUTDOWN Rhino-{} Q7TidelinkPlugin-{}.{}", RhinoVersion::VersionQuartetString(),
                kEditionTag, kPlugInVersion);
    // Logging is shut down last, because any log call after it would write nothing.
    shutdownLogging();
}

void printLine(const char* text)
{
    // Passing the text as an argument to "{}" prints any braces in it literally instead of reading
    // them as format fields.
    const std::string line = fmt::format("{}", text) + "\n";
    printToCommandLine(line.c_str());
}
