#pragma once
// A moving object that hurts what it runs into: each physics step it measures how far it went, and
// an "Enemy" or "Metal" collider entering its trigger while it moves faster than 0.2 m a step is
// sent ApplyDamage of 3000 x that distance.
//
// Decision of ours: the first step measures from where the object was when it woke, not from the
// origin, so a fast-looking first step cannot kill whatever happens to touch it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class GameObjectSpeed : public rm::Component {
    RM_COMPONENT_CLASS(GameObjectSpeed)
public:
    float speed = 0;
    rm::Vec3 lastPosition{0.0f};

    void awake() override;
    void fixedUpdate() override;
    void onTriggerEnter(rm::Collider& other) override;
};
