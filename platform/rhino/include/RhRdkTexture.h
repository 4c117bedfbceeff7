// A render texture: an image file placed on a surface by a projection (the object's mapping
// channel, world coordinates, an environment, a world box, the screen) and a local transform.
#pragma once

#include "RhRdkContent.h"
#include "RhRdkSimulatedTexture.h"

class CRhinoObject;

class CRhRdkTexture : public CRhRdkContent {
public:
    // Other values may occur; callers treat them as "other".
    enum class ProjectionModes : int {
        MappingChannel = 0,
        View = 1,
        Wcs = 2,
        Emap = 3,
        WcsBox = 4,
        Screen = 5,
    };

    Kind ContentKind() const override { return Kind::Texture; }
    const wchar_t* TypeName() const override { return L"image-texture"; }

    virtual ProjectionModes ProjectionMode() const { return m_projectionMode; }
    void SetProjectionMode(ProjectionModes mode) { m_projectionMode = mode; }
    // Number of the object's mapping channel the texture coordinates come from (mode 0).
    virtual int MappingChannel() const { return m_mappingChannel; }
    void SetMappingChannel(int channel) { m_mappingChannel = channel; }
    // Repeat, rotation and offset as one transform of the texture coordinates.
    virtual ON_Xform LocalMappingTransform() const { return m_localMapping; }
    void SetLocalMappingTransform(const ON_Xform& xform) { m_localMapping = xform; }

    // Full path of the image file; empty for a texture without one.
    const ON_wString& Filename() const { return m_filename; }
    void SetFilename(const wchar_t* filename) { m_filename = ON_wString(filename); }

    // Texture coordinates of a world point on a face with that normal under the world-box
    // projection: the point is projected along the normal's largest axis onto the other two
    // axes (mirrored on the negative sides so the image reads the right way round from outside),
    // then the local mapping transform applies. x and y of the result are u and v.
    ON_3dPoint WcsBoxMapping(const ON_3dPoint& worldPoint, const ON_3dVector& normal) const;

    // Fills the image-file form of the texture; false when the texture has no image file.
    virtual bool SimulateTexture(CRhRdkSimulatedTexture& simulation, int textureGeneration = 1, int size = -1,
                                 const CRhinoObject* object = nullptr) const;

private:
    ProjectionModes m_projectionMode = ProjectionModes::MappingChannel;
    int m_mappingChannel = 1;
    ON_Xform m_localMapping = ON_Xform::IdentityTransformation;
    ON_wString m_filename;
};
