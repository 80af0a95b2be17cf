#pragma once
// A trigger volume that moves whatever enters it (the player, an enemy, a projectile) to the world
// position of `destination`, keeping its rotation. Without a destination it does nothing.
#include "engine/core/Component.h"

class Teleport : public rm::Component {
    RM_COMPONENT_CLASS(Teleport)
public:
    rm::ObjectRef destination;

    void onTriggerEnter(rm::Collider& other) override;
};
