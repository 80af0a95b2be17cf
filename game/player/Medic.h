#pragma once
// A health pick-up on a trigger volume: the player walking into it is healed by `hitPoints`, the
// pick-up sounds where it lay and is gone.
#include "engine/core/Component.h"

namespace rm {
class AudioClip;
}

class Medic : public rm::Component {
    RM_COMPONENT_CLASS(Medic)
public:
    float hitPoints = 50;
    const rm::AudioClip* sound = nullptr;

    void onTriggerEnter(rm::Collider& other) override;
};
