/*
 * Defines the plug-in's name, id text, version and edition tag as constants.
 */
#include "q7PlugInIdentity.h"

const wchar_t* const kPlugInName = L"Q7 Tidelink for Rhino";
const wchar_t* const kPlugInIdText = L"e0d5e210-02f6-4ee9-a2b0-1675e225d958";
const char* const kPlugInVersion = "1.1.3.0016";
const char* const kEditionTag = "usa";
