#pragma once
// "Foot Steps": the footsteps of a player moved by the character capsule, judged each time the
// capsule touches a collider: walking between 5 and 7 metres per second, running above 8.
#include "game/player/FootStepSounds.h"

class FootSteps : public FootStepSounds {
    RM_COMPONENT_CLASS(FootSteps)
public:
    void onControllerColliderHit(const rm::ControllerColliderHit& touched) override;
};
