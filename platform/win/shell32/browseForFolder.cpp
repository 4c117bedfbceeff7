// The shell's folder browser. A script answers with the folder (or cancels); a user at the screen
// chooses it in GTK's folder chooser.
#include <gtk/gtk.h>

#include <cwchar>
#include <string>

#include "shlobj.h"
#include "winSim.h"

// An item of the shell namespace: here always a file-system folder.
struct ITEMIDLIST {
    std::wstring path;
};

namespace {

std::string utf8(const std::wstring& text) { return winsim::utf8FromWide(text); }

int chooseAtScreen(const std::wstring& title, std::wstring& folder)
{
    if (!winsim::connectDisplay())
        return IDCANCEL;
    GtkWidget* chooser = gtk_file_chooser_dialog_new(utf8(title).c_str(), nullptr,
                                                     GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
                                                     GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_ACCEPT, nullptr);
    int answer = IDCANCEL;
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
            folder = winsim::wideFromUtf8(name);
            g_free(name);
            answer = IDOK;
        }
    }
    gtk_widget_destroy(chooser);
    return answer;
}

} // namespace

extern "C" PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* info)
{
    const std::wstring title = info && info->lpszTitle ? info->lpszTitle : L"";
    std::wstring folder;
    winsim::ModalQuestion question{"SHBrowseForFolderW", title, L"", info ? info->ulFlags : 0};
    question.answerText = &folder;
    question.askUser = [&title, &folder] { return chooseAtScreen(title, folder); };
    const int answer = winsim::askModal(question);
    if (answer != IDOK || folder.empty())
        return nullptr;
    return new ITEMIDLIST{folder};
}

extern "C" BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE item, wchar_t* path)
{
    if (!item || !path)
        return FALSE;
    if (item->path.size() >= static_cast<size_t>(MAX_PATH)) {
        path[0] = L'\0';
        return FALSE;
    }
    std::wcscpy(path, item->path.c_str());
    return TRUE;
}

// Frees what the shell allocated for the caller; here only items of the namespace.
extern "C" void CoTaskMemFree(void* memory) { delete static_cast<ITEMIDLIST*>(memory); }
