/*
 * Makes a new mesh-modifier user data for a position in scene::modifierNames; positions 0 to 3 map
 * one to one, and any other value gives thickening.
 */
#include "SceneModifiers.h"

namespace scene {

std::unique_ptr<ON_MeshModifierUserData> makeModifier(int kind)
{
    switch (kind) {
    case 0: return std::make_unique<ON_EdgeSofteningUserData>();
    case 1: return std::make_unique<ON_DisplacementUserData>();
    case 2: return std::make_unique<ON_CurvePipingUserData>();
    case 3: return std::make_unique<ON_ShutLiningUserData>();
    default: return std::make_unique<ON_ThickeningUserData>();
    }
}

} // namespace scene
