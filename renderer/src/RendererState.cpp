/*
 * Converts the renderer's adjustable state to and from JSON. toJson reports every field except
 * readyAt, and apply changes only the keys it is given.
 */
#include "RendererState.h"

#include <stdexcept>

namespace v7ireduz {

nlohmann::json RendererState::toJson() const
{
    return {{"version", version},         {"rendering", rendering}, {"updating", updating},
            {"refuseLinks", refuseLinks}, {"unlink", unlink},       {"stall", stall},
            {"busyMs", busyMs}};
}

void RendererState::apply(const nlohmann::json& values)
{
    if (!values.is_object())
        throw std::invalid_argument("\"values\" must be an object");
    // Each key is applied as soon as it is checked, so a bad key throws after earlier keys have
    // already taken effect. nlohmann::json iterates objects in key order.
    for (const auto& item : values.items()) {
        const std::string& key = item.key();
        const nlohmann::json& value = item.value();
        const auto flag = [&](bool& target) {
            if (!value.is_boolean())
                throw std::invalid_argument("\"" + key + "\" must be true or false");
            target = value.get<bool>();
        };
        if (key == "version") {
            if (!value.is_string())
                throw std::invalid_argument("\"version\" must be a text");
            version = value.get<std::string>();
        } else if (key == "busyMs") {
            // A float such as 1.5 fails is_number_integer, and a negative count is refused.
            if (!value.is_number_integer() || value.get<int64_t>() < 0)
                throw std::invalid_argument("\"busyMs\" must be a whole number of milliseconds");
            busyMs = value.get<int64_t>();
        } else if (key == "rendering") {
            flag(rendering);
        } else if (key == "updating") {
            flag(updating);
        } else if (key == "refuseLinks") {
            flag(refuseLinks);
        } else if (key == "unlink") {
            flag(unlink);
        } else if (key == "stall") {
            flag(stall);
        } else {
            // Any key beyond these seven is refused, readyAt included, so readyAt cannot be
            // changed through apply.
            throw std::invalid_argument("unknown state \"" + key + "\"");
        }
    }
}

} // namespace v7ireduz
