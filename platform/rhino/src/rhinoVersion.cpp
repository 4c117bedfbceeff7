// The Rhino version the host pretends to be. The only source of the stand-in compiled for one
// version: librhinocore.so is linked from the shared objects and this file once per version, so
// one compile of the stand-in serves the hosts of Rhino 8, 7 and 6.
#include "rhinoHost/RhinoHost.h"

#ifndef RHINOHOST_MAJOR_VERSION
#error "RHINOHOST_MAJOR_VERSION names the Rhino version this host is (8, 7 or 6)"
#endif

namespace rhinohost {

int rhinoMajorVersion() { return RHINOHOST_MAJOR_VERSION; }

std::wstring rhinoVersionQuartet()
{
    switch (rhinoMajorVersion()) {
    case 6: return L"6.35.21222.17001";
    case 7: return L"7.38.24338.17001";
    default: return L"8.26.25349.19001";
    }
}

} // namespace rhinohost
