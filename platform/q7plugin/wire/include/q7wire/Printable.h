// Texts from a peer (a greeting's role, a document name, a renderer's reason) written into a log
// line: control characters and bytes that are not UTF-8 are escaped, so that no text can end the
// line early or forge one of its own.
#pragma once

#include <string>
#include <string_view>

namespace q7wire {

// `text` with line feed, carriage return and tab as \n, \r and \t, other C0 controls, DEL and
// bytes that are not UTF-8 as \xNN, and C1 controls and the Unicode line and paragraph separators
// as \uNNNN. Anything else is kept as it is.
std::string printable(std::string_view text);

} // namespace q7wire
