/*
 * Lays out one model of the package: GUID text as the index writes it, the split of a block
 * instance's transform into translation, rotation and scale, and the files of a model folder.
 * decomposeInstanceXform decomposes the transform, scales the translation by unitScale and swaps X
 * and Y. rotationQuaternion turns the rotation part into a quaternion. writeModelFiles makes the
 * folder and opens info.json. It then lets the session write its mesh and material files, and only
 * then closes info.json and checks it.
 */
#include "packageLayout.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

#include <fmt/format.h>

#include "RhRdkUuid.h"
#include "common/q7TextConversion.h"
#include "geometry/q7GeometryConversion.h"
#include "common/stdpaths.h"

std::string guidToString(const ON_UUID& id)
{
    // The text is converted with its explicit length rather than by searching for a NUL.
    const ON_wString text = CRhRdkUuid(id).String(36);
    return utf8FromWide(std::wstring(static_cast<const wchar_t*>(text), text.Length()));
}

namespace {

// The unit quaternion of a rotation matrix, in the renderer's axis order. The largest of the
// four candidates keeps the square root away from zero; a later candidate wins only when it is
// strictly greater.
void rotationQuaternion(const ON_Xform& R, float out[4])
{
    float m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = static_cast<float>(R.m_xform[i][j]);

    // For a rotation matrix, 1 + t, 1 + a, 1 + b and 1 + c are four times the squares of the
    // quaternion's components, so s below is the magnitude of the largest one.
    const float t = m[0][0] + m[1][1] + m[2][2];
    const float a = m[0][0] - m[1][1] - m[2][2];
    const float b = m[1][1] - m[0][0] - m[2][2];
    const float c = m[2][2] - m[0][0] - m[1][1];
    int which = 0;
    float largest = t;
    if (a > largest) {
        which = 1;
        largest = a;
    }
    if (b > largest) {
        which = 2;
        largest = b;
    }
    if (c > largest) {
        which = 3;
        largest = c;
    }
    // Example: the identity gives t = 3 and a = b = c = -1, so s = 1, k = 0.25 and the result is
    // (1, 0, 0, 0).
    const float s = 0.5f * std::sqrt(1.0f + largest);
    const float k = 0.25f / s;
    switch (which) {
    case 0:
        out[0] = s;
        out[1] = (m[0][2] - m[2][0]) * k;
        out[2] = (m[2][1] - m[1][2]) * k;
        out[3] = (m[0][1] - m[1][0]) * k;
        break;
    case 1:
        out[0] = (m[1][2] - m[2][1]) * k;
        out[1] = -(m[1][0] + m[0][1]) * k;
        out[2] = -s;
        out[3] = (m[0][2] + m[2][0]) * k;
        break;
    case 2:
        out[0] = (m[2][0] - m[0][2]) * k;
        out[1] = -s;
        out[2] = -(m[1][0] + m[0][1]) * k;
        out[3] = (m[2][1] + m[1][2]) * k;
        break;
    default:
        out[0] = (m[0][1] - m[1][0]) * k;
        out[1] = -(m[2][1] + m[1][2]) * k;
        out[2] = -(m[0][2] + m[2][0]) * k;
        out[3] = s;
        break;
    }
}

[[noreturn]] void modelFileFailed(const std::filesystem::path& folder, const std::filesystem::path& file)
{
    throw std::runtime_error(
        fmt::format("Failed to write {} in the model folder {}", stdpaths::utf8(file.filename()),
                    stdpaths::utf8(folder)));
}

} // namespace

InstanceTransform decomposeInstanceXform(const ON_Xform& xform, float unitScale)
{
    ON_3dVector T(0.0, 0.0, 0.0);
    ON_Xform R = ON_Xform::IdentityTransformation;
    ON_Xform Q = ON_Xform::IdentityTransformation;
    ON_3dVector L(1.0, 1.0, 1.0);
    snapAndDecomposeAffine(xform, T, R, Q, L);
    // Only the translation is scaled; the scale factors are ratios and stay as they are.
    T = T * static_cast<double>(unitScale);

    InstanceTransform result{};
    // Translation and scale both swap X and Y; the rotation's axis order is handled inside
    // rotationQuaternion.
    result.translation[0] = static_cast<float>(T.y);
    result.translation[1] = static_cast<float>(T.x);
    result.translation[2] = static_cast<float>(T.z);
    result.scale3D[0] = static_cast<float>(L.y);
    result.scale3D[1] = static_cast<float>(L.x);
    result.scale3D[2] = static_cast<float>(L.z);
    rotationQuaternion(R, result.rotation);
    return result;
}

std::string infoJsonText(const ON_UUID& productId)
{
    return "{\"productId\": \"" + guidToString(productId) + "\"}";
}

void writeModelFiles(SessionHandle session, const std::filesystem::path& folder, const ON_UUID& productId)
{
    // makeDirExists accepts a file standing where the folder should be; the model needs a folder.
    std::error_code ec;
    if (!stdpaths::makeDirExists(folder) || !std::filesystem::is_directory(folder, ec))
        throw std::runtime_error(fmt::format("Failed to create the model folder {}", stdpaths::utf8(folder)));

    const std::filesystem::path infoPath = folder / "info.json";
    const std::filesystem::path meshPath = folder / "1.q7Mesh";
    const std::filesystem::path materialPath = folder / "q7material.xml";

    // info.json stays open while the session writes its files, so its close is checked last.
    std::ofstream info(infoPath, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!info)
        modelFileFailed(folder, infoPath);
    info << infoJsonText(productId);

    // Any non-zero status is treated as failure and raised with the name of that file.
    if (SaveToFile(session, stdpaths::toWide(meshPath).c_str()) != 0)
        modelFileFailed(folder, meshPath);
    if (Q7SaveMaterialToFile(session, stdpaths::toWide(materialPath).c_str()) != 0)
        modelFileFailed(folder, materialPath);

    // Closing flushes the text; only after that does the stream's state show whether the write
    // succeeded.
    info.close();
    if (!info)
        modelFileFailed(folder, infoPath);
}
