// Globally unique identifiers.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>

struct ON_UUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using GUID = ON_UUID;

extern const ON_UUID ON_nil_uuid;

inline bool operator==(const ON_UUID& a, const ON_UUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
inline bool operator!=(const ON_UUID& a, const ON_UUID& b) { return !(a == b); }
inline bool operator<(const ON_UUID& a, const ON_UUID& b) { return std::memcmp(&a, &b, sizeof a) < 0; }

// Parses "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", with or without braces, in either case.
// Text that is not a GUID gives ON_nil_uuid.
ON_UUID ON_UuidFromString(const char* text);
ON_UUID ON_UuidFromString(const wchar_t* text);

// A new random (version 4) id.
ON_UUID ON_CreateUuid();
bool ON_CreateUuid(ON_UUID& uuid);
// A new random id (the same as ON_CreateUuid()).
inline ON_UUID ON_CreateId() { return ON_CreateUuid(); }

bool ON_UuidIsNil(const ON_UUID& uuid);
bool ON_UuidIsNotNil(const ON_UUID& uuid);

template <>
struct std::hash<ON_UUID> {
    size_t operator()(const ON_UUID& id) const noexcept
    {
        std::uint64_t a, b;
        std::memcpy(&a, &id, 8);
        std::memcpy(&b, reinterpret_cast<const char*>(&id) + 8, 8);
        return std::hash<std::uint64_t>{}(a ^ (b * 0x9E3779B97F4A7C15ull));
    }
};
