// Who the plug-in is: its name, id, version, edition tag and build stamp, for the parts below the
// plug-in object that report them (the host's plug-in declaration, the renderer handshake, the
// update check, usage analytics). Constants: any thread.
#pragma once

extern const wchar_t* const kPlugInName;
extern const wchar_t* const kPlugInIdText;
extern const char* const kPlugInVersion;
extern const char* const kEditionTag;
// The compile time of the plug-in's declaration.
extern const char* const kBuildStamp;
