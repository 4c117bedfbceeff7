// The render-mesh modifier named by its place in scene::modifierNames.
#pragma once

#include <memory>

#include "opennurbs.h"

namespace scene {

std::unique_ptr<ON_MeshModifierUserData> makeModifier(int kind);

} // namespace scene
