/*
 * Builds the content of the settings window and answers its only button. buildSettingsPanel picks
 * each text with inSystemLanguage when it builds the window, so a language change shows up the
 * next time the window is built. It lays out a button and a version label in a centred column and
 * binds the button to onCheckVersion, carrying the installed version in the event's string.
 * onCheckVersion sends no request: it parses whatever answer the load-time update check kept, then
 * either offers the download or reports the installed version as the newest.
 */
#include "q7SettingsPanel.h"

#include <fmt/format.h>
#include <fmt/xchar.h>

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "analytics/Q7ReporterPair.h"
#include "common/q7PlugInAccess.h"
#include "common/q7TextConversion.h"
#include "plugin/Q7TidelinkPlugin.h"
#include "ui/UiText.h"
#include "update/q7UpdateCheck.h"

namespace {

constexpr wchar_t kBoxCaption[] = L"Rhino Q7 Tidelink";

} // namespace

void buildSettingsPanel(Q7CWxDialog::wxNativeContaienrWindowCDlg* container)
{
    container->SetTitle(inSystemLanguage(txtSettingsTitle));
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* panel = new wxPanel(container, wxID_ANY, wxPoint(5, 5), wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    auto* inner = new wxBoxSizer(wxVERTICAL);
    auto* button =
        new wxButton(panel, wxID_ANY, inSystemLanguage(txtCheckVersion), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    const std::wstring version = plugInInstance()->PlugInVersion();
    auto* label = new wxStaticText(panel, wxID_ANY, fmt::format(fmt::runtime(inSystemLanguage(txtCurrentVersion)), version),
                                   wxDefaultPosition, wxDefaultSize, 0, "staticText");
    inner->Add(button, 0, wxALIGN_CENTER, 0);
    inner->Add(label, 0, wxALIGN_CENTER, 0);
    panel->SetSizer(inner);
    // Proportion 1 lets the panel fill the container, and the 20-pixel border on every side gives
    // the margin around the column.
    outer->Add(panel, 1, wxALL, 20);
    container->SetSizer(outer);
    // Sized only after both sizers are set, so the best size already includes the label's
    // formatted version text.
    container->SetSize(container->GetBestSize());
    container->Centre(wxBOTH);
    // The handler reads the version text from the event: the copy made here.
    button->Bind(wxEVT_BUTTON, [version](wxCommandEvent& event) {
        event.SetString(version);
        onCheckVersion(event);
    });
}

void onCheckVersion(wxCommandEvent& event)
{
    // Reads back the version copied into the event by the bound lambda. A handler fired by
    // anything else would get that event's own string instead.
    const std::wstring version = event.GetString().ToStdWstring();
    const UpdateInfo info = parseUpdateInfo();
    // An answer that never came or failed to parse leaves valid false. It takes the same path as
    // an answer saying no upgrade exists, so both end in the "newest already" box.
    if (info.valid && info.canUpgrade) {
        const std::wstring message =
            fmt::format(fmt::runtime(inSystemLanguage(txtNewerPlugInVersion)), wideFromUtf8(info.latestVersion), version);
        // Only OK opens the address and records the usage. Cancel just closes the box, and the
        // function returns.
        if (wxMessageBox(message, kBoxCaption, wxOK | wxCANCEL) == wxOK) {
            const bool opened = openDownloadAddress(info.address);
            Q7ReporterPair usage("management");
            usage.addProperty("operation", "upgrade");
            // The result records whether the shell accepted the address, not whether anything was
            // downloaded.
            usage.addProperty("result", opened ? "success" : "fail");
        }
        return;
    }
    wxMessageBox(fmt::format(fmt::runtime(inSystemLanguage(txtNewestAlready)), version), kBoxCaption, wxOK);
}
