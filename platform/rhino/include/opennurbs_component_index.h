// A part of an object; the default value means the whole object.
#pragma once

class ON_COMPONENT_INDEX {
public:
    enum TYPE : unsigned int {
        invalid_type = 0,
        brep_face = 1,
        mesh_face = 2,
        subd_face = 3,
        extrusion_face = 4
    };

    TYPE m_type = invalid_type;
    int m_index = -1;

    ON_COMPONENT_INDEX() = default;
    ON_COMPONENT_INDEX(TYPE type, int index) : m_type(type), m_index(index) {}

    // False for the whole object.
    bool IsSet() const { return m_type != invalid_type && m_index >= 0; }
    bool operator==(const ON_COMPONENT_INDEX&) const = default;
};
