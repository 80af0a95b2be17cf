#include "game/player/FootSteps.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/CharacterCapsule.h"

using namespace rm;

RM_DESCRIBE(FootSteps, "Foot Steps") { c.base<FootStepSounds>(); }

void FootSteps::onControllerColliderHit(const ControllerColliderHit& touched) {
    auto* capsule = getComponent<CharacterCapsule>();
    if (!capsule || !touched.object) return;
    judge(capsule->isGrounded(), math::length(capsule->velocity()), touched.object->tag(), 5, 7, 8);
}
