// Who the plug-in is: its name, id, version, edition tag and build stamp, for the parts below the
// plug-in object that report them (the host's plug-in declaration, the renderer handshake, the
// update check, usage analytics, the Version command). Constants: any thread.
#pragma once

#include <string>

extern const wchar_t* const kPlugInName;
extern const wchar_t* const kPlugInIdText;
extern const char* const kPlugInVersion;
extern const char* const kEditionTag;
// The compile time of the plug-in's declaration.
extern const char* const kBuildStamp;

// "<name> <version> (<build stamp>) \n", the line printed at load and by the Version command.
std::wstring plugInAboutLine();
