#pragma once
// Keeps a rigid body on the move: while it is slower than `maxSpeed`, it is pushed forward and to
// the right with equal forces. How hard is ours to choose: it pushes with `force` newtons each way
// (the field exists for that purpose), where a push of 1 would barely move a body of any weight.
#include "engine/core/Component.h"

class AIRigidbody : public rm::Component {
    RM_COMPONENT_CLASS(AIRigidbody)
public:
    float maxSpeed = 7;
    float force = 8;

    void awake() override;
    void fixedUpdate() override;
};
