#pragma once
// A stand-in for the player's health in enemy tests: counts what PlayerDamage brings.
#include "engine/core/Component.h"

#include <vector>

class DamageTaker : public rm::Component {
    RM_COMPONENT_CLASS(DamageTaker)
public:
    std::vector<float> hits;
    std::vector<double> times;
    void PlayerDamage(float damage);
};
