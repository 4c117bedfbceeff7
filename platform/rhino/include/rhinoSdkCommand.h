// Commands. Constructing a command object (a static object of a plug-in) makes it known to Rhino;
// destroying it removes it.
#pragma once

#include "opennurbs.h"

class CRhinoDoc;
class CRhinoPlugIn;

// Carries the document a command runs on to RunCommand; the pointer is only stored and handed
// back, and it is null when none is given.
class CRhinoCommandContext {
public:
    explicit CRhinoCommandContext(CRhinoDoc* doc) : m_doc(doc) {}
    CRhinoDoc* Document() const { return m_doc; }

private:
    CRhinoDoc* m_doc = nullptr;
};

class CRhinoCommand {
public:
    enum result {
        success = 0,
        cancel = 1,
        nothing = 2,
        failure = 3,
        unknown_command = 4,
        cancel_modeless_dialog = 5,
    };

    // By default a command is not transparent, may be repeated, belongs to no plug-in and is not a
    // test command.
    CRhinoCommand(bool transparent = false, bool doNotRepeat = false, const CRhinoPlugIn* plugIn = nullptr,
                  bool testCommand = false);
    virtual ~CRhinoCommand();
    // Copying is deleted so that each command is one object, made known once by its construction
    // and removed once by its destruction.
    CRhinoCommand(const CRhinoCommand&) = delete;
    CRhinoCommand& operator=(const CRhinoCommand&) = delete;

    virtual ON_UUID CommandUUID() = 0;
    virtual const wchar_t* EnglishCommandName() = 0;
    // Without an override, the local name is the English name.
    virtual const wchar_t* LocalCommandName() { return EnglishCommandName(); }
    virtual result RunCommand(const CRhinoCommandContext& context) = 0;

    bool IsTransparent() const { return m_transparent; }
    bool DoNotRepeat() const { return m_doNotRepeat; }
    bool IsTestCommand() const { return m_testCommand; }
    const CRhinoPlugIn* PlugIn() const { return m_plugIn; }

private:
    bool m_transparent;
    bool m_doNotRepeat;
    const CRhinoPlugIn* m_plugIn;
    bool m_testCommand;
};
