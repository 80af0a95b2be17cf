#pragma once
// A light. Switching it off is switching the component off (a muzzle light flashes for the frame of
// a shot by its enabled flag).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Value.h"

namespace rm {
enum class LightType { Point, Spot, Directional };
}  // namespace rm

RM_ENUM(rm::LightType, "Point", "Spot", "Directional")

namespace rm {

class Light : public Component {
    RM_COMPONENT_CLASS(Light)

public:
    LightType lightType = LightType::Point;  // "type" names the component in scene files
    float intensity = 1;
    float range = 10;      // metres, for point and spot lights
    float spotAngle = 30;  // degrees
    Color color;           // white
};

}  // namespace rm
