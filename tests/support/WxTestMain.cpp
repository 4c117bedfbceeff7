// The main of the test programs that need wx: the dialog tests and the sync engine's (a send may
// show the wait dialog). The tests run on the user-interface thread with wx started the way the
// plug-in starts it: through its MFC application object. A failed wx assertion fails the test
// instead of opening a dialog that nobody would close.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <wx/debug.h>
#include <wx/string.h>

#include "ProcessRunner.h"
#include "common/q7PlugInAccess.h"
#include "mfcHost.h"
#include "plugin/Q7TidelinkPlugin.h"
#include "rhinoHost/RhinoHost.h"
#include "winSim.h"

namespace {

void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE() << "wx assertion " << cond.utf8_string() << " (" << msg.utf8_string() << ") in "
                  << func.utf8_string() << " at " << file.utf8_string() << ":" << line;
}

} // namespace

int main(int argc, char** argv)
{
    winsim::setUiThread();
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    // The plug-in folder is the build's bin/, where "waiting.gif" lies.
    static CQ7TidelinkPlugIn plugIn;
    setPlugInInstance(&plugIn);
    rhinohost::setPlugInFile(&plugIn, binaryFolder() / "Q7Conv.rhp");

    CWinApp* app = mfchost::takeConstructedApp();
    if (!app || !winsim::openDisplay() || !app->InitInstance()) {
        std::fprintf(stderr, "wxWidgets did not start (is there a display?)\n");
        return 1;
    }
    wxSetAssertHandler(&failOnAssert);
    const int result = RUN_ALL_TESTS();
    app->ExitInstance();
    setPlugInInstance(nullptr);
    return result;
}
