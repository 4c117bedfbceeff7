// The client id: 32 lower-case hexadecimal characters made once per user and kept in
// <config>/q7/cid (Environment.h), so every process of the user reports the same id.
#pragma once

#include <string>

namespace q7plugin {

// Thread-safe; the first call reads or creates the file.
std::string clientId();

} // namespace q7plugin
