// openNURBS: geometry, strings, identifiers and records of the Rhino model.
#pragma once

#include "opennurbs_defines.h"
#include "opennurbs_uuid.h"
#include "opennurbs_string.h"
#include "opennurbs_array.h"
#include "opennurbs_object.h"
#include "opennurbs_point.h"
