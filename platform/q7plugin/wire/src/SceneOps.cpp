#include "q7wire/SceneOps.h"

#include <algorithm>

namespace q7wire {

void MaterialState::set(const std::string& name, PropertyValue value)
{
    auto it = std::find_if(properties.begin(), properties.end(),
                           [&](const MaterialProperty& p) { return p.name == name; });
    if (it != properties.end())
        it->value = std::move(value);
    else
        properties.push_back({name, std::move(value)});
}

} // namespace q7wire
