#pragma once
// "Delay effect": the weapon lags behind the view. Turning the view pushes the object the other way
// by up to `maxAmount` on each axis, and it settles back to where it started at `smooth` per second.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class DelayEffect : public rm::Component {
    RM_COMPONENT_CLASS(DelayEffect)
public:
    float amount = 0.02f;
    float maxAmount = 0.03f;
    float smooth = 3.0f;
    rm::Vec3 def{0.0f};  // the rest position, taken once at start

    void start() override;
    void update() override;
};
