// What the Rhino version of this build has of its own, for the tests that assert it: the same
// test runs in the builds for Rhino 8, 7 and 6 and expects that version's values.
// Defined in BuildVersion.cpp, the one file of the tests' support compiled for the version: a test
// that reads them compiles to the same object in every build.
#pragma once

#include <string>

namespace buildversion {

extern const int kMajor;

// The version quartet the stand-in host reports as this version.
extern const char* const kVersionQuartet;

// RhinoPlugInSdkServiceRelease of the plug-in's declaration.
extern const unsigned kSdkServiceRelease;

// The box of a renderer result code: on Rhino 8 MessageBoxW, whose caption starts with
// "Rhinoceros 8 "; on 7 and 6 RhinoMessageBox with the title alone.
extern const std::string kResultBoxKind;
std::string resultBoxTitle(const std::string& title);
std::wstring resultBoxTitle(const std::wstring& title);

} // namespace buildversion
