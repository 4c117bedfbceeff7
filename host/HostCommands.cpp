/*
 * Keeps the host commands in one table built on first use, keyed by the lower-cased name so that
 * lookups ignore case.
 */
#include "HostCommands.h"

#include <algorithm>
#include <cwctype>

namespace {

std::map<std::wstring, HostCommandEntry>& table()
{
    static std::map<std::wstring, HostCommandEntry> commands;
    return commands;
}

std::wstring lower(std::wstring s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return s;
}

} // namespace

void registerHostCommand(const std::wstring& name, HostCommand command, std::string usage)
{
    // Registering a name again, in any case, replaces the earlier entry.
    table()[lower(name)] = HostCommandEntry{std::move(command), std::move(usage)};
}

const HostCommandEntry* findHostCommand(const std::wstring& name)
{
    const auto it = table().find(lower(name));
    return it == table().end() ? nullptr : &it->second;
}

// The keys are lower-cased, so a listing shows the names in that form, sorted.
const std::map<std::wstring, HostCommandEntry>& hostCommands() { return table(); }
