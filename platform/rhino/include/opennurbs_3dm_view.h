// A saved view: its name, its id as a named view, and its camera.
#pragma once

#include "opennurbs_string.h"
#include "opennurbs_uuid.h"
#include "opennurbs_viewport.h"

class ON_3dmView {
public:
    ON_wString m_name;
    ON_UUID m_named_view_id = ON_nil_uuid;
    ON_Viewport m_vp;
};
