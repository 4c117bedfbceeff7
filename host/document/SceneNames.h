// The names the scene file uses for the values of the host's enumerations, in value order.
#pragma once

#include <initializer_list>

namespace scene {

// ON::LengthUnitSystem 0..12; "unset" stands for 255.
inline constexpr std::initializer_list<const char*> unitNames = {
    "none",  "microns", "millimeters", "centimeters", "meters", "kilometers", "microinches",
    "mils",  "inches",  "feet",        "yards",       "miles",  "custom",     "unset"};

// ON::object_material_source: "layer" 0, "object" 1, "parent" 3 (2 has no name).
inline constexpr std::initializer_list<const char*> materialSourceNames = {"layer", "object", "parent"};

// ON::object_mode 0..2.
inline constexpr std::initializer_list<const char*> modeNames = {"normal", "hidden", "locked"};

// ON::active_space 0..2: the one-byte visibility flag of the attributes.
inline constexpr std::initializer_list<const char*> spaceNames = {"none", "model", "page"};

// rhinohost::Selection.
inline constexpr std::initializer_list<const char*> selectionNames = {"none", "whole", "parts"};

inline constexpr std::initializer_list<const char*> objectKindNames = {"mesh",  "brep",     "extrusion",
                                                                       "subd",  "curve",    "instance"};

// ON::light_style 1..6.
inline constexpr std::initializer_list<const char*> lightStyleNames = {"point",       "spot",        "linear",
                                                                       "rectangular", "directional", "ambient"};

// ON_TextureMapping::TYPE 1..9.
inline constexpr std::initializer_list<const char*> mappingTypeNames = {
    "srfp", "plane", "cylinder", "sphere", "box", "mesh_primitive", "srf_primitive", "brep_primitive", "ocs"};

// ON::view_projection 1..3.
inline constexpr std::initializer_list<const char*> projectionNames = {"parallel", "perspective",
                                                                       "twoPointPerspective"};

// ON::mesh_type 1..3.
inline constexpr std::initializer_list<const char*> meshTypeNames = {"render", "analysis", "preview"};

// The render-mesh modifiers, in the order the watcher compares them.
inline constexpr std::initializer_list<const char*> modifierNames = {"edgeSoftening", "displacement", "curvePiping",
                                                                     "shutLining", "thickening"};

inline const char* nameAt(std::initializer_list<const char*> names, int index)
{
    return index >= 0 && index < static_cast<int>(names.size()) ? names.begin()[index] : "";
}

} // namespace scene
