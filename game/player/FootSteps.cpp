/*
 * Passes the capsule's grounded state and speed, with the touched object's tag, to the shared
 * judge().
 */
#include "game/player/FootSteps.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/CharacterCapsule.h"

using namespace rm;

RM_DESCRIBE(FootSteps, "Foot Steps") {
    c.about("Footsteps of a player on the character capsule, by surface: walking at 5 to 7 m/s, running above 8.");
    c.base<FootStepSounds>();
}

void FootSteps::onControllerColliderHit(const ControllerColliderHit& touched) {
    auto* capsule = getComponent<CharacterCapsule>();
    if (!capsule || !touched.object) return;
    // The walker's default speeds of 6 and 10 both sound; crouching at 3 is silent.
    judge(capsule->isGrounded(), math::length(capsule->velocity()), touched.object->tag(), 5, 7, 8);
}
