// Helpers shared by the sources of DocumentEditor.
#pragma once

#include <cstdio>
#include <string>

#include "DocumentAccess.h"
#include "EventDispatch.h"
#include "rhinoHost/DocumentEditor.h"

namespace rhinohost::editing {

using DA = DocumentAccess;

// Formats the uuid as 36 upper-case hex digits and dashes in groups of 8-4-4-4-12; the 40-byte
// buffer holds them with the terminator.
inline std::string text(const ON_UUID& id)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", id.Data1, id.Data2,
                  id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6],
                  id.Data4[7]);
    return buffer;
}

inline std::string quoted(const ON_wString& name) { return "\"" + ON_String(name).str() + "\""; }

// Every refusal throws EditError, so a refused edit leaves its method at that point.
[[noreturn]] inline void refuse(const std::string& why) { throw EditError(why); }

inline void checkIndex(int index, int count, const char* what)
{
    // For example, index 5 with count 3 for a layer gives the message that layer index 5 is not in
    // the table (3 entries).
    if (index < 0 || index >= count)
        refuse(std::string(what) + " index " + std::to_string(index) + " is not in the table (" +
               std::to_string(count) + " entries)");
}

// The record's id, or a new one when it has none.
template <typename Record>
ON_UUID freshId(const Record& record)
{
    return ON_UuidIsNil(record.Id()) ? ON_CreateUuid() : record.Id();
}

} // namespace rhinohost::editing
