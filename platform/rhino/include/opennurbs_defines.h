// Constants and enumerations of openNURBS.
#pragma once

#include <limits>

// Quiet NaN: compares unequal to every value, itself included, so test it with std::isnan rather
// than ==.
#define ON_DBL_QNAN (std::numeric_limits<double>::quiet_NaN())
// A finite negative double, so unlike ON_DBL_QNAN it compares equal to itself and can be tested
// with ==.
#define ON_UNSET_VALUE (-1.23432101234321e+308)
#define ON_PI 3.141592653589793238462643
#define ON_ZERO_TOLERANCE 2.3283064365386962890625e-10
#define ON_SQRT_EPSILON 1.490116119385000000e-8
// The same value as std::numeric_limits<double>::epsilon(), the gap between 1.0 and the next
// larger double.
#define ON_EPSILON 2.2204460492503131e-16

// Serves as a namespace: its enums are unscoped except archive_mode and LengthUnitSystem, so
// ON::model_space names a value directly.
class ON {
public:
    // One bit per kind, so kinds combine with | into a filter; a filter of 0x30 accepts brep and
    // mesh objects.
    enum object_type : unsigned int {
        unknown_object_type = 0,
        point_object = 0x1,
        pointset_object = 0x2,
        curve_object = 0x4,
        surface_object = 0x8,
        brep_object = 0x10,
        mesh_object = 0x20,
        layer_object = 0x40,
        material_object = 0x80,
        light_object = 0x100,
        annotation_object = 0x200,
        userdata_object = 0x400,
        instance_definition = 0x800,
        instance_reference = 0x1000,
        text_dot = 0x2000,
        grip_object = 0x4000,
        detail_object = 0x8000,
        hatch_object = 0x10000,
        morph_control_object = 0x20000,
        subd_object = 0x40000,
        loop_object = 0x80000,
        brepvertex_filter = 0x100000,
        polysrf_filter = 0x200000,
        edge_filter = 0x400000,
        polyedge_filter = 0x800000,
        meshvertex_filter = 0x1000000,
        meshedge_filter = 0x2000000,
        meshface_filter = 0x4000000,
        // Not a bit of its own: 0x7000000 is meshvertex_filter | meshedge_filter |
        // meshface_filter.
        meshcomponent_reference = 0x7000000,
        cage_object = 0x8000000,
        phantom_object = 0x10000000,
        clipplane_object = 0x20000000,
        extrusion_object = 0x40000000,
        // All 32 bits set, so it matches every kind in a filter.
        any_object = 0xFFFFFFFF
    };

    enum mesh_type : unsigned char {
        default_mesh = 0,
        render_mesh = 1,
        analysis_mesh = 2,
        preview_mesh = 3,
        any_mesh = 4
    };

    enum object_mode : unsigned char {
        normal_object = 0,
        hidden_object = 1,
        locked_object = 2,
        idef_object = 3,
        // The number of modes above, not a mode an object can have.
        object_mode_count = 4
    };

    enum object_material_source : unsigned char {
        material_from_layer = 0,
        material_from_object = 1,
        material_from_parent = 3
    };

    // Frames a viewport can map between (ON_Viewport::GetXform).
    enum coordinate_system : unsigned char {
        world_cs = 0,
        camera_cs = 1,
        clip_cs = 2,
        screen_cs = 3
    };

    enum view_projection : unsigned char {
        unknown_view = 0,
        parallel_view = 1,
        perspective_view = 2,
        // A perspective whose vertical lines stay vertical; it is also a perspective projection.
        two_point_perspective_view = 3
    };

    enum light_style : unsigned char {
        unknown_light_style = 0,
        world_point_light = 1,
        world_spot_light = 2,
        world_linear_light = 3,
        world_rectangular_light = 4,
        world_directional_light = 5,
        ambient_light = 6
    };

    // Where an object is shown: in the model's views, on layout pages, or nowhere.
    enum active_space : unsigned char {
        no_space = 0,
        model_space = 1,
        page_space = 2
    };

    // readwrite is read | write: 1 | 2 gives 3.
    enum class archive_mode : unsigned char {
        unset_archive_mode = 0,
        read = 1,
        write = 2,
        readwrite = 3
    };

    enum class LengthUnitSystem : unsigned char {
        None = 0,
        Microns = 1,
        Millimeters = 2,
        Centimeters = 3,
        Meters = 4,
        Kilometers = 5,
        Microinches = 6,
        Mils = 7,
        Inches = 8,
        Feet = 9,
        Yards = 10,
        Miles = 11,
        CustomUnits = 12,
        // Sits apart at 255, outside the run 0 to 12 used by the other values.
        Unset = 255
    };
};

// Multiplies by 180/pi, so ON_PI radians gives 180 degrees; ON_RadiansFromDegrees is its inverse.
inline double ON_DegreesFromRadians(double radians) { return radians * (180.0 / ON_PI); }
inline double ON_RadiansFromDegrees(double degrees) { return degrees * (ON_PI / 180.0); }
