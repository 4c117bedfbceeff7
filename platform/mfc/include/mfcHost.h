// The host's side of MFC module start-up. Product code never includes this header.
#pragma once

#include "afxwin.h"

namespace mfchost {

// The application object constructed since the last call (null when the module has none).
CWinApp* takeConstructedApp();

} // namespace mfchost
