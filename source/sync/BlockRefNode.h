// One block reference as the block policy places it: its material, its transform and the
// transform's class, and whether its renderer node must be sent again.
// Owned by the block policy; user-interface thread, or the executor's worker during a block task.
#pragma once

#include <bitset>

#include "MaterialIdentifier.h"
#include "opennurbs.h"

class CRhRdkMaterial;

struct BlockRefNode {
    // Bits of `shape`: which transform classes the reference's transform belongs to.
    static constexpr std::size_t kDiagonal = 0;
    static constexpr std::size_t kSimilarity = 1;
    static constexpr std::size_t kOrthogonal = 2;
    using Shape = std::bitset<3>;

    ON_UUID id = ON_nil_uuid;
    // The reference's own render material, else the document default (may be null).
    const CRhRdkMaterial* material = nullptr;
    MaterialIdentifier materialId{0, nullptr};
    ON_Xform xform = ON_Xform::IdentityTransformation;
    Shape shape;
    bool dirty = true;
};
