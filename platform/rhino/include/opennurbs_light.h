// A light in world coordinates. Point, spot, linear, rectangular, directional and ambient
// lights share one record; which members matter depends on the style:
//   location   point, spot, linear and rectangular: the light's position, for linear and
//              rectangular lights one corner (the centre is location + (length + width) / 2);
//   direction  spot and directional: where it shines; rectangular: the side it lights;
//   length     linear and rectangular: the first edge, from the location;
//   width      rectangular: the second edge, from the location.
#pragma once

#include "opennurbs_defines.h"
#include "opennurbs_geometry.h"
#include "opennurbs_string.h"
#include "opennurbs_uuid.h"

class ON_Light : public ON_Geometry {
public:
    ON::light_style Style() const { return m_style; }
    void SetStyle(ON::light_style style) { m_style = style; }
    bool IsPointLight() const { return m_style == ON::world_point_light; }
    bool IsSpotLight() const { return m_style == ON::world_spot_light; }
    bool IsLinearLight() const { return m_style == ON::world_linear_light; }
    bool IsRectangularLight() const { return m_style == ON::world_rectangular_light; }
    bool IsDirectionalLight() const { return m_style == ON::world_directional_light; }
    bool IsAmbientLight() const { return m_style == ON::ambient_light; }

    bool IsEnabled() const { return m_on; }
    void Enable(bool on) { m_on = on; }

    ON_3dPoint Location() const { return m_location; }
    void SetLocation(const ON_3dPoint& location) { m_location = location; }
    ON_3dVector Direction() const { return m_direction; }
    void SetDirection(const ON_3dVector& direction) { m_direction = direction; }
    ON_3dVector Length() const { return m_length; }
    void SetLength(const ON_3dVector& length) { m_length = length; }
    ON_3dVector Width() const { return m_width; }
    void SetWidth(const ON_3dVector& width) { m_width = width; }

    // The light's own id and name, kept with the record.
    ON_UUID LightId() const { return m_id; }
    void SetLightId(const ON_UUID& id) { m_id = id; }
    const ON_wString& LightName() const { return m_name; }
    void SetLightName(const wchar_t* name) { m_name = ON_wString(name); }

    // The location, or for linear and rectangular lights the box of the corners; empty for
    // directional and ambient lights.
    ON_BoundingBox BoundingBox() const override;
    // Location as a point, direction, length and width as vectors; false for an invalid transform.
    bool Transform(const ON_Xform& xform) override;

private:
    ON::light_style m_style = ON::world_point_light;
    bool m_on = true;
    ON_3dPoint m_location;
    ON_3dVector m_direction{0.0, 0.0, -1.0};
    ON_3dVector m_length;
    ON_3dVector m_width;
    ON_UUID m_id = ON_nil_uuid;
    ON_wString m_name;
};
