// A GUID with the render development kit's text form.
#pragma once

#include "opennurbs.h"

class CRhRdkUuid {
public:
    CRhRdkUuid() = default;
    CRhRdkUuid(const ON_UUID& uuid) : m_uuid(uuid) {}

    operator ON_UUID() const { return m_uuid; }
    // Lower-case hexadecimal digits, 8-4-4-4-12. Length 36 gives the bare text, 38 the text in
    // braces; any other length gives the 36 characters cut to that length (at least 0).
    ON_wString String(int length = 36) const;

private:
    ON_UUID m_uuid = ON_nil_uuid;
};
