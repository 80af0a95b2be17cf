#pragma once
// A head with hit points of its own, on a collider object below the enemy's root. When they run
// out it asks the body above it to replace the enemy, a moment later; the points come from there.
#include "engine/core/Component.h"

class AIdamageHEAD : public rm::Component {
    RM_COMPONENT_CLASS(AIdamageHEAD)
public:
    float hitPoints = 100.0f;

    rm::Routine ApplyDamage(float damage);
};
