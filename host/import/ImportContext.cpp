/*
 * Converts assimp data into openNURBS form: matrices become ON_Xform, a node's chain of transforms
 * becomes one world transform in Rhino's axes, and text and paths move between UTF-8, wide strings
 * and std::filesystem paths. Every path conversion goes through UTF-8 bytes and ON_wString, not
 * the C++ library's own wide conversion.
 */
#include "ImportContext.h"

namespace rhinoimport {

ON_Xform toXform(const aiMatrix4x4& m)
{
    // assimp's matrices are row-major and act on column vectors, as ON_Xform does.
    const double rows[4][4] = {{m.a1, m.a2, m.a3, m.a4},
                               {m.b1, m.b2, m.b3, m.b4},
                               {m.c1, m.c2, m.c3, m.c4},
                               {m.d1, m.d2, m.d3, m.d4}};
    return ON_Xform(rows);
}

ON_Xform globalTransform(const ImportContext& context, const aiNode* node)
{
    ON_Xform xform = ON_Xform::IdentityTransformation;
    // Walks from the node up to the root, putting each parent's matrix on the left. For root R,
    // child C and node N the result is R*C*N, so N's own transform acts first.
    for (const aiNode* n = node; n; n = n->mParent)
        xform = toXform(n->mTransformation) * xform;
    // The axis change is applied last, to the whole chain, so it turns finished world coordinates
    // into Rhino's axes.
    return context.axes * xform;
}

std::wstring wideText(const aiString& text) { return ON_wString(text.C_Str()).str(); }

std::string utf8Path(const std::filesystem::path& path)
{
    // The UTF-8 bytes are copied one char per byte, with no re-encoding.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::wstring widePath(const std::filesystem::path& path) { return ON_wString(utf8Path(path).c_str()).str(); }

std::filesystem::path pathFromUtf8(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// Wide text goes to UTF-8 through ON_String first, so the path is built from UTF-8 bytes.
std::filesystem::path pathFromWide(const std::wstring& text) { return pathFromUtf8(ON_String(ON_wString(text)).str()); }

} // namespace rhinoimport
