#pragma once
// The rotor's hit effect: sparks wherever the blades touch something.
#include "engine/core/Component.h"

class RotorHit : public rm::Component {
    RM_COMPONENT_CLASS(RotorHit)
public:
    rm::ObjectRef hitPrefab;

    void onTriggerEnter(rm::Collider&) override;
    void onCollisionEnter(const rm::Collision& collision) override;
};
