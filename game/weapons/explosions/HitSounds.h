#pragma once
// Plays its object's sound source whenever a collision begins (a shell case, a thrown grenade).
#include "engine/core/Component.h"

class HitSounds : public rm::Component {
    RM_COMPONENT_CLASS(HitSounds)
public:
    void onCollisionEnter(const rm::Collision& collision) override;
};
