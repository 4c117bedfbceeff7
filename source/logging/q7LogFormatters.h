// fmt formatters for the values the log prints: GUIDs, host strings, arrays, points and vectors,
// host enumerations (by name with "s", by number with "d") and the perf-trace stopwatch.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include <fmt/format.h>

#include "common/fmtExternTemplates.h"
#include "opennurbs.h"
#include "rhinoSdkCommand.h"

// Names of enumeration values; null where a value has none.
template <typename T>
struct Q7EnumNames;

#include "objectTypeFlagNames.h"

template <>
struct Q7EnumNames<ON::object_type> {
    // Delegates to the shared flag table, so combined flags print by number.
    static const char* name(ON::object_type v) { return objectTypeName(v); }
};

template <>
struct Q7EnumNames<ON::mesh_type> {
    static const char* name(ON::mesh_type v)
    {
        static constexpr const char* names[] = {"default_mesh", "render_mesh", "analysis_mesh", "preview_mesh",
                                                "any_mesh"};
        // Indexed by value; a value at or past the array's end gives null, and the formatter then
        // prints the number.
        return v < std::size(names) ? names[v] : nullptr;
    }
};

template <>
struct Q7EnumNames<ON::object_mode> {
    static const char* name(ON::object_mode v)
    {
        static constexpr const char* names[] = {"normal_object", "hidden_object", "locked_object", "idef_object",
                                                "object_mode_count"};
        return v < std::size(names) ? names[v] : nullptr;
    }
};

template <>
struct Q7EnumNames<ON::object_material_source> {
    static const char* name(ON::object_material_source v)
    {
        // Any value outside the three cases gives null, and so prints as a number.
        switch (v) {
        case ON::material_from_layer: return "material_from_layer";
        case ON::material_from_object: return "material_from_object";
        case ON::material_from_parent: return "material_from_parent";
        }
        return nullptr;
    }
};

template <>
struct Q7EnumNames<CRhinoCommand::result> {
    static const char* name(CRhinoCommand::result v)
    {
        static constexpr const char* names[] = {"success", "cancel", "nothing",
                                                "failure", "unknown_command", "cancel_modeless_dialog"};
        // Converting to unsigned makes a negative value wrap to a large number that fails the
        // bound check.
        const auto i = static_cast<unsigned>(v);
        return i < std::size(names) ? names[i] : nullptr;
    }
};

// Formats an enumeration that has a Q7EnumNames specialisation.
template <typename T>
struct Q7EnumFormatter {
    bool byNumber = false;

    // Accepts "{}", "{:s}" or "{:d}"; any other spec, or extra characters after the letter, throws
    // fmt::format_error.
    constexpr auto parse(fmt::format_parse_context& ctx)
    {
        auto it = ctx.begin();
        if (it != ctx.end() && *it != '}') {
            if (*it == 'd')
                byNumber = true;
            else if (*it != 's')
                throw fmt::format_error("invalid format");
            ++it;
        }
        if (it != ctx.end() && *it != '}')
            throw fmt::format_error("invalid format");
        return it;
    }

    template <typename Context>
    auto format(T value, Context& ctx) const
    {
        // The unary + below promotes a char-sized underlying type, so it prints as a number rather
        // than a character.
        const auto number = static_cast<std::underlying_type_t<T>>(value);
        if (!byNumber)
            if (const char* name = Q7EnumNames<T>::name(value))
                return fmt::format_to(ctx.out(), "{}", name);
        // Reached with "d", or when the value has no name.
        return fmt::format_to(ctx.out(), "{}", +number);
    }
};

template <>
struct fmt::formatter<ON::object_type> : Q7EnumFormatter<ON::object_type> {};
template <>
struct fmt::formatter<ON::mesh_type> : Q7EnumFormatter<ON::mesh_type> {};
template <>
struct fmt::formatter<ON::object_mode> : Q7EnumFormatter<ON::object_mode> {};
template <>
struct fmt::formatter<ON::object_material_source> : Q7EnumFormatter<ON::object_material_source> {};
template <>
struct fmt::formatter<CRhinoCommand::result> : Q7EnumFormatter<CRhinoCommand::result> {};

template <>
struct fmt::formatter<ON_UUID> {
    constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }

    template <typename Context>
    auto format(const ON_UUID& id, Context& ctx) const
    {
        // Uppercase hex in 8-4-4-4-12 groups. The spec is ignored, since parse accepts nothing.
        return fmt::format_to(ctx.out(), "{:08X}-{:04X}-{:04X}-{:02X}{:02X}-{:02X}{:02X}{:02X}{:02X}{:02X}{:02X}",
                              id.Data1, id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3],
                              id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    }
};

template <>
struct fmt::formatter<ON_wString> : fmt::formatter<fmt::string_view> {
    template <typename Context>
    auto format(const ON_wString& text, Context& ctx) const
    {
        // Converted through ON_String so the base string_view formatter can apply width and
        // alignment to the narrow text.
        const ON_String narrow(text);
        return fmt::formatter<fmt::string_view>::format(fmt::string_view(narrow.Array(), narrow.str().size()), ctx);
    }
};

// Format options apply to each element: "{:3}" pads every number to three places inside "(…)".
template <>
struct fmt::formatter<ON_SimpleArray<int>> : fmt::formatter<int> {
    template <typename Context>
    auto format(const ON_SimpleArray<int>& values, Context& ctx) const
    {
        auto out = fmt::format_to(ctx.out(), "(");
        for (int i = 0; i < values.Count(); ++i) {
            if (i > 0)
                out = fmt::format_to(out, ", ");
            // The base formatter writes through ctx.out(), so ctx must be advanced past the text
            // already written before each element.
            ctx.advance_to(out);
            out = fmt::formatter<int>::format(values[i], ctx);
        }
        return fmt::format_to(out, ")");
    }
};

// Points and vectors print as "(x, y, z)", the format options applying to each coordinate.
template <typename Vec>
struct Q7TripleFormatter : fmt::formatter<double> {
    template <typename Context>
    auto format(const Vec& v, Context& ctx) const
    {
        auto out = fmt::format_to(ctx.out(), "(");
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                out = fmt::format_to(out, ", ");
            ctx.advance_to(out);
            // An option such as ".2f" gives "(1.00, 2.50, 0.00)".
            out = fmt::formatter<double>::format(v[i], ctx);
        }
        return fmt::format_to(out, ")");
    }
};

template <>
struct fmt::formatter<ON_3dPoint> : Q7TripleFormatter<ON_3dPoint> {};
template <>
struct fmt::formatter<ON_3dVector> : Q7TripleFormatter<ON_3dVector> {};

// The perf traces' stopwatch: started at a steady-clock time in nanoseconds, printed as the
// seconds elapsed since.
struct Q7Stopwatch {
    // The default member initialiser starts the watch at construction; formatting never resets it.
    std::int64_t startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
};

template <>
struct fmt::formatter<Q7Stopwatch> : fmt::formatter<double> {
    template <typename Context>
    auto format(const Q7Stopwatch& watch, Context& ctx) const
    {
        const std::int64_t now =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        // Nanoseconds to seconds: 1,500,000,000 ns elapsed prints as 1.5 with the default spec.
        return fmt::formatter<double>::format(static_cast<double>(now - watch.startNs) / 1000000000.0, ctx);
    }
};
