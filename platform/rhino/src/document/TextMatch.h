// Case-insensitive comparison of names, as Rhino's tables compare them.
#pragma once

#include <cwctype>
#include <string>

namespace rhinohost {

inline bool sameName(const std::wstring& a, const wchar_t* b)
{
    if (!b)
        return false;
    const std::wstring other(b);
    if (a.size() != other.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(other[i])))
            return false;
    return true;
}

// Index of the first entry with that id (or name), -1 when none.
template <typename Slots, typename Match>
int findEntry(const Slots& slots, bool ignoreDeleted, Match match)
{
    const auto entries = slots.snapshot();
    for (size_t i = 0; i < entries.size(); ++i)
        if (!(ignoreDeleted && entries[i]->IsDeleted()) && match(*entries[i]))
            return static_cast<int>(i);
    return -1;
}

} // namespace rhinohost
