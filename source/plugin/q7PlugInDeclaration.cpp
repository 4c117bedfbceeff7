// The declaration Rhino reads from the plug-in file before it loads it.
#include "common/q7PlugInIdentity.h"

#define Q7_DECLARATION extern "C" __attribute__((visibility("default")))

// Defined here, in the plug-in's smallest source: a file that expands the compile time is compiled
// anew in every build, never taken from the compiler cache.
const char* const kBuildStamp = __DATE__ " " __TIME__;

Q7_DECLARATION const wchar_t* RhinoPlugInName() { return kPlugInName; }
Q7_DECLARATION const wchar_t* RhinoPlugInId() { return kPlugInIdText; }
Q7_DECLARATION const char* RhinoPlugInVersion() { return kBuildStamp; }
Q7_DECLARATION const wchar_t* RhinoPlugInDescription() { return L"Direct Link for V7 Ireduz"; }
Q7_DECLARATION const wchar_t* RhinoPlugInDeveloperOrganization() { return L"Q7 Tidelink Team"; }
Q7_DECLARATION const wchar_t* RhinoPlugInDeveloperAddress() { return L"1 Harbour Road, Tidelink Quay"; }
Q7_DECLARATION const wchar_t* RhinoPlugInDeveloperCountry() { return L"United States"; }
Q7_DECLARATION const wchar_t* RhinoPlugInDeveloperPhone() { return L"+1 555 0100"; }
Q7_DECLARATION const wchar_t* RhinoPlugInDeveloperFax() { return L"+1 555 0100"; }
Q7_DECLARATION const wchar_t* RhinoPlugInDeveloperEmail() { return L"support@q7tidelink.example"; }
Q7_DECLARATION const wchar_t* RhinoPlugInDeveloperWebsite() { return L"https://q7tidelink.example"; }
Q7_DECLARATION const wchar_t* RhinoPlugInUpdateURL() { return L"https://q7tidelink.example/download"; }
Q7_DECLARATION int RhinoPlugInSdkVersion() { return static_cast<int>(0x8C006509u); }
Q7_DECLARATION int RhinoPlugInSdkServiceRelease()
{
#if Q7_RHINO_VERSION == 6
    return static_cast<int>(0x8C0467CDu);
#elif Q7_RHINO_VERSION == 7
    return static_cast<int>(0x8E007799u);
#else
    return static_cast<int>(0x9000885Du);
#endif
}
Q7_DECLARATION int RhinoPlugInMfcVersion() { return 0xE00; }
Q7_DECLARATION int RhinoPlugInMscVersion() { return 0x789; }
Q7_DECLARATION bool RhinoPlugInUsesMfc() { return true; }
