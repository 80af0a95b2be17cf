#pragma once
// Eases the recoil pivot back to rest after the kicks: each frame it turns the local rotation toward
// none by `returnSpeed` × frame time of what is left, so every kick fades out exponentially.
#include "engine/core/Component.h"

class StabilizeKickback : public rm::Component {
    RM_COMPONENT_CLASS(StabilizeKickback)
public:
    float returnSpeed = 2.0f;

    void update() override;
};
