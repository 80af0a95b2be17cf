#pragma once
// On the dead player's camera: keeps the damage overlay showing for as long as it lives, since the
// health component that drove the overlay was switched off at death.
#include "engine/core/Component.h"

class DeadPlayerCamera : public rm::Component {
    RM_COMPONENT_CLASS(DeadPlayerCamera)
public:
    rm::ObjectRef damage;  // the object whose screen texture is the overlay

    void update() override;
};
