#pragma once
// A land mine on a trigger volume. An enemy or the player stepping in takes hitPoints at once and
// the mine goes off 0.1 seconds later; damage of any kind (a shot, a nearby blast) sets it off 0.6
// seconds later, which is how mines in each other's radius chain. Going off spawns the explosion
// template in the mine's place and removes the mine; a mine goes off once.
#include "engine/core/Component.h"

class LandMineDamage : public rm::Component {
    RM_COMPONENT_CLASS(LandMineDamage)
public:
    float hitPoints = 300.0f;  // to whoever triggers the mine
    rm::ObjectRef explosion;   // template spawned when it goes off
    bool callFunction = false; // going off has begun

    void onTriggerEnter(rm::Collider& other) override;
    rm::Routine ApplyDamage();
    rm::Routine Explosion();
};
