#pragma once
// Gives a spawned object a random turn about its own vertical axis, so copies do not all look alike.
#include "engine/core/Component.h"

class RotateBullet : public rm::Component {
    RM_COMPONENT_CLASS(RotateBullet)
public:
    void start() override;
};
