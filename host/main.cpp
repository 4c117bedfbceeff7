// rhinohost: the stand-in Rhino. Loads plug-ins, runs commands on the user-interface thread's
// loop with idle notifications between them, and unloads the plug-ins at exit.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <gio/gio.h>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <unistd.h>

#include "CaptureViewCommand.h"
#include "CommandRunner.h"
#include "DocumentCommands.h"
#include "ImportCommand.h"
#include "IsolatedImport.h"
#include "HostCommands.h"
#include "HostDocuments.h"
#include "HostLocale.h"
#include "HostOptions.h"
#include "MessageLoop.h"
#include "ModalScript.h"
#include "PlugInLoader.h"
#include "afxwin.h"
#include "rhinoHost/RhinoHost.h"
#include "winSim.h"

namespace {

// Upper bound for Wait: ten minutes.
constexpr long kLongestWaitMs = 600000;

// The one word of Wait: digits only, at most kLongestWaitMs.
std::optional<std::chrono::milliseconds> waitMilliseconds(const std::vector<std::wstring>& args)
{
    // At most six digits, so the sum cannot overflow before the range check. "250" gives 250 ms;
    // "600001" and "1e3" are refused.
    if (args.size() != 1 || args[0].empty() || args[0].size() > 6)
        return std::nullopt;
    long ms = 0;
    for (wchar_t c : args[0]) {
        if (c < L'0' || c > L'9')
            return std::nullopt;
        ms = ms * 10 + (c - L'0');
    }
    if (ms > kLongestWaitMs)
        return std::nullopt;
    return std::chrono::milliseconds(ms);
}

std::filesystem::path executableFolder()
{
    std::error_code ec;
    // /proc/self/exe names the running binary. If it cannot be read, the current folder is used
    // instead, so the default plug-in is looked up there.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

// Shared between main's loop and the stdin watch; done ends the interactive loop.
struct Interactive {
    CommandRunner* runner;
    MessageLoop* loop;
    bool done = false;
};

void prompt() { rhinohost::print("Command: "); }

// Runs one typed line per call and shows the prompt again unless Exit was asked for.
// G_IO_STATUS_AGAIN keeps watching. End of file, an error or a hang-up ends the session and prints
// a new line.
gboolean onStdin(GIOChannel* channel, GIOCondition, gpointer data)
{
    auto* session = static_cast<Interactive*>(data);
    gchar* line = nullptr;
    gsize length = 0;
    const GIOStatus status = g_io_channel_read_line(channel, &line, &length, nullptr, nullptr);
    if (status == G_IO_STATUS_NORMAL && line) {
        session->runner->runText(line);
        g_free(line);
        if (session->runner->exitRequested()) {
            session->done = true;
            return G_SOURCE_REMOVE;
        }
        prompt();
        return G_SOURCE_CONTINUE;
    }
    g_free(line);
    if (status == G_IO_STATUS_AGAIN)
        return G_SOURCE_CONTINUE;
    session->done = true;
    rhinohost::print("\n");
    return G_SOURCE_REMOVE;
}

} // namespace

int main(int argc, char** argv)
{
    // Windows has no signal for a file grown past the process's limit: a write beyond it fails
    // with EFBIG, as one on a full disk does, and the plug-in handles it as a failed write.
    std::signal(SIGXFSZ, SIG_IGN);
    // This thread becomes the user-interface thread, and the command loop runs on it until main
    // returns.
    winsim::setUiThread();
    useUtf8Locale();
    HostOptions options;
    try {
        // The default plug-in path lies beside the executable.
        options = parseHostOptions(argc, argv, executableFolder() / "Q7Conv.rhp");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rhinohost: %s\n%s", e.what(), hostUsage());
        // Bad options exit with 2, as an unreadable answers or record file does.
        return 2;
    }
    if (options.help) {
        std::fputs(hostUsage(), stdout);
        return 0;
    }
    // Texts a plug-in binds when it is loaded read the language: set it first.
    winsim::setSystemDefaultLangID(static_cast<LANGID>(options.langId));

    ModalScript modal;
    try {
        if (options.answers)
            modal.loadAnswers(*options.answers);
        if (options.record)
            modal.recordTo(*options.record);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rhinohost: %s\n", e.what());
        return 2;
    }
    modal.setInteractive(options.interactive());
    // Each modal question from the simulated Windows layer goes to the script. modal lives until
    // main returns, so capturing it by reference holds.
    winsim::setModalAnswerer([&modal](const winsim::ModalQuestion& q) { return modal.answer(q); });

    // Documents outlive the plug-ins: a plug-in may hold their objects until it is unloaded.
    HostDocuments documents;
    // An empty document exists before any plug-in loads.
    documents.newDocument();
    CWnd mainWindow;
    // The main window's procedure answers 0 to every message.
    mainWindow.m_hWnd = winsim::registerWindow([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    rhinohost::setMainWindow(mainWindow.m_hWnd, &mainWindow);

    MessageLoop loop;
    CommandRunner runner(loop);
    // Host commands capture runner and loop by reference; both live until main ends.
    registerHostCommand(L"Exit", [&runner](const std::vector<std::wstring>&) {
        runner.requestExit();
        return true;
    }, "Exit: unload the plug-ins and leave");
    registerHostCommand(L"Wait", [&loop](const std::vector<std::wstring>& args) {
        const auto ms = waitMilliseconds(args);
        if (!ms) {
            rhinohost::print("Usage: Wait MS (a whole number of milliseconds, at most 600000)\n");
            return false;
        }
        loop.runFor(*ms);
        return true;
    }, "Wait MS: run the user-interface loop for MS milliseconds");
    registerDocumentCommands(documents);
    // Models are read by the importer in a process of its own (IsolatedImport).
    rhinoimport::registerImportCommand(
        [&documents](std::unique_ptr<CRhinoDoc> doc) -> CRhinoDoc& { return documents.adopt(std::move(doc)); },
        [](const std::filesystem::path& file) { return importIsolated(file); });
    registerCaptureViewCommand();

    int exitCode = 0;
    std::vector<std::unique_ptr<LoadedPlugIn>> plugIns;
    // A plug-in that fails to load is reported and skipped, the others still load, and the exit
    // code becomes 1.
    for (const auto& file : options.plugIns) {
        auto plugIn = std::make_unique<LoadedPlugIn>();
        try {
            plugIn->load(file);
            loop.addApplication(plugIn->application());
            plugIns.push_back(std::move(plugIn));
        } catch (const std::exception& e) {
            rhinohost::print(std::string("Unable to load plug-in: ") + e.what() + "\n");
            exitCode = 1;
        }
    }
    loop.settle();

    if (options.document) {
        // A document that fails to open sets exit code 3, replacing an earlier 1.
        if (const auto problem = documents.open(*options.document)) {
            rhinohost::print(*problem + "\n");
            exitCode = 3;
        }
        loop.settle();
    }

    if (options.interactive()) {
        Interactive session{&runner, &loop};
        GIOChannel* channel = g_io_channel_unix_new(STDIN_FILENO);
        g_io_add_watch(channel, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), onStdin, &session);
        prompt();
        // Turns until onStdin ends the session; after Exit no further line is read.
        while (!session.done)
            loop.runOnce();
        g_io_channel_unref(channel);
    } else {
        bool ok = true;
        // The run text goes first. The script runs only if that text did not ask to exit, and the
        // script file is read whole and run as one text.
        if (options.run)
            ok = runner.runText(*options.run) && ok;
        if (options.script && !runner.exitRequested()) {
            std::ifstream in(*options.script);
            if (!in) {
                rhinohost::print("Cannot read the script " + options.script->string() + "\n");
                ok = false;
            } else {
                std::stringstream text;
                text << in.rdbuf();
                ok = runner.runText(text.str()) && ok;
            }
        }
        // Command failures give 3 only when no earlier step set a code, so a plug-in load failure
        // keeps 1.
        if (!ok && exitCode == 0)
            exitCode = 3;
    }

    // As Rhino does when it exits: the document closes before the plug-ins unload.
    documents.close();
    // Plug-ins unload in reverse order of loading, and each leaves the loop before it unloads.
    for (auto it = plugIns.rbegin(); it != plugIns.rend(); ++it) {
        loop.removeApplication((*it)->application());
        (*it)->unloadAtExit();
    }
    winsim::unregisterWindow(mainWindow.m_hWnd);
    return exitCode;
}
