#pragma once
// A thrown grenade that spins in flight and, at its first contact, gives way to an explosion
// template standing on the surface it hit.
#include "engine/core/Component.h"

class RotateGrenade : public rm::Component {
    RM_COMPONENT_CLASS(RotateGrenade)
public:
    rm::ObjectRef explosionPrefab;
    float rotationSpeed = 100.0f;  // degrees per second about its own x axis

    void update() override;
    void onCollisionEnter(const rm::Collision& collision) override;
};
