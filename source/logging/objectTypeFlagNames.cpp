/*
 * Builds, under a mutex, a table from object-type flag values to their names on the first call,
 * and looks single values up in it. The tableBuilt flag tells later calls that the table exists.
 * objectTypeName reads the table only through objectTypeFlagNames, so the first lookup on any
 * thread triggers the build.
 */
#include "objectTypeFlagNames.h"

#include <mutex>

namespace {

std::mutex tableMutex;
bool tableBuilt = false;
std::unordered_map<unsigned int, std::string> table;

} // namespace

const std::unordered_map<unsigned int, std::string>& objectTypeFlagNames()
{
    {
        // The lock makes concurrent first calls build the table only once; every later call still
        // takes it to read tableBuilt.
        std::lock_guard lock(tableMutex);
        if (!tableBuilt) {
            // Keys are exact values, so a mask such as point_object | curve_object matches no
            // entry unless some entry has that same value.
            table = {
                {ON::unknown_object_type, "unknown_object_type"},
                {ON::point_object, "point_object"},
                {ON::pointset_object, "pointset_object"},
                {ON::curve_object, "curve_object"},
                {ON::surface_object, "surface_object"},
                {ON::brep_object, "brep_object"},
                {ON::mesh_object, "mesh_object"},
                {ON::layer_object, "layer_object"},
                {ON::material_object, "material_object"},
                {ON::light_object, "light_object"},
                {ON::annotation_object, "annotation_object"},
                {ON::userdata_object, "userdata_object"},
                {ON::instance_definition, "instance_definition"},
                {ON::instance_reference, "instance_reference"},
                {ON::text_dot, "text_dot"},
                {ON::grip_object, "grip_object"},
                {ON::detail_object, "detail_object"},
                {ON::hatch_object, "hatch_object"},
                {ON::morph_control_object, "morph_control_object"},
                {ON::subd_object, "subd_object"},
                {ON::loop_object, "loop_object"},
                {ON::brepvertex_filter, "brepvertex_filter"},
                {ON::polysrf_filter, "polysrf_filter"},
                {ON::edge_filter, "edge_filter"},
                {ON::polyedge_filter, "polyedge_filter"},
                {ON::meshvertex_filter, "meshvertex_filter"},
                {ON::meshedge_filter, "meshedge_filter"},
                {ON::meshface_filter, "meshface_filter"},
                {ON::meshcomponent_reference, "meshcomponent_reference"},
                {ON::cage_object, "cage_object"},
                {ON::phantom_object, "phantom_object"},
                {ON::clipplane_object, "clipplane_object"},
                {ON::extrusion_object, "extrusion_object"},
                {ON::any_object, "any_object"},
            };
            tableBuilt = true;
        }
    }
    // Built once and never changed: reading needs no lock.
    return table;
}

const char* objectTypeName(ON::object_type type)
{
    const auto& names = objectTypeFlagNames();
    const auto it = names.find(static_cast<unsigned int>(type));
    // The pointer refers to a string inside the table, which is never changed, so it stays valid.
    return it == names.end() ? nullptr : it->second.c_str();
}
