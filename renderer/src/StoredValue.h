// Values the renderer keeps from requests (project metadata, a scene's settings, camera, lights and
// scenes) and writes back later, in its replies and its project file.
#pragma once

#include "q7wire/Nesting.h"

#include <algorithm>
#include <cstddef>

namespace v7ireduz {

// How deeply a kept value may nest. The replies and the file hold each value a few levels down (a
// dump: the reply, "dump", "documents", the document, "scenes"), and all of them must read back
// within q7wire::kMaxNesting.
inline constexpr size_t kMaxStoredNesting = q7wire::kMaxNesting - 8;

// Levels of objects and arrays in `value`; a number or a text has none. The values come from
// parsed text that nests at most q7wire::kMaxNesting levels, which bounds the recursion.
template <typename Json>
size_t nestingDepth(const Json& value)
{
    if (!value.is_structured())
        return 0;
    size_t deepest = 0;
    for (const auto& item : value)
        deepest = std::max(deepest, nestingDepth(item));
    return deepest + 1;
}

} // namespace v7ireduz
