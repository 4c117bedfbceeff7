// Which texture mapping of the document gives an object's texture coordinates for the diffuse
// texture of a material: continuous sync and the packaged export look it up the same way.
// Reads the document only: any thread, while the document lives.
#pragma once

#include "RhRdkMaterial.h"
#include "opennurbs.h"
#include "rhinoSdkTextureMapping.h"

class CRhinoObject;

// The mapping and the object's channel that goes with it. material null: the object's own render
// material. False when there is no material (logged), no diffuse render texture, or no channel of
// the default render application whose mapping the document knows. The texture's own channel
// comes first; otherwise the first channel, in order, whose mapping is known. Throws
// std::runtime_error when the object is not attached to a document.
bool searchMappingChannel(const CRhinoObject& object, const CRhRdkMaterial* material, CRhinoTextureMapping& mapping,
                          ON_MappingChannel& channel);
