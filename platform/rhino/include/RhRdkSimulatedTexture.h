// What a render texture looks like to a renderer that only knows image files: the image file and
// how the image is placed on the texture coordinates.
#pragma once

#include "opennurbs.h"

class CRhinoDoc;

class CRhRdkSimulatedTexture {
public:
    explicit CRhRdkSimulatedTexture(const CRhinoDoc* doc = nullptr) : m_doc(doc) {}

    const CRhinoDoc* Document() const { return m_doc; }
    // Full path of the image file; empty when the texture has none.
    const ON_wString& Filename() const { return m_filename; }
    void SetFilename(const wchar_t* filename) { m_filename = ON_wString(filename); }
    // Applied to the texture coordinates before the image is looked up.
    const ON_Xform& LocalMappingTransform() const { return m_localMapping; }
    void SetLocalMappingTransform(const ON_Xform& xform) { m_localMapping = xform; }
    int MappingChannel() const { return m_mappingChannel; }
    void SetMappingChannel(int channel) { m_mappingChannel = channel; }

private:
    const CRhinoDoc* m_doc;
    ON_wString m_filename;
    ON_Xform m_localMapping = ON_Xform::IdentityTransformation;
    int m_mappingChannel = 1;
};
