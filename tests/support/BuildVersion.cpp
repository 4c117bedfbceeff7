/*
 * Each value is chosen at compile time from Q7_RHINO_VERSION. The quartet and the service release
 * have their own values for 6 and 7 and take the last value for any other version.
 */
#include "BuildVersion.h"

#ifndef Q7_RHINO_VERSION
#error "the tests' support is built with Q7_RHINO_VERSION (tests/support/CMakeLists.txt)"
#endif

namespace buildversion {

constexpr int kVersion = Q7_RHINO_VERSION;

const int kMajor = kVersion;

const char* const kVersionQuartet =
    kVersion == 6 ? "6.35.21222.17001" : kVersion == 7 ? "7.38.24338.17001" : "8.26.25349.19001";

const unsigned kSdkServiceRelease = kVersion == 6 ? 0x8C0467CDu : kVersion == 7 ? 0x8E007799u : 0x9000885Du;

const std::string kResultBoxKind = kVersion >= 8 ? "MessageBoxW" : "RhinoMessageBox";

// From 8 on the title gets the prefix: "Done" becomes "Rhinoceros 8 Done".
std::string resultBoxTitle(const std::string& title) { return kVersion >= 8 ? "Rhinoceros 8 " + title : title; }

std::wstring resultBoxTitle(const std::wstring& title) { return kVersion >= 8 ? L"Rhinoceros 8 " + title : title; }

} // namespace buildversion
