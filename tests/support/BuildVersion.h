// What the Rhino version of this build has of its own, for the tests that assert it: the same
// test runs in the builds for Rhino 8, 7 and 6 and expects that version's values.
#pragma once

#include <string>

#ifndef Q7_RHINO_VERSION
#error "tests are built with Q7_RHINO_VERSION (tests/CMakeLists.txt)"
#endif

namespace buildversion {

constexpr int kMajor = Q7_RHINO_VERSION;

// The version quartet the stand-in host reports as this version.
constexpr const char* kVersionQuartet =
    kMajor == 6 ? "6.35.21222.17001" : kMajor == 7 ? "7.38.24338.17001" : "8.26.25349.19001";

// RhinoPlugInSdkServiceRelease of the plug-in's declaration.
constexpr unsigned kSdkServiceRelease = kMajor == 6 ? 0x8C0467CDu : kMajor == 7 ? 0x8E007799u : 0x9000885Du;

// The box of a renderer result code: on Rhino 8 MessageBoxW, whose caption starts with
// "Rhinoceros 8 "; on 7 and 6 RhinoMessageBox with the title alone.
inline const std::string kResultBoxKind = kMajor >= 8 ? "MessageBoxW" : "RhinoMessageBox";
inline std::string resultBoxTitle(const std::string& title) { return kMajor >= 8 ? "Rhinoceros 8 " + title : title; }
inline std::wstring resultBoxTitle(const std::wstring& title)
{
    return kMajor >= 8 ? L"Rhinoceros 8 " + title : title;
}

} // namespace buildversion
