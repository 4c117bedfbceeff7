// The process-wide plug-in object and the folders derived from it. Written once at the start of
// the load handler, read afterwards; UI thread.
#pragma once

#include <string>

class CQ7TidelinkPlugIn;

void setPlugInInstance(CQ7TidelinkPlugIn* plugIn);
CQ7TidelinkPlugIn* plugInInstance();

// The folder of the plug-in file, as the host reports it.
std::wstring getPlugInFolderPath();
// The plug-in folder text with its last two path elements taken off.
std::wstring getPlugInParentFolderPath();
