// Names of the object-type flags, by exact value.
#pragma once

#include <string>
#include <unordered_map>

#include "opennurbs.h"

// The process-wide table, built once on first use and never changed afterwards.
const std::unordered_map<unsigned int, std::string>& objectTypeFlagNames();

// The name of a single flag; null for a value that is not an entry (such as a combination).
const char* objectTypeName(ON::object_type type);
