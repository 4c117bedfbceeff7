// The render material a scene walker resolved for a mesh, or none, in which case the mesh takes
// the material of whatever places it (a block reference node).
#pragma once

#include <string>

#include "logging/q7LogFormatters.h"
#include "RhRdkMaterial.h"

struct MaterialIdentifier {
    // 0: `material` was resolved; 3: none was.
    int kind = 3;
    const CRhRdkMaterial* material = nullptr;

    // {0, material} for a material, {3, null} for none.
    static MaterialIdentifier of(const CRhRdkMaterial* material)
    {
        return material ? MaterialIdentifier{0, material} : MaterialIdentifier{3, nullptr};
    }
};

// The material's instance id as upper-case GUID text, or "material_source" without a material;
// node names of block templates use the same text.
template <>
struct fmt::formatter<MaterialIdentifier> : fmt::formatter<fmt::string_view> {
    template <typename Context>
    auto format(const MaterialIdentifier& id, Context& ctx) const
    {
        if (!id.material)
            return fmt::formatter<fmt::string_view>::format("material_source", ctx);
        const std::string text = fmt::format("{}", id.material->InstanceId());
        return fmt::formatter<fmt::string_view>::format(text, ctx);
    }
};
