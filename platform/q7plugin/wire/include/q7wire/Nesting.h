// How deeply a JSON or XML document read from a peer or a file may nest. The check runs on the
// text, before any parser sees it: parsers (and copying, printing and freeing the tree they make)
// recurse once per level, so a document of a few hundred kilobytes could exhaust the stack.
// Shared by everything that reads such documents from outside the process.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace q7wire {

inline constexpr size_t kMaxNesting = 256;

// No value when `text` nests at most `limit` levels of objects and arrays; else what is wrong and
// where ("nests deeper than 256 levels at byte 1234"). Text that is not JSON at all passes here
// and is left to the parser.
std::optional<std::string> jsonNestingError(std::string_view text, size_t limit = kMaxNesting);
// The same for elements of an XML document; comments, CDATA sections, processing instructions
// and declarations are skipped.
std::optional<std::string> xmlNestingError(std::string_view text, size_t limit = kMaxNesting);

} // namespace q7wire
