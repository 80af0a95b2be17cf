#pragma once
// Takes grip off the steered front wheels while the car slides and they are turned against the
// slide, so a counter-steered drift does not snap back: the faster the car yaws, the less grip.
#include "engine/core/Component.h"

#include <vector>

namespace rm {
class Wheel;
}

class TractionHelper : public rm::Component {
    RM_COMPONENT_CLASS(TractionHelper)
public:
    std::vector<rm::Ref<rm::Wheel>> front;
    float compensationFactor = 0.1f;
    float oldGrip = 1.0f;
    float angle = 0;        // drift angle, radians
    float angularVelo = 0;  // yaw rate, radians per second

    void start() override;
    void update() override;
};
