#pragma once
// The player's flashlight: each "Lights" notification (the flashlight button posts it) switches
// the linked light on if it was off and off if it was on.
#include "engine/core/Component.h"

namespace rm {
class Light;
}

class FlashLight : public rm::Component {
    RM_COMPONENT_CLASS(FlashLight)
public:
    rm::Ref<rm::Light> linkedLight;

    void start() override;
    void Lights();
};
