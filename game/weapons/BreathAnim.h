#pragma once
// Breathing on a weapon model: the steady "IdleBreath" clip while the aim button ("Fire2") is held,
// the clip named by `anim` otherwise. Works on the animation of its own object.
#include "engine/core/Component.h"

#include <string>

class BreathAnim : public rm::Component {
    RM_COMPONENT_CLASS(BreathAnim)
public:
    std::string anim = "DrawUnsil";

    void update() override;
};
