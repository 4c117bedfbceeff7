// fmt formatters for Rhino objects, object attributes and the codes of the document table events,
// in the log's forms:
//   object      "Ptr:{},Id:{},Meshable:{},Type:{},InstanceDefinitionGeometry:{}"
//   attributes  "Id:{},Ptr:{},Visibile:{},MaterialSource:{},Mode:{},LayerIndex:{},MaterialIndex:{},
//                TopGroup:{},Group:{}" (one line)
//   table event codes by name with "s" (the default), by number with "d".
// Derived classes (mesh objects, block references, CRhinoObjectAttributes) print as their base.
#pragma once

#include <type_traits>

#include "q7LogFormatters.h"
#include "rhinoSdkEventWatcher.h"
#include "rhinoSdkObject.h"

// The enumerator's value is the index into the table, so the names must stay in the order of the
// enumerators' values.
template <>
struct Q7EnumNames<CRhinoEventWatcher::layer_event> {
    static const char* name(CRhinoEventWatcher::layer_event v)
    {
        static constexpr const char* names[] = {"layer_added",    "layer_deleted", "layer_undeleted",
                                                "layer_modified", "layer_sorted",  "layer_current"};
        // Casting to unsigned turns a negative value into a large one, so the single bound check
        // also rejects it. Any out-of-range value gives nullptr instead of reading past the array.
        const auto i = static_cast<unsigned>(v);
        return i < std::size(names) ? names[i] : nullptr;
    }
};

// Instance definition events have five names and no "current" entry, unlike layers.
template <>
struct Q7EnumNames<CRhinoEventWatcher::idef_event> {
    static const char* name(CRhinoEventWatcher::idef_event v)
    {
        static constexpr const char* names[] = {"idef_added", "idef_deleted", "idef_undeleted", "idef_modified",
                                                "idef_sorted"};
        const auto i = static_cast<unsigned>(v);
        return i < std::size(names) ? names[i] : nullptr;
    }
};

// The material table has six names, with "current" last, like layers.
template <>
struct Q7EnumNames<CRhinoEventWatcher::material_event> {
    static const char* name(CRhinoEventWatcher::material_event v)
    {
        static constexpr const char* names[] = {"material_added",    "material_deleted", "material_undeleted",
                                                "material_modified", "material_sorted",  "material_current"};
        const auto i = static_cast<unsigned>(v);
        return i < std::size(names) ? names[i] : nullptr;
    }
};

// Six names, in the same order as the other event tables.
template <>
struct Q7EnumNames<CRhinoEventWatcher::texture_mapping_event> {
    static const char* name(CRhinoEventWatcher::texture_mapping_event v)
    {
        static constexpr const char* names[] = {"texture_mapping_added",    "texture_mapping_deleted",
                                                "texture_mapping_undeleted", "texture_mapping_modified",
                                                "texture_mapping_sorted",   "texture_mapping_current"};
        const auto i = static_cast<unsigned>(v);
        return i < std::size(names) ? names[i] : nullptr;
    }
};

// Groups have five names and no "current" entry, like instance definitions.
template <>
struct Q7EnumNames<CRhinoEventWatcher::group_event> {
    static const char* name(CRhinoEventWatcher::group_event v)
    {
        static constexpr const char* names[] = {"group_added", "group_deleted", "group_undeleted", "group_modified",
                                                "group_sorted"};
        const auto i = static_cast<unsigned>(v);
        return i < std::size(names) ? names[i] : nullptr;
    }
};

// Each event enum formats through Q7EnumFormatter, which takes its names from the Q7EnumNames
// specialisation for that enum above.
template <>
struct fmt::formatter<CRhinoEventWatcher::layer_event> : Q7EnumFormatter<CRhinoEventWatcher::layer_event> {};
template <>
struct fmt::formatter<CRhinoEventWatcher::idef_event> : Q7EnumFormatter<CRhinoEventWatcher::idef_event> {};
template <>
struct fmt::formatter<CRhinoEventWatcher::material_event> : Q7EnumFormatter<CRhinoEventWatcher::material_event> {};
template <>
struct fmt::formatter<CRhinoEventWatcher::texture_mapping_event>
    : Q7EnumFormatter<CRhinoEventWatcher::texture_mapping_event> {};
template <>
struct fmt::formatter<CRhinoEventWatcher::group_event> : Q7EnumFormatter<CRhinoEventWatcher::group_event> {};

// The partial specialisation applies to CRhinoObject and to every class derived from it, so
// derived objects need no formatter of their own. The value is taken as a const CRhinoObject&.
template <typename T>
struct fmt::formatter<T, char, std::enable_if_t<std::is_base_of_v<CRhinoObject, T>>> {
    // parse consumes nothing, so only a bare "{}" works; a format spec is left unread.
    constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }

    template <typename Context>
    auto format(const CRhinoObject& object, Context& ctx) const
    {
        // Meshable asks only about render meshes. Ptr is the object's address, while Id is its
        // UUID.
        return fmt::format_to(ctx.out(), "Ptr:{},Id:{},Meshable:{},Type:{},InstanceDefinitionGeometry:{}",
                              fmt::ptr(&object), object.Id(), object.IsMeshable(ON::render_mesh), object.ObjectType(),
                              object.IsInstanceDefinitionGeometry());
    }
};

// This applies to ON_3dmObjectAttributes and every class derived from it, such as
// CRhinoObjectAttributes, all formatted through the base reference.
template <typename T>
struct fmt::formatter<T, char, std::enable_if_t<std::is_base_of_v<ON_3dmObjectAttributes, T>>> {
    constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }

    template <typename Context>
    auto format(const ON_3dmObjectAttributes& attributes, Context& ctx) const
    {
        // GetGroupList fills a local array, so every format call copies the group indices.
        // TopGroup is printed separately from this full list.
        ON_SimpleArray<int> groups;
        attributes.GetGroupList(groups);
        // Here the Id comes before Ptr, the reverse of the object form.
        return fmt::format_to(ctx.out(),
                              "Id:{},Ptr:{},Visibile:{},MaterialSource:{},Mode:{},LayerIndex:{},MaterialIndex:{},"
                              "TopGroup:{},Group:{}",
                              attributes.m_uuid, fmt::ptr(&attributes), attributes.IsVisible(),
                              attributes.MaterialSource(), attributes.Mode(), attributes.m_layer_index,
                              attributes.m_material_index, attributes.TopGroup(), groups);
    }
};
