#include "q7PlugInIdentity.h"

#include "common/q7TextConversion.h"
#include "opennurbs.h"

const wchar_t* const kPlugInName = L"Q7 Tidelink for Rhino";
const wchar_t* const kPlugInIdText = L"e0d5e210-02f6-4ee9-a2b0-1675e225d958";
const char* const kPlugInVersion = "1.1.3.0016";
const char* const kEditionTag = "usa";

std::wstring plugInAboutLine()
{
    const std::wstring version = wideFromMultiByte(CP_THREAD_ACP, kPlugInVersion, -1);
    const std::wstring stamp = wideFromMultiByte(CP_THREAD_ACP, kBuildStamp, -1);
    ON_wString line;
    line.Format(L"%s %s (%s) %s\n", kPlugInName, version.c_str(), stamp.c_str(), L"");
    return std::wstring(static_cast<const wchar_t*>(line));
}
