// Usage statistics the sync collects while it converts the document and reports when the
// document closes.
#pragma once

namespace Q7::Stats {

// Kinds of texture placement the document's materials and objects use. 7..15 stand for the
// host's texture-mapping types 1..9 (type + 6).
enum class TextureMapping : int {
    Repeat = 0,
    Rotation = 1,
    Offset = 2,
    Wcs = 3,
    Emap = 4,
    WcsBox = 5,
    Screen = 6,
    SrfpMapping = 7,
    PlaneMapping = 8,
    CylinderMapping = 9,
    SphereMapping = 10,
    BoxMapping = 11,
    MeshMappingPrimitive = 12,
    SrfMappingPrimitive = 13,
    BrepMappingPrimitive = 14,
    OcsMapping = 15,
};

} // namespace Q7::Stats
