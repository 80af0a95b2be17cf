#pragma once
// The footsteps of a player moved as a rigid body (RigidController), judged in every physics step
// in which the body stays in contact with a collider: walking within 2 metres per second of
// `walkSpeed`, running above `runSpeed` - 2. Without a RigidController on the object the player
// never counts as grounded, so no step sounds.
#include "game/player/FootStepSounds.h"

class FootStepsRigidbody : public FootStepSounds {
    RM_COMPONENT_CLASS(FootStepsRigidbody)
public:
    float walkSpeed = 8;
    float runSpeed = 12;

    void onCollisionStay(const rm::Collision& collision) override;
};
