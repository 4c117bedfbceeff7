/*
 * Parses dotted four-part version text into a Version4, one part after another.
 */
#include "Version4.h"

#include <charconv>
#include <limits>

namespace {

// One part: at least one digit, no sign or blank, at most 4294967295.
const char* parsePart(uint32_t& value, const char* first, const char* last)
{
    // An empty part, or one that does not begin with a digit, fails: "2..0.0" stops at the second
    // dot.
    if (first == last || *first < '0' || *first > '9')
        return nullptr;
    const auto [end, ec] = std::from_chars(first, last, value, 10);
    // A value above the uint32_t range gives result_out_of_range and fails the whole parse.
    return ec == std::errc() ? end : nullptr;
}

} // namespace

bool parseVersion4(Version4& out, const char* first, const char* last)
{
    uint32_t parts[4] = {};
    const char* at = first;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (at == last || *at != '.')
                return false;
            ++at;
        }
        at = parsePart(parts[i], at, last);
        if (!at)
            return false;
    }
    out = Version4{parts[0], parts[1], parts[2], parts[3]};
    return true;
}
