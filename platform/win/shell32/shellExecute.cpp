// Opening an address through the shell. A script answers the question (and records the address);
// for a user at the screen the address goes to xdg-open as one argument, never through a shell.
#include <glib.h>

#include <string>

#include "shellapi.h"
#include "winSim.h"

namespace {

constexpr INT_PTR kOpened = 42;

std::wstring wide(const char* text)
{
    if (!text || !*text)
        return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
    out.resize(out.size() - 1);
    return out;
}

// The item to open: the parameter of the file explorer, else the file itself.
std::string itemToOpen(const char* file, const char* parameters)
{
    const std::string program = file ? file : "";
    if ((program == "explorer.exe" || program == "explorer") && parameters && *parameters)
        return parameters;
    return program;
}

int openWithDesktop(const std::string& item)
{
    if (item.empty())
        return SE_ERR_FNF;
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(item.c_str()), nullptr};
    GError* error = nullptr;
    const gboolean started = g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                                           &error);
    if (error)
        g_error_free(error);
    return started ? static_cast<int>(kOpened) : SE_ERR_NOASSOC;
}

} // namespace

extern "C" HINSTANCE ShellExecuteA(HWND, const char* operation, const char* file, const char* parameters,
                                   const char* directory, int showCommand)
{
    const std::string item = itemToOpen(file, parameters);
    winsim::ModalQuestion question{"ShellExecuteA", wide(item.c_str()), wide(file), static_cast<UINT>(showCommand)};
    question.details = {{"operation", wide(operation)}, {"file", wide(file)}, {"parameters", wide(parameters)},
                        {"directory", wide(directory)}};
    question.askUser = [&item] { return openWithDesktop(item); };
    // OK (a script's default) stands for "opened"; other answers are the shell's result as they are.
    int answer = winsim::askModal(question);
    if (answer == IDOK)
        answer = static_cast<int>(kOpened);
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(answer));
}
