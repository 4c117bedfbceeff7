/*
 * Commands add themselves to the host's command list when constructed and remove themselves when
 * destroyed, so every live command is findable.
 */
#include "rhinoSdkCommand.h"

#include "rhinoHost/RhinoHost.h"

CRhinoCommand::CRhinoCommand(bool transparent, bool doNotRepeat, const CRhinoPlugIn* plugIn, bool testCommand)
    : m_transparent(transparent), m_doNotRepeat(doNotRepeat), m_plugIn(plugIn), m_testCommand(testCommand)
{
    rhinohost::registerCommand(this);
}

CRhinoCommand::~CRhinoCommand() { rhinohost::unregisterCommand(this); }
