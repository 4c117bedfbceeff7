// A group record.
#pragma once

#include "opennurbs_model_component.h"

// A model component with one added setting, a hidden flag that starts false.
class ON_Group : public ON_ModelComponent {
public:
    bool IsHidden() const { return m_hidden; }
    void SetHidden(bool hidden) { m_hidden = hidden; }

private:
    bool m_hidden = false;
};
