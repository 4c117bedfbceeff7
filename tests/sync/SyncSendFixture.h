// Fixture for the one-shot sends and the camera sync run in this process: a stand-in document
// saved as the linked document's path, a renderer of the test's own, a linked session and the
// Q7Plugin call journal.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "DocumentBuilder.h"
#include "LinkedRendererTest.h"
#include "RhRdkUuid.h"
#include "rhinoHost/RhinoHost.h"
#include "rhinoSdk.h"

class SyncSendTest : public LinkedRendererTest {
protected:
    void SetUp() override
    {
        edit.setPathName(document());
        rhinohost::setActiveDoc(&doc);
    }
    void TearDown() override
    {
        rhinohost::setActiveDoc(nullptr);
        if (session)
            DestroySession(session);
    }

    // Starts the renderer (with these options) and links a session to the document.
    SessionHandle linked(std::vector<std::string> rendererArgs = {})
    {
        startRenderer(std::move(rendererArgs));
        session = connect();
        q7plugin::testing::setJournalEnabled(true);
        q7plugin::testing::clearJournal();
        return session;
    }

    // The journal's entries of these functions, in call order.
    static std::vector<nlohmann::json> calls(const std::vector<std::string>& functions)
    {
        std::vector<nlohmann::json> found;
        for (const auto& entry : q7plugin::testing::journal())
            for (const auto& f : functions)
                if (entry.function == f)
                    found.push_back({{"function", entry.function}, {"args", entry.args}});
        return found;
    }
    static std::vector<std::string> functionNames()
    {
        std::vector<std::string> names;
        for (const auto& entry : q7plugin::testing::journal())
            names.push_back(entry.function);
        return names;
    }

    static std::string guidText(const ON_UUID& id) { return ON_String(CRhRdkUuid(id).String(36)).str(); }

    CRhinoDoc doc;
    rhinohost::DocumentEditor edit{doc};
    DocumentBuilder build{doc};
    SessionHandle session = nullptr;
};
